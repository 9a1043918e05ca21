#!/usr/bin/python3
"""The browser edition opened from a file says how to open it; once opened
from a server it opens again with its server gone, from
the copy its service worker keeps; and when a new version is put in its
place, the next visit fetches it and the one after opens it, the old copy
gone.

Usage: page-works-offline.py SPOKEN_WORDS_LIST (unused: the same command
line as the other page tests)"""

import os
import shutil
import sys
import tempfile

import browser

SECONDS = 60
STARTED = ("document.getElementById('screen').style.visibility === 'visible' && "
           "!!document.querySelector('#qt-shadow-container')")
CONTROLLED = "!!navigator.serviceWorker.controller"
KEPT = "caches.keys()"
NEW_MARK = "<!-- the next version -->"


def main(argv):
    sys.stdout.reconfigure(encoding="utf-8", errors="backslashreplace")
    failures = []

    def report(what, problem):
        print(f"ok - {what}" if not problem else f"not ok - {what}: {problem}", flush=True)
        if problem:
            failures.append(problem)
        return not problem

    work = tempfile.mkdtemp(prefix="tarvik-page-")
    page = None
    server = None
    try:
        # The next version: the same program, its page changed, and so its worker's cache name.
        current = os.path.join(work, "current")
        following = os.path.join(work, "following")
        shutil.copytree(browser.PAGE, current)
        shutil.copytree(browser.PAGE, following)
        with open(os.path.join(following, "index.html"), "a", encoding="utf-8") as f:
            f.write(NEW_MARK + "\n")
        worker = os.path.join(following, "service-worker.js")
        with open(worker, encoding="utf-8") as f:
            text = f.read()
        with open(worker, "w", encoding="utf-8") as f:
            f.write(text.replace("const CacheName = 'tarvik-", "const CacheName = 'tarvik-next-"))

        page = browser.Browser(1280, 800)
        # Opened from a disk, where a browser runs no WebAssembly: one line says where to open it.
        page.open("file://" + os.path.join(current, "index.html"))
        said = page.wait_for("document.getElementById('message').innerText.includes('README.txt') && "
                             "document.getElementById('message').innerText", SECONDS)
        report("opened from a file, the page says in a line how to open it", None if said else
               f"the page shows {page.evaluate('document.body.innerText')!r}")

        server = browser.Server(current)
        port = server.httpd.server_address[1]
        page.open(server.url)
        if not report("the page starts and its worker takes it over",
                      None if page.wait_for(STARTED, SECONDS) and page.wait_for(CONTROLLED, SECONDS)
                      else f"the page shows {page.evaluate('document.body.innerText')!r}"):
            return 1
        kept = page.evaluate(KEPT)
        server.close()
        server = None

        page.open(f"http://127.0.0.1:{port}/", SECONDS)
        report("with its server gone it opens again from its own copy",
               None if page.wait_for(STARTED, SECONDS) else
               f"the page shows {page.evaluate('document.body.innerText')!r}, console {page.console[-3:]}")

        server = browser.Server(following, port=port)
        page.open(server.url)
        fetched = page.wait_for(f"(async () => {{ const names = await {KEPT}; "
                                f"return names.length === 1 && !{kept!r}.includes(names[0]) && names; }})()",
                                SECONDS)
        report("the visit after a new version is put up fetches it and drops the old copy",
               None if fetched else f"the caches are {page.evaluate(KEPT)}, were {kept}")
        page.open(server.url)
        new = page.wait_for(STARTED, SECONDS) and page.evaluate(
            f"new XMLSerializer().serializeToString(document).includes({NEW_MARK[4:-3].strip()!r})")
        report("the visit after that opens the new version", None if new else "the old page opened")
    except browser.PageFailed as e:
        print(f"page-works-offline: {e}", file=sys.stderr)
        return 1
    finally:
        if page:
            page.close()
        if server:
            server.close()
        shutil.rmtree(work, ignore_errors=True)
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
