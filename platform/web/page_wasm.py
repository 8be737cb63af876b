"""The page's WebAssembly put in raw-deflated, for the shell's instantiateWasm to inflate.

emscripten writes the WebAssembly into the page's script as a base64 data: URI; deflated first,
its base64 is less than half as long. The URI is left empty (the runtime never reads it: the
shell instantiates the program itself) and the deflated bytes fill the shell's placeholder.
Deterministic: the same WebAssembly gives the same page.
"""
import base64
import re
import sys
import zlib

PLACEHOLDER = "@PAGE_WASM_DEFLATED@"
DATA_URI = "data:application/octet-stream;base64,"
WASM_MAGIC = b"\0asm"
# The WebAssembly's bytes as emscripten quotes them; "AGFzbQ" is the base64 of its magic.
EMBEDDED = re.compile('"' + re.escape(DATA_URI) + r'(AGFzbQ[A-Za-z0-9+/]*={0,2})"')
LEVEL = 9           # zlib's smallest
RAW_DEFLATE = -15   # no zlib header: the browser's DecompressionStream('deflate-raw')
MEMORY_LEVEL = 9


def deflate_raw(data):
    packer = zlib.compressobj(LEVEL, zlib.DEFLATED, RAW_DEFLATE, MEMORY_LEVEL)
    return packer.compress(data) + packer.flush()


def deflate_wasm(page, path):
    found = EMBEDDED.findall(page)
    if len(found) != 1 or page.count(PLACEHOLDER) != 1:
        sys.exit(f"page_wasm: {path} has not exactly one embedded WebAssembly and one {PLACEHOLDER}")
    wasm = base64.b64decode(found[0], validate=True)
    if not wasm.startswith(WASM_MAGIC):
        sys.exit(f"page_wasm: {path}'s data: URI is not WebAssembly")
    deflated = base64.b64encode(deflate_raw(wasm)).decode("ascii")
    return EMBEDDED.sub(f'"{DATA_URI}"', page).replace(PLACEHOLDER, deflated)
