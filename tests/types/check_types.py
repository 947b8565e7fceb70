#!/usr/bin/env python3
"""Checks types/lumex.d.ts with the TypeScript compiler: the sample page must compile cleanly, and
in the wrong-calls page exactly the lines marked "expect-error" must be reported. The declarations
must also spell the page-visible names as src/bridge/page_names.json defines them.

Usage: check_types.py <tsc> (sample|wrong)"""

import json
import re
import subprocess
import sys
from pathlib import Path

HERE = Path(__file__).resolve().parent
ROOT = HERE.parents[1]
# Names of page_names.json that a page author types against.
DECLARED = ("MARKER_GLOBAL", "BRIDGE_GLOBAL", "API_GLOBAL", "PATTERN_PROPERTY", "TO_IPC_KEY")
FLAGS = ["--noEmit", "--strict", "--target", "es2022", "--lib", "es2022,dom"]


def compile_page(tsc, page):
    run = subprocess.run([tsc, *FLAGS, str(HERE / page)], capture_output=True, text=True)
    return run.returncode, run.stdout + run.stderr


def main():
    tsc, which = sys.argv[1], sys.argv[2]
    if which == "sample":
        names = json.loads((ROOT / "src" / "bridge" / "page_names.json").read_text())
        declarations = (ROOT / "types" / "lumex.d.ts").read_text()
        wanted = [names[key] for key in DECLARED] + [
            value for value in names.values() if value.startswith("native://")]
        missing = [name for name in wanted if name not in declarations]
        if missing:
            sys.exit(f"types/lumex.d.ts does not declare {missing}")
        code, output = compile_page(tsc, "sample.ts")
        if code != 0:
            sys.exit(f"sample.ts does not compile:\n{output}")
        print("sample.ts compiles")
        return
    page = "wrong_calls.ts"
    lines = (HERE / page).read_text().splitlines()
    expected = {n for n, line in enumerate(lines, 1) if "// expect-error" in line}
    code, output = compile_page(tsc, page)
    reported = {int(m.group(1)) for m in re.finditer(re.escape(page) + r"\((\d+),\d+\): error", output)}
    if code == 0 or reported != expected:
        sys.exit(f"expected errors on lines {sorted(expected)}, got {sorted(reported)}:\n{output}")
    print(f"{page}: the {len(expected)} wrong calls are rejected")


if __name__ == "__main__":
    main()
