#!/usr/bin/env python3
"""kadris-batch --indices: the dominance indices and scores of every file of a
call in one CSV table each (a FILE column with several files), as members of
the JSON document, and as a section of the text result; undefined values
empty, null, or the word with its reason; the iterations shared with the
path test unless --index-iterations says otherwise; the seed of the run; the
same bytes for any thread count; refusals of bad option values.

Usage: batch_indices_test.py <build directory>
"""
import csv
import io
import json
import os
import subprocess
import sys
import unittest

from e2e_support import ScratchDirectories, build_directory

BUILD = ""
# 1 beat 2 three times and lost once, 1 and 3 tied 1-1, 2 beat 3 twice:
# DCI = (2 + 0 + 2) / 8, no complete triad, h' = 1/4.
TIED = b"0,3,1\n1,0,2\n1,0,0\n"
# A cycle of three and a fourth never seen: DCI 1, TTRI -3, h' = 0.3,
# every score 0.
CYCLE = b"0,1,0,0\n0,0,1,0\n1,0,0,0\n0,0,0,0\n"
INDEX_COLUMNS = ("N,CONTESTS,KNOWN_PAIRS,UNKNOWN_PAIRS,TIED_PAIRS,PROPORTION_UNKNOWN,DCI,TTRI,TTRI_P,H_PRIME,"
                 "H_PRIME_P,STEEPNESS,STEEPNESS_P_RIGHT,STEEPNESS_P_LEFT,METHOD,GENERATOR,SEED,ITERATIONS")


def kadris(*args):
    return [os.path.join(BUILD, "batch", "kadris-batch"), "--input", "counts"] + list(args)


def run(argv, work):
    proc = subprocess.run(argv, cwd=work, stdin=subprocess.DEVNULL, stdout=subprocess.PIPE, stderr=subprocess.PIPE,
                          timeout=300)
    return proc.returncode, proc.stdout.decode(), proc.stderr.decode()


def rows(text):
    return list(csv.DictReader(io.StringIO(text)))


