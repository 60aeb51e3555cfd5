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


def tournament(n, seed):
    """A round robin: every pair decided, each way with probability 1/2."""
    rng = random.Random(seed)
    rows = [[0] * n for _ in range(n)]
    for i in range(n):
        for j in range(i + 1, n):
            if rng.random() < 0.5:
                rows[i][j] = 1
            else:
                rows[j][i] = 1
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

    def test_a_longest_length_counts_and_lists_only_the_lengths_kept(self):
        common = [batch("kadris-batch"), "--iterations", "40", "--threads", "2"]
        # A round robin of 40, where the whole count is quick: the rows kept
        # are those of the whole run, byte for byte, and so are the paths.
        small = matrix_text(tournament(40, 40))
        whole = run(common + ["--format", "csv", "-"], small)
        cut = run(common + ["--format", "csv", "--max-length", "3", "-"], small)
        self.assertEqual(cut.returncode, 0, cut.stderr)
        self.assertEqual(cut.stdout.decode().splitlines(), whole.stdout.decode().splitlines()[:4])
        listing = ["--format", "csv", "--table", "paths", "--max-paths", "10000000"]

        def paths(argv):
            rows = list(csv.DictReader(io.StringIO(run(common + listing + argv + ["-"], small).stdout.decode())))
            return [(r["LENGTH"], r["SPECIES"]) for r in rows]
        self.assertEqual(paths(["--max-length", "3"]), [p for p in paths([]) if int(p[0]) <= 3])
        # A round robin of 256, whose whole count would take hours.
        large = matrix_text(tournament(256, 256))
        document = run(common + ["--format", "json", "--max-length", "4", "--max-paths", "8178", "-"], large)
        self.assertEqual(document.returncode, 0, document.stderr)
        summary = json.loads(document.stdout)["summary"]
        self.assertEqual([r["L"] for r in summary], [1, 2, 3, 4])
        self.assertEqual(summary[0]["M"], 256 * 255 // 2)
        wins = [sum(row) for row in tournament(256, 256)]
        self.assertEqual(summary[1]["M"], sum(comb(w, 2) for w in wins))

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

    def test_a_longest_length_keeps_the_lengths_kept(self):
        common = [batch("veltor-batch"), "--species", "100", "--iterations", "30", "--theta", ".3", "--format", "csv"]
        whole = run(common).stdout.decode().splitlines()
        cut = run(common + ["--max-length", "3"])
        self.assertEqual(cut.returncode, 0, cut.stderr)
        self.assertEqual(cut.stdout.decode().splitlines(),
                         whole[:1] + [r for r in whole[1:] if int(r.split(",")[1]) <= 3])


if __name__ == "__main__":
    BUILD = build_directory(sys.argv)
    unittest.main(argv=sys.argv[:1], verbosity=2)
