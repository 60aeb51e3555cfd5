#!/usr/bin/env python3
"""Refusals and failures of kadris-batch and veltor-batch: every bad matrix
file, count, THETA and option gets one line on standard error (naming the
file, line and column where there is one) and exit status 2; a result that
cannot be written (a full disk) exit status 1. Either way no output file, and
no temporary, is left behind, and an existing file of the same name is kept.

Usage: batch_errors_test.py <build directory>
"""
import os
import re
import subprocess
import sys
import unittest

from e2e_support import ScratchDirectories, build_directory, read_file

BUILD = ""
GOOD = "0 1\n0 0\n"


def batch(name):
    return os.path.join(BUILD, "batch", name)


def most_species():
    """The largest species count the commands take, as --species states it."""
    text = subprocess.run([batch("veltor-batch"), "--help"], stdout=subprocess.PIPE).stdout.decode()
    return int(re.search(r"species in a matrix, 2 to (\d+)", text).group(1))


def square(n):
    return "".join(" ".join("0" for _ in range(n)) + "\n" for _ in range(n))


# (what, matrix text or None, extra arguments, status, expected line on stderr as a regex)
KADRIS_CASES = [
    ("a cell that is not 0 or 1", "0 1\n0 2\n", [], 2, r'kadris-batch: m\.csv:2:3: expected a cell 0 or 1, found "2"'),
    ("rows of unequal length", "0,1,1\n0,0\n0,0,0\n", [], 2,
     r"kadris-batch: m\.csv:2:4: expected 3 cells as in line 1, found 2"),
    ("not square", "0 1 1\n0 0 1\n", [], 2,
     r"kadris-batch: m\.csv:3:1: expected 1 more row; the matrix is not square: 2 rows of 3 cells"),
    ("one species", "0\n", [], 2, r"kadris-batch: m\.csv:1:1: expected from 2 to \d+ species, found 1"),
    ("too many species", None, [], 2, r"kadris-batch: m\.csv:(\d+):1: expected from 2 to \d+ species, found (\d+)"),
    ("a duplicated name", '"","a","a"\n"a",0,1\n"b",0,0\n', [], 2,
     r'kadris-batch: m\.csv:1:8: expected a new species name in the header, found "a" a second time'),
    ("an empty name", '"","a","b"\n"a",0,1\n"",0,0\n', [], 2,
     r"kadris-batch: m\.csv:3:1: expected a species name in the first column, found an empty field"),
    ("an empty file", "", [], 2, r"kadris-batch: m\.csv:1:1: expected rows of 0/1 cells, found no text"),
    ("a file that is not there", GOOD, ["missing.csv"], 2, r"kadris-batch: missing\.csv: cannot be read: "),
    ("iterations that do not read", GOOD, ["--iterations", "1e3"], 2,
     r'kadris-batch: --iterations: expected a whole number from 1 to 2147483647, found "1e3"'),
    ("no iterations", GOOD, ["--iterations", "0"], 2, r"--iterations: expected a whole number from 1 to 2147483647"),
    ("too many iterations", GOOD, ["--iterations", "2147483648"], 2, r"--iterations: expected a whole number"),
    ("a classic seed out of range", GOOD, ["--generator", "classic", "--seed", "-2147483649"], 2,
     r"--seed: expected a whole number from -2147483648 to 2147483647, found"),
    ("a negative philox seed", GOOD, ["--seed", "-1"], 2,
     r'--seed: expected a whole number from 0 to 18446744073709551615 with --generator philox, found "-1"'),
    ("a philox seed beyond 64 bits", GOOD, ["--generator", "philox", "--seed", "18446744073709551616"], 2,
     r'--seed: expected a whole number from 0 to 18446744073709551615 with --generator philox, found'),
    ("an unknown generator", GOOD, ["--generator", "mt19937"], 2,
     r'kadris-batch: --generator: expected philox or classic, found "mt19937"'),
    ("an unknown null model", GOOD, ["--null", "pairs"], 2, r'kadris-batch: --null: expected cells or dyads, found "pairs"'),
    ("no threads", GOOD, ["--threads", "0"], 2, r"--threads: expected a whole number from 1 to"),
    ("too few paths listed", GOOD, ["--max-paths", "8177"], 2,
     r'--max-paths: expected 0 \(no listing\) or a whole number from 8178 to 9223372036854775807, found "8177"'),
    ("an unknown format", GOOD, ["--format", "xlsx"], 2, r'--format: expected text, csv or json, found "xlsx"'),
    ("an unknown table", GOOD, ["--format", "csv", "--table", "all"], 2,
     r'--table: expected summary, null, paths, groups, indices or scores, found "all"'),
    ("an unknown option", GOOD, ["--iteration", "5"], 2, r"kadris-batch: .*--iteration.*\(see --help\)"),
    ("no matrix", None, ["--iterations", "5"], 2, r"kadris-batch: MATRIX is required"),
    ("an output folder that is not there", GOOD, ["--output", "nowhere/r.txt"], 2,
     r"--output nowhere/r\.txt: the folder nowhere cannot be used"),
    ("a full disk", GOOD, ["--output", "/dev/full"], 1, r"kadris-batch: cannot write /dev/full: No space left on device"),
]