class Indices(ScratchDirectories, unittest.TestCase):
    scratch_prefix = "e2e-indices-"

    def setUp(self):
        super().setUp()
        self.work = self.fresh_dir()
        for name, data in (("tied.csv", TIED), ("cycle.csv", CYCLE)):
            with open(os.path.join(self.work, name), "wb") as f:
                f.write(data)

    def ok(self, *args):
        code, out, err = run(kadris(*args), self.work)
        self.assertEqual(code, 0, err)
        return out

    def test_one_table_for_a_call_with_undefined_fields_empty(self):
        out = self.ok("--iterations", "50", "--index-iterations", "300", "--format", "csv", "--table", "indices",
                      "tied.csv", "cycle.csv")
        self.assertEqual(out.splitlines()[0], "FILE," + INDEX_COLUMNS)
        tied, cycle = rows(out)
        self.assertEqual((tied["FILE"], cycle["FILE"]), ("tied.csv", "cycle.csv"))
        self.assertEqual((tied["N"], tied["CONTESTS"], tied["TIED_PAIRS"], tied["UNKNOWN_PAIRS"]), ("3", "8", "1", "0"))
        self.assertEqual(float(tied["DCI"]), 0.5)
        self.assertEqual((tied["TTRI"], tied["TTRI_P"]), ("", ""))
        self.assertEqual(float(tied["H_PRIME"]), 0.25)
        self.assertEqual((cycle["UNKNOWN_PAIRS"], float(cycle["PROPORTION_UNKNOWN"])), ("3", 0.5))
        self.assertEqual((float(cycle["TTRI"]), float(cycle["H_PRIME"]), float(cycle["STEEPNESS"])), (-3.0, 0.3, 0.0))
        for row in (tied, cycle):
            self.assertEqual((row["METHOD"], row["GENERATOR"], row["SEED"], row["ITERATIONS"]),
                             ("pij", "philox", "1", "300"))
            k = round(float(row["H_PRIME_P"]) * 301) - 1
            self.assertAlmostEqual(float(row["H_PRIME_P"]), (k + 1) / 301, places=15)
        # Three coin-decided pairs make the cycle again in 2 tables of 8.
        self.assertAlmostEqual(float(cycle["STEEPNESS_P_LEFT"]), 0.25, delta=0.08)
        self.assertEqual(float(cycle["STEEPNESS_P_RIGHT"]), 1.0)

    def test_scores_table_json_and_text_agree(self):
        table = rows(self.ok("--iterations", "20", "--format", "csv", "--table", "scores", "tied.csv", "cycle.csv"))
        self.assertEqual(list(table[0].keys()), ["FILE", "INDIVIDUAL", "DS", "NORM_DS", "RANK"])
        tied = [r for r in table if r["FILE"] == "tied.csv"]
        self.assertEqual([float(r["DS"]) for r in tied], [0.75, 0.75, -1.5])
        self.assertEqual([r["RANK"] for r in tied], ["1", "2", "3"])
        document = json.loads(self.ok("--iterations", "20", "--indices", "--format", "json", "tied.csv"))
        self.assertIn("paths", document)
        self.assertIsNone(document["indices"]["TTRI"])
        self.assertIsNone(document["indices"]["TTRI_P"])
        self.assertEqual(document["indices"]["DCI"], 0.5)
        self.assertEqual([s["DS"] for s in document["scores"]], [0.75, 0.75, -1.5])
        self.assertEqual(document["indices"]["ITERATIONS"], 20)
        csv_row = rows(self.ok("--iterations", "20", "--format", "csv", "--table", "indices", "tied.csv"))[0]
        self.assertEqual(float(csv_row["H_PRIME_P"]), document["indices"]["H_PRIME_P"])
        self.assertEqual(float(csv_row["STEEPNESS_P_LEFT"]), document["indices"]["STEEPNESS_P_LEFT"])
        text = self.ok("--iterations", "20", "--indices", "tied.csv")
        self.assertIn("Triangle transitivity TTRI   undefined (no triad whose three pairs are all decided)", text)
        self.assertIn("Directional consistency DCI  0.5\n", text)
        plain = self.ok("--iterations", "20", "tied.csv")
        self.assertTrue(text.startswith(plain), "the result file stays as it is, the indices follow")
        self.assertNotIn("Dominance", plain)

    def test_iterations_seed_method_and_threads(self):
        def indices(*args):
            return rows(self.ok("--format", "csv", "--table", "indices", *args, "tied.csv"))[0]
        self.assertEqual(indices()["ITERATIONS"], "10000")
        self.assertEqual(indices("--iterations", "40")["ITERATIONS"], "40")
        self.assertEqual(indices("--iterations", "40", "--index-iterations", "70")["ITERATIONS"], "70")
        seeded = indices("--iterations", "10", "--index-iterations", "2000", "--seed", "7")
        self.assertEqual(seeded["SEED"], "7")
        self.assertNotEqual(seeded["H_PRIME_P"] + seeded["STEEPNESS_P_RIGHT"],
                            (lambda r: r["H_PRIME_P"] + r["STEEPNESS_P_RIGHT"])(
                                indices("--iterations", "10", "--index-iterations", "2000")))
        dij = indices("--iterations", "10", "--scores", "dij")
        self.assertEqual(dij["METHOD"], "dij")
        self.assertNotEqual(dij["STEEPNESS"], indices("--iterations", "10")["STEEPNESS"])
        outputs = {self.ok("--iterations", "10", "--index-iterations", "3001", "--format", "csv", "--table",
                           "indices", "--threads", t, "tied.csv", "cycle.csv") for t in ("1", "3", "16")}
        self.assertEqual(len(outputs), 1)

    def test_a_zero_one_matrix_is_read_as_counts(self):
        with open(os.path.join(self.work, "linear.csv"), "wb") as f:
            f.write(b"0 1 1\n0 0 1\n0 0 0\n")
        code, out, err = run([os.path.join(BUILD, "batch", "kadris-batch"), "--iterations", "10", "--format", "csv",
                              "--table", "indices", "linear.csv"], self.work)
        self.assertEqual(code, 0, err)
        row = rows(out)[0]
        self.assertEqual((float(row["DCI"]), float(row["TTRI"]), float(row["H_PRIME"]), float(row["STEEPNESS"])),
                         (1.0, 1.0, 1.0, 1.0))

    def test_bad_values_are_refused(self):
        for args, message in ((["--scores", "wins"], "--scores: expected pij or dij"),
                              (["--index-iterations", "0"], "--index-iterations"),
                              (["--table", "ranks"], "--table: expected summary, null, paths, groups, indices or scores")):
            code, out, err = run(kadris("--indices", *args, "tied.csv"), self.work)
            self.assertEqual(code, 2, err)
            self.assertIn(message, err)
            self.assertEqual(out, "")


if __name__ == "__main__":
    BUILD = build_directory(sys.argv)
    unittest.main(argv=sys.argv[:1])
