#!/usr/bin/env python3
"""Keeps the documents in step with what they describe.

  doc_sync.py block DOC NAME -- COMMAND...
      Runs COMMAND (a benchmark), passing its output through, and when it
      succeeds writes that output into DOC between the lines
      <!-- NAME: begin --> and <!-- NAME: end -->, with the date. A DOC
      without those lines is an error, so a figure cannot silently stop
      being updated.
  doc_sync.py man [--check]
      Writes the controls table of README.md (between <!-- controls: begin -->
      and <!-- controls: end -->) into dist/pelk.6's KEYS and GAMEPAD
      sections; --check only compares and fails on a difference.
  doc_sync.py check
      Fails when the documents have drifted: the manual page's controls
      differ from the README's, a benchmark the Makefile runs through
      `block` has no place in its document, or docs/architecture.md's table
      of taken-over SDL calls differs from platform/sdl_calls.def, or a
      document names (in backticks) a source file the tree does not have.
"""
import datetime
import os
import re
import subprocess
import sys

ROOT = os.path.normpath(os.path.join(os.path.dirname(os.path.abspath(__file__)), ".."))


def read(path):
    try:
        with open(os.path.join(ROOT, path), encoding="utf-8") as f:
            return f.read()
    except OSError as e:
        raise SystemExit(f"doc_sync: cannot read {path}: {e.strerror}")


def write(path, text):
    with open(os.path.join(ROOT, path), "w", encoding="utf-8") as f:
        f.write(text)


def between(text, name, where):
    """The start and end offsets of the lines between NAME's markers."""
    begin = re.search(rf"^.*\b{re.escape(name)}: begin\b.*\n", text, re.M)
    end = re.search(rf"^.*\b{re.escape(name)}: end\b.*$", text, re.M)
    if not begin or not end or end.start() < begin.end():
        raise SystemExit(f"doc_sync: {where} has no '{name}: begin' and '{name}: end' lines")
    return begin.end(), end.start()


def replace_block(text, name, body, where):
    start, stop = between(text, name, where)
    return text[:start] + body + text[stop:]


def block(args):
    if len(args) < 4 or args[2] != "--":
        raise SystemExit("usage: doc_sync.py block DOC NAME -- COMMAND...")
    doc, name, command = args[0], args[1], args[3:]
    text = read(doc)
    between(text, name, doc)  # fail before a long run, not after it
    proc = subprocess.Popen(command, stdout=subprocess.PIPE, text=True)
    lines = []
    for line in proc.stdout:
        sys.stdout.write(line)
        sys.stdout.flush()
        lines.append(line)
    if proc.wait() != 0:
        return proc.returncode
    printed = "```\n" + "".join(lines).rstrip("\n") + "\n```\n"
    text = read(doc)
    start, stop = between(text, name, doc)
    if text[start:stop].endswith("\n\n" + printed):
        print(f"doc_sync: {doc} already shows these figures ({name})", file=sys.stderr)
        return 0  # the same figures (instruction counts): keep the date they were first seen
    load = os.getloadavg()[0]
    stamp = datetime.datetime.now().strftime("%Y-%m-%d")
    body = f"Printed by `make {name}` on {stamp}, load average {load:.1f}:\n\n" + printed
    write(doc, replace_block(text, name, body, doc))
    print(f"doc_sync: {doc} updated ({name})", file=sys.stderr)
    return 0


# The manual page's controls, from the README's table.

def controls_rows():
    text = read("README.md")
    start, stop = between(text, "controls", "README.md")
    rows = []
    for line in text[start:stop].splitlines():
        if not line.startswith("|"):
            continue
        cells = [c.strip() for c in line.strip().strip("|").split("|")]
        if len(cells) != 3:
            raise SystemExit(f"doc_sync: README.md controls row needs 3 cells: {line}")
        if cells[0] == "key" or set(cells[0]) <= set("-: "):
            continue  # the heading and its rule
        rows.append(cells)
    if not rows:
        raise SystemExit("doc_sync: README.md controls table is empty")
    return rows


def roff(text):
    """Plain table text as roff: no markup, hyphens as minus signs where they are dashes."""
    text = text.replace("`", "").replace("*", "")
    text = text.replace("\\", "\\e").replace(" - ", " \\- ")
    if text[:1] in ".'":
        text = "\\&" + text
    return text


def sentence(text):
    text = roff(text)
    text = text[:1].upper() + text[1:]
    return text if text.endswith(".") else text + "."


