#!/usr/bin/env python3
"""Cases of check_links.py: each a small tree of documents, and the faults it must report."""
import os
import sys
import tempfile
import unittest

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import check_links  # noqa: E402

GUIDE = "# Guide\n\nFor whom.\n\n## Contents\n\n- [One](#one)\n\n## One\n\ntext\n"

# (name, files, the start of each fault expected; none: the tree passes)
CASES = [
    ("links that resolve", {"README.md": "[g](docs/g.md#one) ![p](docs/p.png) [s](#top)\n\n# Top\n",
                            "docs/g.md": GUIDE + "[back](../README.md#top) [h](https://x.org/#nowhere)\n",
                            "docs/p.png": ""}, []),
    ("a missing file", {"README.md": "see [g](docs/gone.md)\n"}, ["README.md:1: docs/gone.md: no file"]),
    ("a missing image", {"README.md": "\n![p](docs/p.png)\n"}, ["README.md:2: docs/p.png: no file"]),
    ("a missing anchor", {"README.md": "[g](docs/g.md#two)\n", "docs/g.md": GUIDE},
     ["README.md:1: docs/g.md#two: no heading with the anchor #two"]),
    ("a missing anchor of its own", {"README.md": "# A b (c)\n\n[x](#a-b-c) [y](#a-b)\n"},
     ["README.md:3: #a-b: no heading"]),
    ("a repeated heading is numbered", {"README.md": "# Usage\n\n# Usage\n\n[x](#usage-1) [y](#usage-2)\n"},
     ["README.md:5: #usage-2: no heading"]),
    ("punctuation and code in a heading", {"README.md": "# The `--max-paths` option: 0 or N\n\n"
                                                        "[x](#the---max-paths-option-0-or-n)\n"}, []),
    ("a link over a line break", {"README.md": "see [the\nguide](docs/gone.md)\n"},
     ["README.md:2: docs/gone.md: no file"]),
    ("links in code are no links", {"README.md": "```\n[x](gone.md)\n```\n\n`[y](gone.md)`\n"}, []),
    ("a guide without its contents", {"README.md": "", "docs/g.md": "# G\n\n## One\n"},
     ["docs/g.md:1: a guide opens with a \"## Contents\""]),
    ("a section missing from the contents", {"README.md": "", "docs/g.md": GUIDE + "\n## Two\n"},
     ["docs/g.md:13: the section \"Two\" is missing from the contents"]),
]


class CheckLinksTest(unittest.TestCase):
    def test_cases(self):
        for name, files, expected in CASES:
            with self.subTest(name), tempfile.TemporaryDirectory() as root:
                for relative, text in files.items():
                    path = os.path.join(root, relative)
                    os.makedirs(os.path.dirname(path), exist_ok=True)
                    with open(path, "w", encoding="utf-8") as f:
                        f.write(text)
                paths = [os.path.join(root, "README.md")] + sorted(
                    os.path.join(root, "docs", f) for f in os.listdir(os.path.join(root, "docs"))
                    if f.endswith(".md")) if os.path.isdir(os.path.join(root, "docs")) else [
                    os.path.join(root, "README.md")]
                faults = check_links.check(paths, root)
                self.assertEqual(len(faults), len(expected), faults)
                for fault, start in zip(faults, expected):
                    self.assertTrue(fault.startswith(start), (fault, start))


if __name__ == "__main__":
    unittest.main()