VELTOR_CASES = [
    ("one species", ["--species", "1", "--iterations", "5", "--theta", ".5"], 2,
     r'veltor-batch: --species: expected a whole number from 2 to \d+, found "1"'),
    ("too many species", ["--species", "MOST+1", "--iterations", "5", "--theta", ".5"], 2,
     r"veltor-batch: --species: expected a whole number from 2 to \d+"),
    ("a THETA that does not read", ["--species", "3", "--iterations", "5", "--theta", ".5x"], 2,
     r'veltor-batch: --theta: expected a decimal number from 0 to 1, found "\.5x"'),
    ("a THETA above 1", ["--species", "3", "--iterations", "5", "--theta", "1.0001"], 2,
     r"--theta: expected a decimal number from 0 to 1"),
    ("a negative THETA", ["--species", "3", "--iterations", "5", "--theta", "-0.1"], 2,
     r"--theta: expected a decimal number from 0 to 1"),
    ("no THETA", ["--species", "3", "--iterations", "5"], 2, r"veltor-batch: --theta is required"),
    ("no iterations", ["--species", "3", "--theta", ".5"], 2, r"veltor-batch: --iterations is required"),
    ("an unknown option", ["--species", "3", "--iterations", "5", "--theta", ".5", "--table", "null"], 2,
     r"veltor-batch: .*--table"),
    ("an unknown generator", ["--species", "3", "--iterations", "5", "--theta", ".5", "--generator", "Philox"], 2,
     r'veltor-batch: --generator: expected philox or classic, found "Philox"'),
    ("a negative philox seed", ["--species", "3", "--iterations", "5", "--theta", ".5", "--seed", "-5"], 2,
     r"veltor-batch: --seed: expected a whole number from 0 to 18446744073709551615 with --generator philox"),
    ("no null model to choose", ["--species", "3", "--iterations", "5", "--theta", ".5", "--null", "dyads"], 2,
     r"veltor-batch: .*--null"),
    ("a full disk", ["--species", "3", "--iterations", "5", "--theta", ".5", "--output", "/dev/full"], 1,
     r"veltor-batch: cannot write /dev/full: No space left on device"),
]


class Refusals(ScratchDirectories, unittest.TestCase):
    scratch_prefix = "e2e-refuse-"

    def check(self, argv, work, status, pattern, keep):
        """Runs with --output and --plot into `work`, where result.txt already
        holds 'kept'; afterwards only `keep` and that file may be there."""
        with open(os.path.join(work, "result.txt"), "w") as f:
            f.write("kept")
        outputs = [] if "--output" in argv else ["--output", "result.txt"]
        proc = subprocess.run(argv + outputs + ["--plot", "picture.svg"], cwd=work, stdin=subprocess.DEVNULL,
                              stdout=subprocess.PIPE, stderr=subprocess.PIPE, timeout=120)
        err = proc.stderr.decode()
        self.assertEqual(proc.returncode, status, err)
        self.assertEqual(proc.stdout, b"")
        self.assertEqual(err.count("\n"), 1, "not one line: %r" % err)
        self.assertTrue(err.startswith(os.path.basename(argv[0]) + ": "), err)
        self.assertRegex(err, pattern)
        self.assertEqual(sorted(os.listdir(work)), sorted(keep + ["result.txt"]))
        self.assertEqual(read_file(os.path.join(work, "result.txt")), b"kept")
        return err

    def test_kadris_batch(self):
        most = most_species()
        for what, text, extra, status, pattern in KADRIS_CASES:
            with self.subTest(what):
                work = self.fresh_dir()
                if text is None and what == "too many species":
                    text = square(most + 1)
                keep = []
                if text is not None:
                    with open(os.path.join(work, "m.csv"), "w") as f:
                        f.write(text)
                    keep = ["m.csv"]
                matrix = [] if any(a.endswith(".csv") for a in extra) or text is None else ["m.csv"]
                err = self.check([batch("kadris-batch")] + extra + matrix, work, status, pattern, keep)
                if what == "too many species":
                    line, found = re.search(pattern, err).groups()
                    self.assertEqual((int(line), int(found)), (most + 1, most + 1))

    def test_veltor_batch(self):
        most = most_species()
        for what, argv, status, pattern in VELTOR_CASES:
            with self.subTest(what):
                argv = [str(most + 1) if a == "MOST+1" else a for a in argv]
                self.check([batch("veltor-batch")] + argv, self.fresh_dir(), status, pattern, [])

    def test_a_good_run_replaces_the_file_whole(self):
        work = self.fresh_dir()
        with open(os.path.join(work, "m.csv"), "w") as f:
            f.write(GOOD)
        with open(os.path.join(work, "result.txt"), "w") as f:
            f.write("old")
        proc = subprocess.run([batch("kadris-batch"), "--iterations", "6", "--output", "result.txt", "--plot",
                               "picture.svg", "m.csv"], cwd=work, stderr=subprocess.PIPE, timeout=60)
        self.assertEqual((proc.returncode, proc.stderr), (0, b""))
        self.assertEqual(sorted(os.listdir(work)), ["m.csv", "picture.svg", "result.txt"])
        self.assertTrue(read_file(os.path.join(work, "result.txt")).endswith(b"\r\n\x1a"))


if __name__ == "__main__":
    BUILD = build_directory(sys.argv)
    unittest.main(argv=sys.argv[:1])
