"""The page's Content-Security-Policy, filled with the hashes of its own inline scripts and styles.

The shell carries the policy with two placeholders; emscripten puts the program's script in
after the shell is written, so the hashes can only be taken from the linked page, and only once
its scripts are final (page_finish.py).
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


def fill_policy(page, path):
    for placeholder, tag in PLACEHOLDERS.items():
        if page.count(placeholder) != 1:
            sys.exit(f"page_csp: {path} has not exactly one {placeholder}")
        hashes = source_hashes(page, tag)
        if not hashes:
            sys.exit(f"page_csp: {path} has no <{tag}> to allow")
        page = page.replace(placeholder, hashes)
    return page
