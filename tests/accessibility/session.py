"""What the accessibility scripts share: the window's place on the X screen,
and stopping the processes they started."""

import subprocess


def client_origin():
    """The top left corner of the program's client area on the screen, or None."""
    window = subprocess.run(["xdotool", "search", "--onlyvisible", "--name", "^ТАРВИК"],
                            capture_output=True, text=True).stdout.split()
    info = subprocess.run(["xwininfo", "-id", window[0]], capture_output=True, text=True).stdout if window else ""
    corner = [int(line.split()[-1]) for line in info.splitlines() if "Absolute upper-left" in line]
    return tuple(corner) if len(corner) == 2 else None


def stop(processes):
    """Ends each process still running: politely, then for good after 5 s."""
    for process in processes:
        if process and process.poll() is None:
            process.terminate()
            try:
                process.wait(5)
            except subprocess.TimeoutExpired:
                process.kill()
                process.wait()
