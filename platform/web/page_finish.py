#!/usr/bin/env python3
"""Finishes the linked page in place: its WebAssembly deflated (page_wasm.py), then its
Content-Security-Policy filled with the hashes of its scripts as they end up (page_csp.py).
Usage: page_finish.py PAGE.html
"""
import sys

from page_csp import fill_policy
from page_wasm import deflate_wasm


def main(path):
    with open(path, encoding="utf-8") as f:
        page = f.read()
    page = fill_policy(deflate_wasm(page, path), path)
    with open(path, "w", encoding="utf-8", newline="") as f:
        f.write(page)


if __name__ == "__main__":
    if len(sys.argv) != 2:
        sys.exit("usage: page_finish.py PAGE.html")
    main(sys.argv[1])
