#!/usr/bin/env python3
"""Checks types/lumex.d.ts with the TypeScript compiler: the sample page must compile cleanly, and
in the wrong-calls page exactly the lines marked "expect-error" must be reported. The declarations
must also spell the page-visible names as src/bridge/page_names.json defines them.

`guide` compiles every js/ts example of the page authors' guides as a strict module, each in a
file of its own, with the guide's own tsconfig (its "json tsconfig" block): a "ts prelude" block
is put in front of every later example of its guide.

Usage: check_types.py <tsc> (sample|wrong|guide)"""

import json
import re
import shutil
import subprocess
import sys
import tempfile
from pathlib import Path

HERE = Path(__file__).resolve().parent
ROOT = HERE.parents[1]
# Names of page_names.json that a page author types against.
DECLARED = ("MARKER_GLOBAL", "BRIDGE_GLOBAL", "API_GLOBAL", "PATTERN_PROPERTY", "TO_IPC_KEY")
FLAGS = ["--noEmit", "--strict", "--target", "es2022", "--lib", "es2022,dom"]


def compile_page(tsc, page):
    run = subprocess.run([tsc, *FLAGS, str(HERE / page)], capture_output=True, text=True)
    return run.returncode, run.stdout + run.stderr


GUIDES = ("page-authors.md", "page-security.md")
FENCE = re.compile(r"^```(\S*)(.*)$")


def fenced_blocks(text):
    """(language, info words, line number of the first code line, code) of each fenced block."""
    blocks, current = [], None
    for number, line in enumerate(text.splitlines(), 1):
        if current is None:
            match = FENCE.match(line)
            if match:
                current = (match.group(1), match.group(2).split(), number + 1, [])
        elif line.startswith("```"):
            blocks.append(current[:3] + ("\n".join(current[3]) + "\n",))
            current = None
        else:
            current[3].append(line)
    if current is not None:
        sys.exit(f"a fenced block from line {current[2] - 1} is not closed")
    return blocks


def check_guides(tsc):
    tsconfig, sources = None, []  # sources: (file name, guide, first line, lines put in front)
    with tempfile.TemporaryDirectory() as work:
        root = Path(work)
        (root / "src").mkdir()
        (root / "types").mkdir()
        shutil.copy(ROOT / "types" / "lumex.d.ts", root / "types" / "lumex.d.ts")
        for guide in GUIDES:
            path = ROOT / "docs" / guide
            if not path.exists():
                continue
            prelude = ""
            for language, info, first, code in fenced_blocks(path.read_text()):
                if language == "json" and "tsconfig" in info:
                    tsconfig = json.loads(code)
                    continue
                if language not in ("ts", "js"):
                    continue
                # A module of its own, so that examples do not share names and may await.
                head = "export {};\n" + prelude
                name = f"{Path(guide).stem}_{first}.ts"
                (root / "src" / name).write_text(head + code)
                sources.append((name, guide, first, head.count("\n")))
                if "prelude" in info:
                    prelude = code
        if tsconfig is None or not sources:
            sys.exit("the guide has no tsconfig block or no examples")
        (root / "tsconfig.json").write_text(json.dumps(tsconfig))
        run = subprocess.run([tsc, "-p", str(root)], capture_output=True, text=True, cwd=root)
    output = run.stdout + run.stderr
    if run.returncode == 0:
        print(f"the guides' {len(sources)} examples compile")
        return
    where = {name: (guide, first, shift) for name, guide, first, shift in sources}

    def locate(match):
        guide, first, shift = where.get(Path(match.group(1)).name, ("?", 0, 0))
        line = int(match.group(2))
        if line <= shift:
            return f"docs/{guide} (prelude before line {first})"
        return f"docs/{guide}:{first + line - shift - 1}"
    sys.exit("examples that do not compile:\n" +
             re.sub(r"(\S+\.ts)\((\d+),\d+\)", locate, output))


def main():
    tsc, which = sys.argv[1], sys.argv[2]
    if which == "guide":
        check_guides(tsc)
        return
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
        # The oldest library the declarations say they need.
        oldest = subprocess.run([tsc, "--noEmit", "--strict", "--lib", "es2015,dom",
                                 str(ROOT / "types" / "lumex.d.ts")], capture_output=True, text=True)
        if oldest.returncode != 0:
            sys.exit(f"types/lumex.d.ts needs more than es2015 and dom:\n{oldest.stdout}")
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
