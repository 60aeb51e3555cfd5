#!/usr/bin/env python3
"""Tables for a paper from the batch commands: the column FILE in every CSV
table (unless --no-file-column), one row per file (--table groups), JSON that
is the same on every machine, results in a folder named NAME.TABLE.csv,
NAME.json and NAME.svg, several THETA in one veltor call, the members named
by --unit, the exit status that tells some files skipped from none read, and
names beginning with = + - @ kept as they are.

Usage: batch_tables_test.py <build directory>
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
ITERATIONS = "200"
FILES = {
    "meadow.csv": "0 1 1 1\n0 0 1 1\n0 0 0 1\n1 0 0 0\n",
    "wins.csv": ",a,b,c\na,0,5,NA\nb,1,0,4\nc,NA,2,0\n",
    "fights.csv": "aggressor,target\nx,y\ny,z\nx,z\nx,y\n",
}
FORMS = {"meadow.csv": "matrix", "wins.csv": "counts", "fights.csv": "edges"}


def run(command, args, cwd):
    proc = subprocess.run([os.path.join(BUILD, "batch", command), "--iterations", ITERATIONS] + args,
                          stdout=subprocess.PIPE, stderr=subprocess.PIPE, cwd=cwd, timeout=300)
    return proc.returncode, proc.stdout, proc.stderr.decode()


def rows_of(data):
    return list(csv.DictReader(io.StringIO(data.decode())))


def header_of(data):
    return data.decode().split("\n", 1)[0].split(",")


class Tables(ScratchDirectories, unittest.TestCase):
    scratch_prefix = "e2e-tables-"

    def setUp(self):
        super().setUp()
        self.work = self.fresh_dir()
        for name, text in FILES.items():
            with open(os.path.join(self.work, name), "w") as f:
                f.write(text)

    def test_every_csv_table_begins_with_file_unless_asked_not_to(self):
        for table in ("summary", "null", "paths", "groups"):
            with self.subTest(table=table):
                status, out, err = run("kadris-batch", ["--format", "csv", "--table", table, "meadow.csv"], self.work)
                self.assertEqual((status, err), (0, ""))
                self.assertEqual(header_of(out)[0], "FILE")
                self.assertTrue(all(r["FILE"] == "meadow.csv" for r in rows_of(out)))
                status, bare, err = run("kadris-batch", ["--format", "csv", "--table", table, "--no-file-column",
                                                         "meadow.csv"], self.work)
                self.assertEqual((status, err), (0, ""))
                self.assertEqual(bare, b"".join(line.split(b",", 1)[1] + b"\n" for line in out.splitlines()))
        status, out, err = run("kadris-batch", ["--format", "csv", "--no-file-column", "--input", "auto",
                                                "meadow.csv", "wins.csv"], self.work)
        self.assertEqual((status, out), (2, b""))
        self.assertEqual(err, "kadris-batch: --no-file-column: expected one file; the rows of several need their "
                              "FILE\n")

    def test_one_row_per_file(self):
        names = sorted(FILES)
        status, out, err = run("kadris-batch", ["--format", "csv", "--table", "groups", "--input", "auto"] + names,
                               self.work)
        self.assertEqual(status, 0, err)
        self.assertEqual(header_of(out), ["FILE", "N", "FORM", "CONTESTS", "TIED_PAIRS", "UNKNOWN_PAIRS", "FILL",
                                          "MIN_P_VALUE", "MIN_P_VALUE_L", "P_GLOBAL", "ITERATIONS", "SEED",
                                          "GENERATOR", "NULL"])
        groups = rows_of(out)
        self.assertEqual([g["FILE"] for g in groups], names)
        status, out, err = run("kadris-batch", ["--format", "csv", "--input", "auto"] + names, self.work)
        self.assertEqual(status, 0, err)
        summary = rows_of(out)
        for group in groups:
            rows = [r for r in summary if r["FILE"] == group["FILE"]]
            smallest = min(rows, key=lambda r: (float(r["P_VALUE"]), int(r["L"])))
            self.assertEqual((group["MIN_P_VALUE"], group["MIN_P_VALUE_L"]), (smallest["P_VALUE"], smallest["L"]))
            for column in ("N", "FORM", "CONTESTS", "TIED_PAIRS", "UNKNOWN_PAIRS", "FILL", "ITERATIONS", "SEED"):
                self.assertEqual(group[column], rows[0][column], column)
            self.assertEqual(group["FORM"], FORMS[group["FILE"]])
        census = {g["FILE"]: (g["N"], g["CONTESTS"], g["TIED_PAIRS"], g["UNKNOWN_PAIRS"]) for g in groups}
        self.assertEqual(census, {"meadow.csv": ("4", "7", "1", "0"), "wins.csv": ("3", "12", "0", "1"),
                                  "fights.csv": ("3", "4", "0", "0")})

    def test_one_row_per_file_with_its_indices_when_asked_for(self):
        names = ["fights.csv", "wins.csv"]
        args = ["--format", "csv", "--input", "auto", "--index-iterations", "99"]
        status, out, err = run("kadris-batch", args + ["--table", "groups", "--indices"] + names, self.work)
        self.assertEqual(status, 0, err)
        self.assertEqual(header_of(out)[14:], ["DCI", "TTRI", "TTRI_P", "H_PRIME", "H_PRIME_P", "STEEPNESS",
                                               "STEEPNESS_P_RIGHT", "STEEPNESS_P_LEFT", "METHOD", "INDEX_SEED",
                                               "INDEX_ITERATIONS"])
        groups = rows_of(out)
        status, out, err = run("kadris-batch", args + ["--table", "indices"] + names, self.work)
        self.assertEqual(status, 0, err)
        for group, indices in zip(groups, rows_of(out)):
            self.assertEqual(group["FILE"], indices["FILE"])
            for column in ("DCI", "TTRI", "TTRI_P", "H_PRIME", "H_PRIME_P", "STEEPNESS", "STEEPNESS_P_RIGHT",
                           "STEEPNESS_P_LEFT", "METHOD"):
                self.assertEqual(group[column], indices[column], column)
            self.assertEqual((group["INDEX_SEED"], group["INDEX_ITERATIONS"]), (indices["SEED"], "99"))
            self.assertEqual(group["CONTESTS"], indices["CONTESTS"])

    def test_the_json_is_the_same_whatever_the_thread_count(self):
        outputs = set()
        for threads in ("1", "4"):
            status, out, err = run("kadris-batch", ["--format", "json", "--threads", threads, "meadow.csv"],
                                   self.work)
            self.assertEqual((status, err), (0, ""))
            self.assertNotIn("threads", json.loads(out)["input"])
            outputs.add(out)
            status, out, err = run("veltor-batch", ["--format", "json", "--threads", threads, "--species", "5",
                                                    "--theta", "0.5"], self.work)
            self.assertEqual((status, err), (0, ""))
            self.assertNotIn("threads", json.loads(out)["input"])
            outputs.add(out)
        self.assertEqual(len(outputs), 2)

    def test_results_in_a_folder_are_named_by_file_and_table(self):
        names = sorted(FILES)
        for form, table, ending in (("csv", "summary", ".summary.csv"), ("csv", "null", ".null.csv"),
                                    ("csv", "groups", ".groups.csv"), ("json", "summary", ".json"),
                                    ("text", "summary", ".txt")):
            with self.subTest(form=form, table=table):
                folder = self.fresh_dir()
                status, out, err = run("kadris-batch", ["--format", form, "--table", table, "--input", "auto",
                                                        "--output-dir", folder, "--plot", folder] + names, self.work)
                self.assertEqual((status, out), (0, b""), err)
                stems = [os.path.splitext(n)[0] for n in names]
                self.assertEqual(sorted(os.listdir(folder)), sorted([s + ending for s in stems] +
                                                                    [s + ".svg" for s in stems]))

    def test_several_theta_in_one_veltor_call(self):
        base = ["--species", "6", "--seed", "7"]
        status, out, err = run("veltor-batch", base + ["--format", "csv", "--theta", "0.1,0.25,0.5"], self.work)
        self.assertEqual((status, err), (0, ""))
        self.assertEqual(header_of(out), ["THETA", "L", "LOOPS", "COUNT", "MATRICES", "PROBABILITY", "N",
                                          "ITERATIONS", "SEED", "GENERATOR", "NULL"])
        together = rows_of(out)
        self.assertEqual(sorted(set(r["THETA"] for r in together)), ["0.1", "0.25", "0.5"])
        for theta in ("0.1", "0.25", "0.5"):
            status, single, _ = run("veltor-batch", base + ["--format", "csv", "--theta", theta], self.work)
            self.assertEqual(status, 0)
            self.assertEqual([r for r in together if r["THETA"] == theta], rows_of(single))
            self.assertTrue(all((r["N"], r["ITERATIONS"], r["SEED"]) == ("6", ITERATIONS, "7") for r in together))
        status, out, err = run("veltor-batch", base + ["--format", "json", "--theta", "0.1,0.5"], self.work)
        self.assertEqual((status, err), (0, ""))
        documents = json.loads(out)
        self.assertEqual([d["input"]["theta"] for d in documents], [0.10000000149011612, 0.5])
        for args, message in ((["--theta", "0.1,0.5"], "--theta: expected one THETA with --format text"),
                              (["--theta", "0.1,", "--format", "csv"], '--theta: expected a decimal number from 0 '
                                                                       'to 1, found ""'),
                              (["--theta", "0.1,0.5", "--format", "csv", "--plot", "p.svg"],
                               "--plot: expected one THETA")):
            status, out, err = run("veltor-batch", base + args, self.work)
            self.assertEqual((status, out), (2, b""))
            self.assertIn(message, err)

    def test_pictures_name_the_members_by_the_unit(self):
        for name, args, unit in (("fights.csv", ["--input", "edges"], "individuals"),
                                 ("wins.csv", ["--input", "counts"], "individuals"),
                                 ("meadow.csv", [], "species"),
                                 ("fights.csv", ["--input", "edges", "--unit", "species"], "species"),
                                 ("meadow.csv", ["--unit", "individuals"], "individuals")):
            with self.subTest(name=name, unit=unit):
                status, _, err = run("kadris-batch", args + ["--plot", "p.svg", "--output", "r.txt", name], self.work)
                self.assertEqual(status, 0, err)
                with open(os.path.join(self.work, "p.svg")) as f:
                    picture = f.read()
                self.assertIn("<title>kadris-batch: %s (%s), %d %s," % (name, FORMS[name], 3 if name != "meadow.csv"
                                                                          else 4, unit), picture)
        status, _, err = run("veltor-batch", ["--species", "5", "--theta", "0.5", "--plot", "v.svg", "--output",
                                              "v.txt", "--unit", "individuals"], self.work)
        self.assertEqual(status, 0, err)
        with open(os.path.join(self.work, "v.svg")) as f:
            self.assertIn("<title>veltor-batch: 5 individuals, THETA 0.5,", f.read())
        status, _, err = run("kadris-batch", ["--unit", "birds", "meadow.csv"], self.work)
        self.assertEqual((status, err), (2, 'kadris-batch: --unit: expected individuals or species, found "birds"\n'))

    def test_the_exit_status_tells_some_skipped_from_none_read(self):
        with open(os.path.join(self.work, "broken.csv"), "w") as f:
            f.write("0 1\n0\n")
        with open(os.path.join(self.work, "broken2.csv"), "w") as f:
            f.write("x\n")
        cases = ((["meadow.csv"], 0, b"FILE,"), (["meadow.csv", "broken.csv"], 2, b"FILE,"),
                 (["broken.csv", "broken2.csv"], 3, b""))
        for names, expected, start in cases:
            with self.subTest(names=names):
                status, out, err = run("kadris-batch", ["--keep-going", "--format", "csv"] + names, self.work)
                self.assertEqual(status, expected, err)
                self.assertTrue(out.startswith(start))
                if expected == 3:
                    self.assertTrue(err.endswith("kadris-batch: no matrix was read; nothing was written\n"), err)

    def test_names_that_begin_like_formulas_are_kept_as_they_are(self):
        # The default keeps names exact: a spreadsheet that opens the table
        # may take them as formulas, and the documentation says so.
        with open(os.path.join(self.work, "=cmd.csv"), "w") as f:
            f.write('"","=SUM(A1)","+1x","-x","@x"\n"=SUM(A1)",0,1,1,1\n"+1x",0,0,1,1\n"-x",0,0,0,1\n"@x",0,0,0,0\n')
        status, out, err = run("kadris-batch", ["--format", "csv", "--table", "paths", "=cmd.csv"], self.work)
        self.assertEqual((status, err), (0, ""))
        rows = rows_of(out)
        self.assertEqual(rows[0]["FILE"], "=cmd.csv")
        self.assertIn("=SUM(A1) > +1x > -x > @x", [r["SPECIES"] for r in rows])


if __name__ == "__main__":
    BUILD = build_directory(sys.argv)
    unittest.main(argv=sys.argv[:1])
