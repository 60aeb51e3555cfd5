#!/usr/bin/env python3
"""kadris-batch and veltor-batch for communities of 33 to 256 species.

Counts and totals beyond 2^63 are exact integers in the CSV and the JSON; the
text keeps the result-file layout with T and M columns as wide as the
largest total C(N, N/2), and species numbers of three places beyond 99
species. veltor's COUNT is exact too. 257 species are refused.

Usage: batch_huge_test.py <build directory>
"""
import csv
import io
import json
import os
import random
import re
import subprocess
import sys
import unittest
from math import comb

from e2e_support import build_directory

BUILD = ""


def batch(name):
    return os.path.join(BUILD, "batch", name)


def run(argv, stdin=b""):
    return subprocess.run(argv, input=stdin, stdout=subprocess.PIPE, stderr=subprocess.PIPE, timeout=300)


def matrix_text(rows):
    return "".join(" ".join(str(c) for c in row) + "\n" for row in rows).encode()


def hierarchy(n):
    return [[1 if j > i else 0 for j in range(n)] for i in range(n)]


def sparse_group(n, seed, met):
    rng = random.Random(seed)
    rows = [[0] * n for _ in range(n)]
    for i in range(n):
        for j in range(i + 1, n):
            if rng.random() < met:
                winner, loser = (i, j) if rng.random() < 0.9 else (j, i)
                rows[winner][loser] = 1
    return rows


def text_rows(text, n):
    """The final table's rows of a huge layout, split at its columns."""
    places = max(len(str(comb(n, n // 2))), 10)
    lines = text.decode("ascii").split("\r\n")
    header = next(i for i, line in enumerate(lines) if line.startswith(" L ") and line.endswith("P(=>M)"))
    label = lines[header]
    # T three places before the end of its field, M at the end of its own.
    t_end = 5 + places
    m_end = t_end + 18 + 1 + places
    assert label[t_end - 4] == "T" and label[m_end - 1] == "M", label
    rows = []
    for line in lines[header + 1:header + n]:
        assert len(line) == m_end + 21, line
        rows.append({"L": int(line[1:4]), "T": int(line[5:t_end]), "MEAN": float(line[t_end + 1:t_end + 18]),
                     "M": int(line[t_end + 19:m_end]), "P": float(line[m_end + 1:])})
    return lines, rows


class HugeKadris(unittest.TestCase):
    def test_complete_hierarchy_of_a_hundred_exact_everywhere(self):
        n = 100
        data = matrix_text(hierarchy(n))
        common = [batch("kadris-batch"), "--iterations", "30", "--threads", "2", "--max-paths", "10000"]
        table = run(common + ["--format", "csv", "-"], data)
        self.assertEqual(table.returncode, 0, table.stderr)
        summary = list(csv.DictReader(io.StringIO(table.stdout.decode())))
        self.assertEqual([int(r["T"]) for r in summary], [comb(n, k + 1) for k in range(1, n)])
        self.assertEqual([int(r["M"]) for r in summary], [comb(n, k + 1) for k in range(1, n)])
        paths = run(common + ["--format", "csv", "--table", "paths", "-"], data)
        self.assertIn(b"%d paths found, only the first 10000 are listed" % (2 ** n - n - 1), paths.stderr)
        self.assertEqual(len(paths.stdout.decode().splitlines()), 10001)

        document = json.loads(run(common + ["--format", "json", "-"], data).stdout)
        self.assertEqual(document["paths_found"], 2 ** n - n - 1)
        self.assertEqual([r["T"] for r in document["summary"]], [comb(n, k + 1) for k in range(1, n)])
        self.assertEqual([r["M"] for r in document["summary"]], [comb(n, k + 1) for k in range(1, n)])
        self.assertTrue(all(isinstance(r["M"], int) for r in document["summary"]))

        text = run(common + ["--format", "text", "-"], data)
        self.assertEqual(text.returncode, 0, text.stderr)
        lines, rows = text_rows(text.stdout, n)
        self.assertEqual([r["T"] for r in rows], [comb(n, k + 1) for k in range(1, n)])
        self.assertEqual([r["M"] for r in rows], [comb(n, k + 1) for k in range(1, n)])
        for row, values in zip(rows, summary):
            self.assertAlmostEqual(row["MEAN"], float(values["MEAN"]), places=5)
        # The longest path, species numbers in three places.
        whole = " " + "".join("%3d " % s for s in range(1, n + 1))
        self.assertIn(whole.rstrip(), [line.rstrip() for line in lines])

    def test_sparse_group_tables_agree(self):
        n = 151
        data = matrix_text(sparse_group(n, 151, 0.08))
        common = [batch("kadris-batch"), "--iterations", "200", "--threads", "3"]
        table = run(common + ["--format", "csv", "-"], data)
        self.assertEqual(table.returncode, 0, table.stderr)
        summary = list(csv.DictReader(io.StringIO(table.stdout.decode())))
        document = json.loads(run(common + ["--format", "json", "-"], data).stdout)
        text = run(common + ["--format", "text", "-"], data)
        _, rows = text_rows(text.stdout, n)
        self.assertEqual(len(summary), n - 1)
        for values, entry, row in zip(summary, document["summary"], rows):
            self.assertEqual(int(values["T"]), comb(n, int(values["L"]) + 1))
            self.assertEqual(entry["T"], int(values["T"]))
            self.assertEqual(row["T"], int(values["T"]))
            self.assertEqual(entry["M"], int(values["M"]))
            self.assertEqual(row["M"], int(values["M"]))
            self.assertEqual(entry["MEAN"], float(values["MEAN"]))
        self.assertGreater(int(summary[1]["M"]), 0)
        paths = run(common + ["--format", "csv", "--table", "paths", "-"], data)
        listed = list(csv.DictReader(io.StringIO(paths.stdout.decode())))
        self.assertEqual(len(listed), document["paths_found"])
        self.assertEqual(sum(int(r["M"]) for r in summary), document["paths_found"])

    def test_more_than_256_species_are_refused(self):
        done = run([batch("veltor-batch"), "--species", "257", "--iterations", "1", "--theta", ".5"])
        self.assertEqual(done.returncode, 2)
        self.assertIn(b"2 to 256", done.stderr)


class HugeVeltor(unittest.TestCase):
    def test_exact_counts_of_possible_sets(self):
        n = 80
        common = [batch("veltor-batch"), "--species", str(n), "--iterations", "50", "--theta", ".05"]
        table = run(common + ["--format", "csv"])
        self.assertEqual(table.returncode, 0, table.stderr)
        rows = list(csv.DictReader(io.StringIO(table.stdout.decode())))
        self.assertTrue(all(int(r["COUNT"]) == comb(n, int(r["L"]) + 1) for r in rows))
        document = json.loads(run(common + ["--format", "json"]).stdout)
        self.assertEqual([r["COUNT"] for r in document["distribution"]], [int(r["COUNT"]) for r in rows])
        for length in range(1, n):
            mine = [r for r in rows if int(r["L"]) == length]
            self.assertEqual(sum(int(r["MATRICES"]) for r in mine), 50)
        text = run(common)
        numbers = [line for line in text.stdout.decode("ascii").split("\r\n")
                   if re.fullmatch(r" {5}[ \d]{10} {5}[ .\d]{20}", line)]
        self.assertEqual(len(numbers), len(rows))


if __name__ == "__main__":
    BUILD = build_directory(sys.argv)
    unittest.main(argv=sys.argv[:1], verbosity=2)
