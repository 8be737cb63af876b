#!/usr/bin/env python3
"""Fills the page's Content-Security-Policy with the hashes of its own inline scripts and styles.

The shell carries the policy with two placeholders; emscripten puts the program's script in
after the shell is written, so the hashes can only be taken from the linked page.
Usage: page_csp.py PAGE.html (rewritten in place)
"""
import base64
import hashlib
import re
import sys

PLACEHOLDERS = {"@PAGE_SCRIPT_HASHES@": "script", "@PAGE_STYLE_HASHES@": "style"}


def source_hashes(page, tag):
    bodies = re.findall(rf"<{tag}>(.*?)</{tag}>", page, flags=re.DOTALL)
    digests = (hashlib.sha256(body.encode("utf-8")).digest() for body in bodies)
    return " ".join(f"'sha256-{base64.b64encode(d).decode('ascii')}'" for d in digests)


def main(path):
    with open(path, encoding="utf-8") as f:
        page = f.read()
    for placeholder, tag in PLACEHOLDERS.items():
        if page.count(placeholder) != 1:
            sys.exit(f"page_csp: {path} has not exactly one {placeholder}")
        hashes = source_hashes(page, tag)
        if not hashes:
            sys.exit(f"page_csp: {path} has no <{tag}> to allow")
        page = page.replace(placeholder, hashes)
    with open(path, "w", encoding="utf-8", newline="") as f:
        f.write(page)


if __name__ == "__main__":
    if len(sys.argv) != 2:
        sys.exit("usage: page_csp.py PAGE.html")
    main(sys.argv[1])
