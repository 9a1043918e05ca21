#!/usr/bin/python3
"""Reads tarvik.exe as Explorer and the loader do: a window program (no
console), the manifest with common controls 6.0.0.0, per-monitor DPI
awareness and the Windows 10 entry, the owl as its icon, and the version
resource in Russian with the product's name, its maker's and the version,
as the build names them, as it names the manifest's assembly.

Usage: exe-resources.py TARVIK.EXE ICON.ICO VERSION PRODUCT-NAME VENDOR ASSEMBLY-NAME"""

import os
import struct
import sys

sys.path.insert(0, os.path.join(os.path.dirname(os.path.dirname(os.path.abspath(__file__))), "window"))
import layout  # noqa: E402


def main():
    # The names as the build wrote them into the resource script: UTF-8, in any locale.
    exe_path, ico_path, version, product, vendor, assembly = (os.fsencode(arg).decode("utf-8")
                                                              for arg in sys.argv[1:7])
    exe = open(exe_path, "rb").read()
    ico = open(ico_path, "rb").read()
    failures = 0

    def check(passed, what):
        nonlocal failures
        print(f"{'ok' if passed else 'not ok'} - {what}")
        failures += not passed

    pe = struct.unpack_from("<I", exe, 0x3C)[0]
    subsystem = struct.unpack_from("<H", exe, pe + 24 + 68)[0]
    check(subsystem == 2, "the Windows GUI subsystem: no console window comes up")

    for part in (b'name="Microsoft.Windows.Common-Controls" version="6.0.0.0"',
                 b"<dpiAwareness xmlns=\"http://schemas.microsoft.com/SMI/2016/WindowsSettings\">PerMonitorV2",
                 b"<supportedOS Id=\"{8e0f7a12-bfb3-4fe8-b9a5-48fd50a15a9a}\"/>",
                 f'name="{assembly}" version="{version}.0"'.encode()):
        check(part in exe, f"the manifest has {part.decode()}")

    # Each image of the .ico is stored whole as an icon resource.
    count = struct.unpack_from("<H", ico, 4)[0]
    images = [struct.unpack_from("<II", ico, 6 + 16 * i + 8) for i in range(count)]
    missing = [i for i, (size, offset) in enumerate(images) if ico[offset:offset + size] not in exe]
    check(count > 0 and not missing, f"all {count} images of the owl icon are in the executable")

    def value(name):
        key = name.encode("utf-16-le")
        at = exe.find(key)
        if at < 0:
            return None
        at += len(key)
        at += 2 + (-(at + 2) % 4)  # the terminator, then padding to 4 bytes
        end = exe.find(b"\0\0", at)
        while end >= 0 and (end - at) % 2:
            end = exe.find(b"\0\0", end + 1)
        return exe[at:end].decode("utf-16-le", "replace")

    for name, want in (("ProductName", product), ("FileDescription", layout.get().title),
                       ("ProductVersion", version), ("FileVersion", version), ("CompanyName", vendor)):
        got = value(name)
        check(got == want, f"the version resource's {name} is \"{want}\"" + ("" if got == want else f": {got!r}"))
    check(b"\x19\x04\xb0\x04" in exe, "the version resource is in Russian, Unicode (0419, 1200)")
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