def man_sections(rows):
    out = [".SH KEYS"]
    for key, _, does in rows:
        out += [".TP", ".B " + roff(key), sentence(does)]
    out.append(".SH GAMEPAD")
    out.append("The first gamepad works alongside the keys.")
    for _, pad, does in rows:
        if pad and pad not in ("—", "-"):
            out += [".TP", ".B " + roff(pad), sentence(does)]
    return "\n".join(out) + "\n"


def man(args):
    page = read("dist/pelk.6")
    wanted = replace_block(page, "controls", man_sections(controls_rows()), "dist/pelk.6")
    if "--check" in args:
        if wanted != page:
            print("doc_sync: dist/pelk.6's controls differ from README.md's table; run make man",
                  file=sys.stderr)
            return 1
        return 0
    if wanted != page:
        write("dist/pelk.6", wanted)
        print("doc_sync: dist/pelk.6 updated", file=sys.stderr)
    return 0


# The other checks.

def bench_blocks():
    """(doc, name) for every benchmark the Makefile runs through `block`."""
    makefile = read("Makefile")
    m = re.search(r"^DOC_BLOCK\s*:?=\s*python3 tools/doc_sync\.py block (\S+)", makefile, re.M)
    if not m:
        return []
    return [(m.group(1), name) for name in re.findall(r"\$\(DOC_BLOCK\) (\S+) --", makefile)]


def wrapped_calls_in_contract():
    calls = {}
    for m in re.finditer(r'^SDL_WRAPPED\([^,]+, *(SDL_\w+), *\([^)]*\), *"([a-z ]+)"\)', read("platform/sdl_calls.def"), re.M):
        calls[m.group(1)] = set(m.group(2).split())
    return calls


def wrapped_calls_in_doc():
    text = read("docs/architecture.md")
    start, stop = between(text, "wrapped calls", "docs/architecture.md")
    calls = {}
    for line in text[start:stop].splitlines():
        m = re.match(r"\|\s*`(SDL_\w+)`\s*\|\s*([a-z, ]+?)\s*\|", line)
        if m:
            calls[m.group(1)] = set(re.split(r"[, ]+", m.group(2).strip()))
    return calls


DOCS = ["README.md", "docs/architecture.md", "docs/performance.md", "docs/porting.md", "docs/testing.md"]
SKIP_DIRS = {".git", "__pycache__"}
BUILT = {"pelk.html", "pelk.js", "pelk.wasm"}  # the web build's output


def source_files():
    """Every file of the tree by its path and by its name, build folders aside."""
    paths, names = set(), set()
    for top, dirs, files in os.walk(ROOT):
        dirs[:] = [d for d in dirs if d not in SKIP_DIRS and not d.startswith("build") and d != "packages"]
        for f in files:
            rel = os.path.relpath(os.path.join(top, f), ROOT)
            paths.add(rel)
            names.add(f)
    return paths, names


def missing_files():
    """Source files the documents name in backticks that the tree does not have."""
    paths, names = source_files()
    missing = []
    for doc in DOCS:
        for name in re.findall(r"`([\w./-]+\.(?:cpp|h|py|sh|cmake|def|js|html|inc|S))`", read(doc)):
            found = name in BUILT or (name in paths if "/" in name else name in names)
            if not found and "/" in name:
                found = any(p.endswith("/" + name) for p in paths)
            if not found:
                missing.append(f"{doc} names {name}, which the tree does not have")
    return missing


def check(_args):
    problems = []
    try:
        if man(["--check"]) != 0:
            problems.append("the manual page's controls differ from the README's")
    except SystemExit as e:
        problems.append(str(e))
    blocks = bench_blocks()
    if not blocks:
        problems.append("the Makefile runs no benchmark through doc_sync.py block")
    for doc, name in blocks:
        try:
            between(read(doc), name, doc)
        except SystemExit as e:
            problems.append(str(e))
    contract = wrapped_calls_in_contract()
    try:
        doc = wrapped_calls_in_doc()
    except SystemExit as e:
        problems.append(str(e))
        doc = contract
    for call in sorted(set(contract) | set(doc)):
        if contract.get(call) != doc.get(call):
            problems.append(f"{call}: sdl_calls.def gives {sorted(contract.get(call, []))}, "
                            f"docs/architecture.md {sorted(doc.get(call, []))}")
    problems += missing_files()
    for p in problems:
        print(p if p.startswith("doc_sync:") else "doc_sync: " + p, file=sys.stderr)
    return 1 if problems else 0


def main():
    if len(sys.argv) < 2 or sys.argv[1] not in ("block", "man", "check"):
        print(__doc__, file=sys.stderr)
        return 2
    return {"block": block, "man": man, "check": check}[sys.argv[1]](sys.argv[2:])


if __name__ == "__main__":
    sys.exit(main())
