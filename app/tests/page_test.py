#!/usr/bin/env python3
"""Checks of the page as it is delivered: one file that needs nothing beside it.

Usage: page_test.py CHECK PAGE WORK_DIR
  one-file       no tag loads anything and no file is named: the page's only WebAssembly is
                 its deflated one, which inflates (zlib here, not the browser) to a whole module
  starts-alone   copied alone into an empty folder, it starts in headless Chromium under its
                 Content-Security-Policy, which refuses nothing it does
  broken-wasm    with its deflated WebAssembly damaged, the page says that the program ended
                 with status 1 after an error (the policy taken out: its hashes cover the
                 damaged script)
"""
import base64
import html.parser
import re
import shutil
import subprocess
import sys
import zlib
from pathlib import Path

TITLE = "Kaprenia :::: by :::: Orvelt"  # the program's window title: set once it started
SHELL_TITLE = "Kaprenia"                # the page's own, until then
# The tags of the shell and what emscripten adds: none of them loads anything by itself.
PAGE_TAGS = {"html", "head", "meta", "title", "style", "body", "canvas", "p", "kbd", "script"}
LOADING_ATTRIBUTES = {"src", "href", "srcset", "data", "action", "poster", "background"}
# A file's name in a string of the script.
FILE_NAME = re.compile(r"""["'][^"'\s]*\.(?:wasm|js|mjs|css|png|svg|data|mem|html)["']""")
DEFLATED = re.compile(r"var KAPRENIA_WASM_DEFLATED = '([A-Za-z0-9+/]*={0,2})';")
DATA_URI_WITH_BYTES = re.compile(r"data:[\w/+.-]*;base64,[A-Za-z0-9+/]")
WASM_HEADER = b"\0asm\x01\0\0\0"  # the magic, then version 1
RAW_DEFLATE = -15
LOAD_BUDGET_MS = 3000  # Chromium's virtual time for the page to start
CHROMIUM_TIMEOUT_S = 120
POLICY = re.compile(r'<meta http-equiv="Content-Security-Policy"[^>]*>')
REFUSAL = "Content Security Policy"  # Chromium's log line when the policy refuses something


def fail(why):
    sys.exit(f"FAIL: {why}")


class Tags(html.parser.HTMLParser):
    def __init__(self):
        super().__init__()
        self.names, self.loading = set(), []

    def handle_starttag(self, tag, attrs):
        self.names.add(tag)
        self.loading += [f"<{tag} {name}={value!r}>" for name, value in attrs
                         if name in LOADING_ATTRIBUTES or "url(" in (value or "")]


def one_file(page):
    tags = Tags()
    tags.feed(page)
    if tags.names - PAGE_TAGS:
        fail(f"tags that may load something: {sorted(tags.names - PAGE_TAGS)}")
    if tags.loading:
        fail(f"attributes that load something: {tags.loading}")
    for found in (FILE_NAME.findall(page), DATA_URI_WITH_BYTES.findall(page), re.findall(r"url\(", page)):
        if found:
            fail(f"the page names something outside its script: {found}")
    payloads = DEFLATED.findall(page)
    if len(payloads) != 1:
        fail(f"{len(payloads)} deflated WebAssembly payloads, not one")
    inflater = zlib.decompressobj(RAW_DEFLATE)
    wasm = inflater.decompress(base64.b64decode(payloads[0], validate=True))
    if not inflater.eof or inflater.unused_data:
        fail("the deflated WebAssembly is cut short or has bytes after its end")
    if not wasm.startswith(WASM_HEADER):
        fail(f"it inflates to no WebAssembly module: {wasm[:8]!r}")
    print(f"one file: {len(page)} characters, WebAssembly {len(wasm)} bytes, "
          f"{len(payloads[0])} in deflated base64")


def load(page_path, work):
    """The page's DOM after it ran for LOAD_BUDGET_MS in headless Chromium, and its console."""
    log = work / "chromium.log"
    with open(log, "w") as err:
        dom = subprocess.run(
            ["chromium", "--headless", "--no-sandbox", "--disable-gpu", "--enable-logging=stderr",
             f"--user-data-dir={work / 'chromium'}", f"--virtual-time-budget={LOAD_BUDGET_MS}",
             "--dump-dom", page_path.as_uri()],
            stdout=subprocess.PIPE, stderr=err, text=True, timeout=CHROMIUM_TIMEOUT_S, check=True).stdout
    said = [line for line in log.read_text(errors="replace").splitlines() if "CONSOLE" in line]
    return dom, "\n".join(said)  # what the page said, not the browser's own chatter


def title_of(dom):
    found = re.search(r"<title>(.*?)</title>", dom, flags=re.DOTALL)
    return found.group(1) if found else None


def starts_alone(page, work):
    alone = work / "alone"
    alone.mkdir()
    (alone / "kaprenia.html").write_text(page, encoding="utf-8")
    dom, log = load(alone / "kaprenia.html", work)
    if title_of(dom) != TITLE:
        fail(f"the program did not start: title {title_of(dom)!r}; its console:\n{log}")
    refused = [line for line in log.splitlines() if REFUSAL in line]
    if refused:
        fail("the policy refused something the page does:\n" + "\n".join(refused))
    print(f"started alone in {sorted(p.name for p in alone.iterdir())}")


def broken_wasm(page, work):
    payload = DEFLATED.search(page).group(1)
    half = len(payload) // 2
    damaged = payload[:half] + "A" * (len(payload) - half)
    broken = work / "broken.html"
    broken.write_text(POLICY.sub("", page.replace(payload, damaged)), encoding="utf-8")
    dom, log = load(broken, work)
    ended = re.search(r'<p id="ended">(.*?)</p>', dom, flags=re.DOTALL)
    text = ended.group(1) if ended else ""
    if "ended with status 1 after an error" not in text or 'data-exit-status="1"' not in dom:
        fail(f"no end told on the page: {text!r}; its console:\n{log}")
    if title_of(dom) != SHELL_TITLE:
        fail(f"the program started from damaged WebAssembly: title {title_of(dom)!r}")
    print(f"told: {text}")


def main(check, page_path, work_dir):
    page = Path(page_path).read_text(encoding="utf-8")
    work = Path(work_dir).resolve() / f"page-test-{check}"
    shutil.rmtree(work, ignore_errors=True)
    work.mkdir(parents=True)
    checks = {"one-file": lambda: one_file(page), "starts-alone": lambda: starts_alone(page, work),
              "broken-wasm": lambda: broken_wasm(page, work)}
    if check not in checks:
        sys.exit(f"unknown check {check}: {', '.join(checks)}")
    checks[check]()


if __name__ == "__main__":
    if len(sys.argv) != 4:
        sys.exit("usage: page_test.py CHECK PAGE WORK_DIR")
    main(*sys.argv[1:])
