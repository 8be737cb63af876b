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
  refuses-injected
                 a script the page does not carry, put into it, is refused by its policy while
                 the program still starts
"""
import base64
import html.parser
import json
import os
import re
import select
import shutil
import subprocess
import sys
import time
import zlib
from pathlib import Path

TITLE = "Kaprenia :::: by :::: Orvelt"  # the program's window title: set once it started
SHELL_TITLE = "Kaprenia"                # the page's own, until then
# The tags of the shell and what emscripten adds: none of them loads anything by itself.
PAGE_TAGS = {"html", "head", "meta", "title", "style", "body", "canvas", "p", "span", "kbd",
             "script"}
LOADING_ATTRIBUTES = {"src", "href", "srcset", "data", "action", "poster", "background"}
# A file's name in a string of the script.
FILE_NAME = re.compile(r"""["'][^"'\s]*\.(?:wasm|js|mjs|css|png|svg|data|mem|html)["']""")
DEFLATED = re.compile(r"var KAPRENIA_WASM_DEFLATED = '([A-Za-z0-9+/]*={0,2})';")
DATA_URI_WITH_BYTES = re.compile(r"data:[\w/+.-]*;base64,[A-Za-z0-9+/]")
WASM_HEADER = b"\0asm\x01\0\0\0"  # the magic, then version 1
RAW_DEFLATE = -15
LOAD_TIMEOUT_S = 60      # for the page to show what the check waits for
LOOK_AGAIN_S = 0.05      # between two looks at the page
CHROMIUM_TIMEOUT_S = 30  # for Chromium to answer a call, or to end once asked
# Chromium's arguments, written once for every check that starts it, and where it is.
BROWSER_FILES = Path(__file__).resolve().parents[2] / "testing" / "browser"
CHROMIUM_ARGS_FILE = BROWSER_FILES / "chromium_args"
BROWSERS_FILE = BROWSER_FILES / "browsers"
CHROMIUM_VARIABLE = "KAPRENIA_CHROMIUM"
# The file descriptors on which Chromium's --remote-debugging-pipe reads and writes its protocol.
PIPE_IN, PIPE_OUT = 3, 4
POLICY = re.compile(r'<meta http-equiv="Content-Security-Policy"[^>]*>')
REFUSAL = "Content Security Policy"  # Chromium's log line when the policy refuses something
# A script the page does not carry, leaving a mark in the DOM if it runs.
INJECTED_MARK = 'data-injected="ran"'
INJECTED = "<script>document.documentElement.dataset.injected = 'ran';</script></body>"


def read_lines(path):
    lines = path.read_text(encoding="utf-8").splitlines()
    return [line for line in lines if line and not line.startswith("#")]


def chromium_args():
    return read_lines(CHROMIUM_ARGS_FILE)


def chromium_program():
    """Chromium as the driver finds it: the environment's, else where Debian puts it."""
    paths = dict(line.split("=", 1) for line in read_lines(BROWSERS_FILE))
    return os.environ.get(CHROMIUM_VARIABLE) or paths[CHROMIUM_VARIABLE]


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


class ProtocolError(Exception):
    """Chromium refused a call, as it does while a page's context is being replaced."""


class DevTools:
    """Chromium's DevTools protocol over --remote-debugging-pipe: messages of JSON, each ended
    by a NUL byte."""

    def __init__(self, to_chromium, from_chromium):
        self.to, self.frm, self.next_id, self.pending = to_chromium, from_chromium, 0, b""

    def call(self, method, params=None, session=None):
        self.next_id += 1
        message = {"id": self.next_id, "method": method, "params": params or {}}
        if session:
            message["sessionId"] = session
        os.write(self.to, json.dumps(message).encode() + b"\0")
        deadline = time.monotonic() + CHROMIUM_TIMEOUT_S
        while True:  # events and other answers until ours
            while b"\0" not in self.pending:
                if not select.select([self.frm], [], [], max(0, deadline - time.monotonic()))[0]:
                    fail(f"Chromium did not answer {method} within {CHROMIUM_TIMEOUT_S} s")
                chunk = os.read(self.frm, 65536)
                if not chunk:
                    fail(f"Chromium closed its debugging pipe during {method}")
                self.pending += chunk
            raw, self.pending = self.pending.split(b"\0", 1)
            answer = json.loads(raw)
            if answer.get("id") == self.next_id:
                if "error" in answer:
                    raise ProtocolError(f"{method}: {answer['error']}")
                return answer.get("result", {})


