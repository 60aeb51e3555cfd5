#!/usr/bin/env python3
"""Field data as researchers write it, through kadris-batch: contest lists of
more than 64 individuals, headers of any words, extra columns chosen by
name, NA where R writes it, the hint of the --input that reads a file, and
the form read, said in every table and document.

Usage: batch_readers_test.py <build directory>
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


def kadris(args, cwd, stdin=None):
    proc = subprocess.run([os.path.join(BUILD, "batch", "kadris-batch"), "--iterations", "50"] + args,
                          input=stdin, stdout=subprocess.PIPE, stderr=subprocess.PIPE, cwd=cwd, timeout=300)
    return proc.returncode, proc.stdout, proc.stderr.decode()


def summary(data):
    rows = list(csv.DictReader(io.StringIO(data.decode())))
    return rows[0]


class Readers(ScratchDirectories, unittest.TestCase):
    scratch_prefix = "e2e-readers-"

    def write(self, work, name, text):
        with open(os.path.join(work, name), "w") as f:
            f.write(text)

    def test_pairs_beyond_64_individuals_are_kept_apart(self):
        # Individual 1 over 65 and 2 over 1: the same total under a key of
        # winner * 64 + loser, which made the list a false overflow.
        work = self.fresh_dir()
        lines = ["i%d,i%d" % (k, k + 1) for k in range(1, 66)]
        lines += ["i1,i65,9223372036854775807", "i2,i1,1"]
        self.write(work, "big.csv", "\n".join(lines) + "\n")
        status, out, err = kadris(["--input", "edges", "--format", "json", "big.csv"], work)
        self.assertEqual(status, 0, err)
        document = json.loads(out)
        names = document["input"]["names"]
        matrix = document["input"]["matrix"]
        self.assertEqual(len(names), 66)
        one, two, sixty_five = names.index("i1"), names.index("i2"), names.index("i65")
        self.assertEqual((matrix[one][sixty_five], matrix[sixty_five][one]), (1, 0))
        # i1 over i2 once, i2 over i1 once: a tie under the majority rule.
        self.assertEqual((matrix[one][two], matrix[two][one]), (0, 0))
        self.assertEqual(document["input"]["contests"], 64 + 9223372036854775807 + 1 + 1)

    def test_headers_of_any_words_are_not_read_as_individuals(self):
        work = self.fresh_dir()
        body = "a,b\nb,c\nc,d\na,c\n"
        for header in ("ID1,ID2", "aggressor,target", "winner_id,loser_id", "focal,partner", "win,lose"):
            with self.subTest(header=header):
                self.write(work, "c.csv", header + "\n" + body)
                status, out, err = kadris(["--input", "edges", "--format", "csv", "c.csv"], work)
                self.assertEqual(status, 0, err)
                first, second = header.split(",")
                self.assertEqual(err, 'kadris-batch: c.csv: line 1 read as a header (neither "%s" nor "%s" occurs as '
                                      'an individual on another line); --header no reads it as a contest\n'
                                 % (first, second))
                row = summary(out)
                self.assertEqual((row["N"], row["CONTESTS"]), ("4", "4"))
                # --header no takes the line at its word.
                status, out, err = kadris(["--input", "edges", "--header", "no", "--format", "csv", "c.csv"], work)
                self.assertEqual((status, err), (0, ""))
                self.assertEqual((summary(out)["N"], summary(out)["CONTESTS"]), ("6", "5"))
        # A first line whose names recur is a contest, and said so.
        self.write(work, "c.csv", "a,d\n" + body)
        status, out, err = kadris(["--input", "edges", "--format", "csv", "c.csv"], work)
        self.assertEqual(status, 0, err)
        self.assertEqual(err, 'kadris-batch: c.csv: line 1 read as a contest ("a" occurs as an individual on another '
                              'line); --header yes reads it as a header\n')
        self.assertEqual(summary(out)["CONTESTS"], "5")

    def test_extra_columns_are_left_aside_when_the_columns_are_chosen(self):
        work = self.fresh_dir()
        self.write(work, "log.csv", "date,context,winner,loser,bouts\n2024-05-01,food,a,b,2\n2024-05-02,mate,b,c,1\n"
                                    "2024-05-02,food,c,a,NA\n2024-05-03,food,a,c,3\n")
        status, _, err = kadris(["--input", "edges", "log.csv"], work)
        self.assertEqual(status, 2)
        self.assertIn("found 5 fields (--winner, --loser and --count choose the columns of longer lines)", err)
        for columns in (["--winner", "winner", "--loser", "loser", "--count", "bouts"],
                        ["--winner", "3", "--loser", "4", "--count", "5"]):
            with self.subTest(columns=columns):
                status, out, err = kadris(["--input", "edges", "--format", "json"] + columns + ["log.csv"], work)
                self.assertEqual(status, 0, err)
                document = json.loads(out)
                self.assertEqual(document["input"]["names"], ["a", "b", "c"])
                self.assertEqual(document["input"]["matrix"], [[0, 1, 1], [0, 0, 1], [0, 0, 0]])
                self.assertEqual(document["input"]["contests"], 6)
        # Without --count, one contest a line.
        status, out, err = kadris(["--input", "edges", "--format", "json", "--winner", "winner", "--loser", "loser",
                                   "log.csv"], work)
        self.assertEqual(status, 0, err)
        self.assertEqual(json.loads(out)["input"]["contests"], 4)

    def test_na_on_the_diagonal_and_for_pairs_never_seen(self):
        # As R's write.csv writes a matrix with NA on its diagonal.
        work = self.fresh_dir()
        self.write(work, "na.csv", '"","a","b","c"\n"a",NA,3,NA\n"b",1,NA,2\n"c",NA,0,NA\n')
        status, out, err = kadris(["--input", "counts", "--format", "csv", "na.csv"], work)
        self.assertEqual((status, err), (0, ""))
        row = summary(out)
        self.assertEqual((row["FORM"], row["N"], row["CONTESTS"], row["TIED_PAIRS"], row["UNKNOWN_PAIRS"]),
                         ("counts", "3", "6", "0", "1"))
        self.write(work, "na01.csv", "NA 1 0\n0 NA 1\n0 0 NA\n")
        status, out, err = kadris(["--format", "csv", "na01.csv"], work)
        self.assertEqual((status, err), (0, ""))
        self.assertEqual(summary(out)["UNKNOWN_PAIRS"], "1")
        # An NA facing a count: the pair was seen after all.
        self.write(work, "bad.csv", "0 NA\n4 0\n")
        status, _, err = kadris(["--input", "counts", "bad.csv"], work)
        self.assertEqual(status, 2)
        self.assertEqual(err, 'kadris-batch: bad.csv:1:3: expected NA or 0 facing this NA (row 1, column 2) as in a '
                              'pair never seen, found "4" at line 2, column 1\n')

    def test_a_file_read_as_the_wrong_form_ends_with_the_option_that_reads_it(self):
        work = self.fresh_dir()
        self.write(work, "counts.csv", "0 3 1\n1 0 2\n0 0 0\n")
        self.write(work, "contests.csv", "Poa,Carex\nCarex,Bellis\nPoa,Bellis\nBellis,Festuca\n")
        for name, message in (
                ("counts.csv", 'counts.csv:1:3: expected a cell 0 or 1, found "3" (row 1, column 2); it reads as win '
                               'counts with --input counts'),
                ("contests.csv", 'contests.csv:2:7: expected a cell 0 or 1, found "Bellis" (row "Carex", column '
                                 '"Carex") (line 1 was read as a header of species names); it reads as a contest '
                                 'list with --input edges')):
            with self.subTest(name=name):
                status, out, err = kadris([name], work)
                self.assertEqual((status, out), (2, b""))
                self.assertEqual(err, "kadris-batch: %s\n" % message)

    def test_a_rule_for_a_matrix_is_refused(self):
        work = self.fresh_dir()
        self.write(work, "m.csv", "0 1\n0 0\n")
        status, out, err = kadris(["--rule", "any", "m.csv"], work)
        self.assertEqual((status, out), (2, b""))
        self.assertEqual(err, "kadris-batch: --rule: a 0/1 matrix is read as it is; --rule applies to --input counts, "
                              "edges or auto\n")
        status, _, err = kadris(["--winner", "1", "m.csv"], work)
        self.assertEqual(status, 2)
        self.assertIn("apply to --input edges or auto, not --input matrix", err)

    def test_every_output_says_which_form_was_read(self):
        # A 0/1 table of counts: auto takes it as a matrix, and says so.
        work = self.fresh_dir()
        self.write(work, "w.csv", "0 1 1\n0 0 1\n1 0 0\n")
        for form, expected in (("auto", "matrix"), ("counts", "counts"), ("matrix", "matrix")):
            with self.subTest(form=form):
                status, out, err = kadris(["--input", form, "--format", "csv", "w.csv"], work)
                self.assertEqual((status, err), (0, ""))
                self.assertEqual(summary(out)["FORM"], expected)
                status, out, err = kadris(["--input", form, "--format", "json", "w.csv"], work)
                self.assertEqual(json.loads(out)["input"]["form"], expected)
                status, out, err = kadris(["--input", form, "--format", "csv", "--plot", "w.svg", "w.csv"], work)
                with open(os.path.join(work, "w.svg")) as f:
                    picture = f.read()
                unit = "species" if expected == "matrix" else "individuals"
                self.assertIn("<title>kadris-batch: w.csv (%s), 3 %s," % (expected, unit), picture)


if __name__ == "__main__":
    BUILD = build_directory(sys.argv)
    unittest.main(argv=sys.argv[:1])
