#!/usr/bin/env python3
"""kadris-batch and veltor-batch for communities larger than the dialogues
take (14 to 32 species).

The text keeps the result-file layout with the wide columns (ten places for
T and M, MEAN in seventeen; ten for the number of loops), its numbers agree
with the CSV of the same run, and veltor's rows stop at the largest number of
loops that occurred. A complete hierarchy is counted whole while its listing
stops at --max-paths, with the warning on standard error.

Usage: batch_wide_test.py <build directory>
"""
import csv
import io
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


def scattered(n, seed, fill):
    rng = random.Random(seed)
    return [[1 if i != j and rng.random() < fill else 0 for j in range(n)] for i in range(n)]


class WideKadris(unittest.TestCase):
    def test_text_columns_agree_with_the_csv(self):
        for n, fill in ((14, 0.5), (23, 0.3), (32, 0.5)):
            with self.subTest(n=n):
                data = matrix_text(scattered(n, n, fill))
                common = [batch("kadris-batch"), "--iterations", "400", "--threads", "3", "-"]
                text = run(common[:-1] + ["--format", "text", "-"], data)
                table = run(common[:-1] + ["--format", "csv", "-"], data)
                self.assertEqual(text.returncode, 0, text.stderr)
                self.assertEqual(table.returncode, 0, table.stderr)
                lines = text.stdout.decode("ascii").split("\r\n")
                self.assertTrue(text.stdout.endswith(b"\r\n\x1a"))
                header = lines.index(" L          T                 MEAN          M      P(=>M)")
                rows = lines[header + 1:header + n]
                summary = list(csv.DictReader(io.StringIO(table.stdout.decode())))
                self.assertEqual(len(rows), n - 1)
                for row, values in zip(rows, summary):
                    # 1X, I3, 1X, F11.0, 1X, F17.6, 1X, I10, 1X, F20.17
                    self.assertEqual(len(row), 66, row)
                    self.assertEqual(int(row[1:4]), int(values["L"]))
                    self.assertEqual(row[5:16].strip(), values["T"] + ".")
                    self.assertEqual(int(values["T"]), comb(n, int(values["L"]) + 1))
                    self.assertAlmostEqual(float(row[17:34]), float(values["MEAN"]), places=5)
                    self.assertEqual(int(row[35:45]), int(values["M"]))
                    self.assertAlmostEqual(float(row[46:66]), float(values["P_AT_LEAST_M"]), delta=1e-16)

    def test_complete_hierarchy_counted_whole_listed_up_to_the_cap(self):
        n = 24
        data = matrix_text([[1 if j > i else 0 for j in range(n)] for i in range(n)])
        done = run([batch("kadris-batch"), "--iterations", "20", "--max-paths", "10000", "--format", "csv",
                    "--table", "summary", "-"], data)
        self.assertEqual(done.returncode, 0, done.stderr)
        summary = list(csv.DictReader(io.StringIO(done.stdout.decode())))
        self.assertEqual([int(r["M"]) for r in summary], [comb(n, k + 1) for k in range(1, n)])
        self.assertEqual(done.stderr, b"", "a summary lists no path and warns of no cut")
        paths = run([batch("kadris-batch"), "--iterations", "20", "--max-paths", "10000", "--format", "csv",
                     "--table", "paths", "-"], data)
        self.assertIn(b"%d paths found, only the first 10000 are listed" % (2 ** n - n - 1), paths.stderr)
        listed = list(csv.DictReader(io.StringIO(paths.stdout.decode())))
        self.assertEqual(len(listed), 10000)
        self.assertEqual({r["LISTING_COMPLETE"] for r in listed}, {"FALSE"})
        self.assertEqual(listed[n - 2]["SPECIES"], " > ".join(str(s) for s in range(1, n + 1)))

    def test_more_than_256_species_are_refused(self):
        done = run([batch("kadris-batch"), "-"], matrix_text([[0] * 257 for _ in range(257)]))
        self.assertEqual(done.returncode, 2)
        self.assertRegex(done.stderr.decode(), r"^kadris-batch: <stdin>:\d+:1: expected from 2 to 256 species, found 257\n$")


class WideVeltor(unittest.TestCase):
    def test_rows_stop_at_the_largest_number_that_occurred(self):
        common = [batch("veltor-batch"), "--species", "20", "--iterations", "300", "--theta", ".4"]
        text = run(common)
        table = run(common + ["--format", "csv"])
        self.assertEqual(text.returncode, 0, text.stderr)
        rows = list(csv.DictReader(io.StringIO(table.stdout.decode())))
        lines = text.stdout.decode("ascii").split("\r\n")
        numbers = [line for line in lines if re.fullmatch(r" {5}[ \d]{10} {5}[ .\d]{20}", line)]
        self.assertEqual(len(numbers), len(rows))
        for length in range(1, 20):
            mine = [r for r in rows if int(r["L"]) == length]
            self.assertTrue(all(int(r["COUNT"]) == comb(20, length + 1) for r in mine))
            self.assertEqual(sum(int(r["MATRICES"]) for r in mine), 300)
            self.assertEqual([int(r["LOOPS"]) for r in mine], list(range(len(mine))))
            # The last row is the largest number that occurred (or none at all).
            self.assertTrue(len(mine) == 1 or int(mine[-1]["MATRICES"]) > 0)
        for line, r in zip(numbers, rows):
            self.assertEqual(int(line[5:15]), int(r["LOOPS"]))
            # The text prints the single-precision value to its seven digits or so.
            value = float(r["PROBABILITY"])
            self.assertAlmostEqual(float(line[20:40]), value, delta=1e-6 * value + 1e-12)


if __name__ == "__main__":
    BUILD = build_directory(sys.argv)
    unittest.main(argv=sys.argv[:1], verbosity=2)
