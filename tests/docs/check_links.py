#!/usr/bin/env python3
"""Checks the links between the project's markdown documents.

    check_links.py [--root DIR] [FILE.md ...]

Without files: README.md and docs/*.md under the root (default: two folders
up from this script). Every relative link and image must name a file that
exists, and every #anchor a heading of its document (anchors made as GitHub
makes them: the heading's text in lower case, without punctuation, blanks as
hyphens, repeats numbered -1, -2, ...). Every guide under docs/ must open
with its contents: a "## Contents" section before any other, listing every
other section. Prints each fault as FILE:LINE: MESSAGE and exits 1 on any.
"""
import argparse
import glob
import os
import re
import sys

LINK = re.compile(r"!?\[((?:[^\[\]]|\[[^\[\]]*\])*)\]\(([^()\s]+)(?:\s+\"[^\"]*\")?\)")
HEADING = re.compile(r"^(#{1,6})\s+(.*?)\s*#*\s*$")
CODE_SPAN = re.compile(r"`+[^`]*?`+")


def prose_lines(text):
    """The lines outside fenced code, with their numbers (from 1); code spans blanked."""
    fence = None
    for number, line in enumerate(text.split("\n"), 1):
        stripped = line.lstrip()
        if fence is None and (stripped.startswith("```") or stripped.startswith("~~~")):
            fence = stripped[:3]
            continue
        if fence is not None:
            if stripped.startswith(fence):
                fence = None
            continue
        yield number, CODE_SPAN.sub(lambda m: "x" * len(m.group(0)), line), line


def slug(heading_text):
    text = re.sub(r"\[([^\]]*)\]\([^)]*\)", r"\1", heading_text)  # a link's text
    text = text.replace("`", "").strip().lower()
    text = re.sub(r"[^\w\- ]", "", text)
    return text.replace(" ", "-")


def headings(text):
    """[(level, text, line)] of the document's headings."""
    found = []
    for number, _, line in prose_lines(text):
        m = HEADING.match(line)
        if m:
            found.append((len(m.group(1)), m.group(2), number))
    return found


def anchors(text):
    seen = {}
    result = set()
    for _, title, _ in headings(text):
        base = slug(title)
        n = seen.get(base, 0)
        result.add(base if n == 0 else f"{base}-{n}")
        seen[base] = n + 1
    return result


def links(text):
    """[(line, target)] of the links and images in the prose."""
    prose = [(n, blanked) for n, blanked, _ in prose_lines(text)]
    # Joined so that a link's text may run over a line break.
    joined = "\n".join(blanked for _, blanked in prose)
    starts = []
    offset = 0
    for n, blanked in prose:
        starts.append((offset, n))
        offset += len(blanked) + 1
    found = []
    for m in LINK.finditer(joined):
        line = max(n for start, n in starts if start <= m.start(2))
        found.append((line, m.group(2)))
    return found


def check_contents(path, text, faults):
    sections = [(title, line) for level, title, line in headings(text) if level == 2]
    if not sections or sections[0][0] != "Contents":
        faults.append(f"{path}:1: a guide opens with a \"## Contents\" section before any other")
        return
    listed = {target for _, target in links(text) if target.startswith("#")}
    for title, line in sections[1:]:
        if "#" + slug(title) not in listed:
            faults.append(f"{path}:{line}: the section \"{title}\" is missing from the contents")


def check(paths, root):
    faults = []
    texts = {}

    def text_of(path):
        if path not in texts:
            with open(path, encoding="utf-8") as f:
                texts[path] = f.read()
        return texts[path]

    for path in paths:
        text = text_of(path)
        shown = os.path.relpath(path, root)
        if os.path.dirname(os.path.abspath(path)) == os.path.join(os.path.abspath(root), "docs"):
            check_contents(shown, text, faults)
        for line, target in links(text):
            if re.match(r"^[a-z][a-z0-9+.-]*:", target):  # http:, https:, mailto:
                continue
            file_part, _, anchor = target.partition("#")
            destination = os.path.normpath(os.path.join(os.path.dirname(path), file_part)) if file_part else path
            if not os.path.exists(destination):
                faults.append(f"{shown}:{line}: {target}: no file {os.path.relpath(destination, root)}")
                continue
            if anchor:
                if not destination.endswith(".md"):
                    faults.append(f"{shown}:{line}: {target}: an anchor into a file that is not markdown")
                elif anchor not in anchors(text_of(destination)):
                    faults.append(f"{shown}:{line}: {target}: no heading with the anchor #{anchor} in "
                                  f"{os.path.relpath(destination, root)}")
    return faults


def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n")[0])
    parser.add_argument("--root", default=os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", ".."))
    parser.add_argument("files", nargs="*")
    args = parser.parse_args()
    root = os.path.abspath(args.root)
    paths = args.files or [os.path.join(root, "README.md")] + sorted(glob.glob(os.path.join(root, "docs", "*.md")))
    faults = check(paths, root)
    for fault in faults:
        print(fault)
    if faults:
        return 1
    print(f"{len(paths)} documents, every link and anchor found")
    return 0


if __name__ == "__main__":
    sys.exit(main())