def load(page_path, work, shown):
    """The page's DOM once the JavaScript expression `shown` holds in it (in real time: its
    start waits on WebAssembly compiled on other threads), and what its console said."""
    log = work / "chromium.log"
    chromium_reads, to_chromium = os.pipe()
    from_chromium, chromium_writes = os.pipe()

    # The shell puts the pipes where Chromium looks for them, then becomes Chromium.
    to_pipe_fds = f'exec "$0" "$@" {PIPE_IN}<&{chromium_reads} {PIPE_OUT}>&{chromium_writes}'
    with open(log, "w") as err:
        chromium = subprocess.Popen(
            ["sh", "-c", to_pipe_fds, chromium_program(), "--headless", *chromium_args(),
             "--enable-logging=stderr", f"--user-data-dir={work / 'chromium'}",
             "--remote-debugging-pipe", "about:blank"],
            stdin=subprocess.DEVNULL, stdout=subprocess.DEVNULL, stderr=err,
            pass_fds=(chromium_reads, chromium_writes))
    os.close(chromium_reads)
    os.close(chromium_writes)
    try:
        tools = DevTools(to_chromium, from_chromium)
        page = next(t for t in tools.call("Target.getTargets")["targetInfos"] if t["type"] == "page")
        session = tools.call("Target.attachToTarget",
                             {"targetId": page["targetId"], "flatten": True})["sessionId"]
        tools.call("Page.navigate", {"url": page_path.as_uri()}, session)

        def evaluate(expression):
            return tools.call("Runtime.evaluate", {"expression": expression, "returnByValue": True},
                              session).get("result", {}).get("value")

        def holds():
            try:
                return evaluate(f"!!({shown})")
            except ProtocolError:
                return False  # the page's context not there yet

        deadline = time.monotonic() + LOAD_TIMEOUT_S
        while not holds() and time.monotonic() < deadline:
            time.sleep(LOOK_AGAIN_S)
        dom = evaluate("document.documentElement.outerHTML")
        tools.call("Browser.close")
        chromium.wait(timeout=CHROMIUM_TIMEOUT_S)  # its log written to the end
    finally:
        if chromium.poll() is None:
            chromium.kill()
            chromium.wait()
        os.close(to_chromium)
        os.close(from_chromium)
    said = [line for line in log.read_text(errors="replace").splitlines() if "CONSOLE" in line]
    return dom, "\n".join(said)  # what the page said, not the browser's own chatter


def title_of(dom):
    found = re.search(r"<title>(.*?)</title>", dom, flags=re.DOTALL)
    return found.group(1) if found else None


def starts_alone(page, work):
    alone = work / "alone"
    alone.mkdir()
    (alone / "kaprenia.html").write_text(page, encoding="utf-8")
    dom, log = load(alone / "kaprenia.html", work, f"document.title === {json.dumps(TITLE)}")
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
    dom, log = load(broken, work, "document.getElementById('ended')?.textContent")
    ended = re.search(r'<p id="ended">(.*?)</p>', dom, flags=re.DOTALL)
    text = ended.group(1) if ended else ""
    if "ended with status 1 after an error" not in text or 'data-exit-status="1"' not in dom:
        fail(f"no end told on the page: {text!r}; its console:\n{log}")
    if title_of(dom) != SHELL_TITLE:
        fail(f"the program started from damaged WebAssembly: title {title_of(dom)!r}")
    print(f"told: {text}")


def refuses_injected(page, work):
    if "</body>" not in page:
        fail("no </body> to put a script before")
    injected = work / "injected.html"
    head, _, tail = page.rpartition("</body>")  # the document's own, after every script
    injected.write_text(head + INJECTED + tail, encoding="utf-8")
    # Once the program has started, the parser has long passed the injected script.
    dom, log = load(injected, work, f"document.title === {json.dumps(TITLE)}")
    if title_of(dom) != TITLE:
        fail(f"the program did not start beside the injected script: title {title_of(dom)!r}; "
             f"its console:\n{log}")
    if INJECTED_MARK in dom:
        fail("the injected script ran")
    if REFUSAL not in log:
        fail(f"no refusal of the injected script told; its console:\n{log}")
    print("the injected script was refused")


def main(check, page_path, work_dir):
    page = Path(page_path).read_text(encoding="utf-8")
    work = Path(work_dir).resolve() / f"page-test-{check}"
    shutil.rmtree(work, ignore_errors=True)
    work.mkdir(parents=True)
    checks = {"one-file": lambda: one_file(page), "starts-alone": lambda: starts_alone(page, work),
              "broken-wasm": lambda: broken_wasm(page, work),
              "refuses-injected": lambda: refuses_injected(page, work)}
    if check not in checks:
        sys.exit(f"unknown check {check}: {', '.join(checks)}")
    checks[check]()


if __name__ == "__main__":
    if len(sys.argv) != 4:
        sys.exit("usage: page_test.py CHECK PAGE WORK_DIR")
    main(*sys.argv[1:])
