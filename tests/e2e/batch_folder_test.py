#!/usr/bin/env python3
"""A researcher's folder through one kadris-batch call: 0/1 matrices as R and
spreadsheets write them (commas, semicolons, species codes), a table of win
counts and a list of contests, and some files that do not read. With
--keep-going the broken ones are reported (file:line:column) and skipped, the
exit status is 2, and every row of the one CSV table, every document of the
JSON array and every file of --output-dir is the single run's, whatever the
thread count.

Usage: batch_folder_test.py <build directory>
"""
import csv
import io
import json
import os
import subprocess
import sys
import unittest

from e2e_support import ScratchDirectories, Terminal, build_directory, hierarchy, read_file, visible

BUILD = ""
ITERATIONS = "700"

# name: (text, the form its single run is given, or None when it does not read)
FOLDER = {
    "meadow.csv": ('"","Festuca rubra","Poa annua","Bellis perennis","Trifolium repens"\n'
                   '"Festuca rubra",0,1,1,1\n"Poa annua",0,0,1,1\n"Bellis perennis",0,0,0,1\n'
                   '"Trifolium repens",1,0,0,0\n', "matrix"),
    "europe.csv": (";Carex;Juncus;Luzula\r\nCarex;0;1;1\r\nJuncus;0;0;1\r\nLuzula;0;0;0\r\n", "matrix"),
    "codes.csv": ("code,101,102,103,104\n101,0,1,1,0\n102,0,0,1,1\n103,0,0,0,1\n104,1,0,0,0\n", "matrix"),
    "wins.csv": (",a,b,c,d,e\na,0,5,3,0,2\nb,1,0,4,4,0\nc,1,0,0,2,2\nd,0,1,1,0,3\ne,2,2,2,1,0\n", "counts"),
    "contests.csv": ("winner,loser,count\nPoa,Carex,3\nCarex,Poa,1\nPoa,Luzula,2\nCarex,Luzula\nLuzula,Juncus,4\n"
                     "Juncus,Poa\n", "edges"),
    "short-row.csv": ("0,1,1\n0,0\n0,0,0\n", None),
    "workbook.csv": ("PK\x03\x04\x14\x00\x06\x00", None),
    "open-quote.csv": ('"","a","b\n"a",0,1\n"b",0,0\n', None),
}
GOOD = [name for name, (_, form) in FOLDER.items() if form]
REFUSALS = {
    "short-row.csv": "short-row.csv:2:4: expected 3 cells as in line 1, found 2",
    "workbook.csv": "workbook.csv:1:1: expected a text file, found a spreadsheet workbook (a ZIP file such as "
                    ".xlsx or .ods): save it as CSV",
    "open-quote.csv": "open-quote.csv:1:8: expected a closing quote on the same line",
}

# What the reader says on standard error of a choice it made.
NOTES = {
    "contests.csv": 'contests.csv: line 1 read as a header (its count field "count" is not a count); --header no '
                    'reads it as a contest',
}


def kadris(args, cwd):
    proc = subprocess.run([os.path.join(BUILD, "batch", "kadris-batch"), "--iterations", ITERATIONS] + args,
                          stdout=subprocess.PIPE, stderr=subprocess.PIPE, cwd=cwd, timeout=600)
    return proc.returncode, proc.stdout, proc.stderr.decode()


def table(data):
    rows = list(csv.reader(io.StringIO(data.decode())))
    return rows[0], rows[1:]


class Folder(ScratchDirectories, unittest.TestCase):
    scratch_prefix = "e2e-folder-"

    def setUp(self):
        super().setUp()
        self.work = self.fresh_dir()
        for name, (text, _) in FOLDER.items():
            with open(os.path.join(self.work, name), "wb") as f:
                f.write(text.encode("latin-1"))
        self.files = sorted(FOLDER)

    def single(self, name, args):
        status, out, err = kadris(["--input", FOLDER[name][1]] + args + [name], self.work)
        self.assertEqual((status, err), (0, "kadris-batch: %s\n" % NOTES[name] if name in NOTES else ""), name)
        return out

    def test_one_table_whose_rows_are_the_single_runs(self):
        for extra in (["--table", "summary"], ["--table", "null"], ["--table", "paths"], ["--table", "groups"]):
            with self.subTest(table=extra[1]):
                for threads in ("1", "3"):
                    status, out, err = kadris(["--keep-going", "--input", "auto", "--format", "csv",
                                               "--threads", threads] + extra + self.files, self.work)
                    self.assertEqual(status, 2, err)
                    # One line for each file that does not read, in the order given.
                    self.assertEqual(err.splitlines(), ["kadris-batch: " + (REFUSALS[n] if n in REFUSALS
                                                                            else NOTES[n])
                                                        + (" for the quote opened here" if n == "open-quote.csv"
                                                           else "")
                                                        for n in self.files if n in REFUSALS or n in NOTES])
                    header, rows = table(out)
                    self.assertEqual(header[0], "FILE")
                    for name in GOOD:
                        # The single run's table has the column FILE too.
                        single_header, single_rows = table(self.single(name, ["--format", "csv"] + extra))
                        self.assertEqual(header, single_header)
                        self.assertEqual([r for r in rows if r[0] == name], single_rows, name)
                        if extra[1] == "groups":
                            self.assertEqual(len(single_rows), 1)
                    files_in_order = list(dict.fromkeys(r[0] for r in rows))
                    self.assertEqual(files_in_order, [n for n in self.files if n in GOOD])

    def test_the_summary_row_stands_alone(self):
        _, out, _ = kadris(["--keep-going", "--input", "auto", "--format", "csv", "--generator", "classic", "--seed",
                            "-9"] + self.files, self.work)
        header, rows = table(out)
        self.assertEqual(header, ["FILE", "L", "T", "THETA", "M", "MEAN", "EXACT_MEAN", "P_AT_LEAST_M",
                                  "N_AT_LEAST_M", "P_VALUE", "P_GLOBAL", "N", "FILL", "FORM", "CONTESTS",
                                  "TIED_PAIRS", "UNKNOWN_PAIRS", "ITERATIONS", "SEED", "GENERATOR", "NULL"])
        records = [dict(zip(header, row)) for row in rows]
        for record in records:
            self.assertEqual((record["ITERATIONS"], record["SEED"], record["GENERATOR"]), (ITERATIONS, "-9", "classic"))
            self.assertEqual(float(record["P_VALUE"]), (int(record["N_AT_LEAST_M"]) + 1) / (int(ITERATIONS) + 1))
            self.assertTrue(0 < float(record["P_VALUE"]) <= 1)
        self.assertEqual({r["FILE"]: r["N"] for r in records},
                         {"meadow.csv": "4", "europe.csv": "3", "codes.csv": "4", "wins.csv": "5",
                          "contests.csv": "4"})
        # The form each file was read as, and its contests, tied pairs and
        # pairs never seen together.
        self.assertEqual({r["FILE"]: (r["FORM"], r["CONTESTS"], r["TIED_PAIRS"], r["UNKNOWN_PAIRS"]) for r in records},
                         {"meadow.csv": ("matrix", "7", "1", "0"), "europe.csv": ("matrix", "3", "0", "0"),
                          "codes.csv": ("matrix", "6", "0", "0"), "wins.csv": ("counts", "36", "2", "1"),
                          "contests.csv": ("edges", "12", "0", "1")})
        # The null model follows what each file was read as: counts and
        # contests keep their pairs.
        self.assertEqual({r["FILE"]: r["NULL"] for r in records},
                         {"meadow.csv": "cells", "europe.csv": "cells", "codes.csv": "cells", "wins.csv": "dyads",
                          "contests.csv": "dyads"})
        # Or the one given for all.
        _, out, _ = kadris(["--keep-going", "--input", "auto", "--format", "csv", "--null", "cells"] + self.files,
                           self.work)
        header, rows = table(out)
        self.assertEqual({r[header.index("NULL")] for r in rows}, {"cells"})

    def test_a_json_array_of_the_single_documents(self):
        status, out, err = kadris(["--keep-going", "--input", "auto", "--format", "json"] + self.files, self.work)
        self.assertEqual(status, 2, err)
        documents = json.loads(out)
        self.assertEqual([d["input"]["source"] for d in documents], [n for n in self.files if n in GOOD])
        for document in documents:
            name = document["input"]["source"]
            self.assertEqual(document, json.loads(self.single(name, ["--format", "json"])), name)
            self.assertEqual(document["input"]["form"], FOLDER[name][1])
            self.assertEqual(document["input"]["rule"], None if FOLDER[name][1] == "matrix" else "majority")
            self.assertTrue(all(isinstance(row["T"], int) for row in document["summary"]))
        codes = next(d for d in documents if d["input"]["source"] == "codes.csv")
        self.assertEqual(codes["input"]["names"], ["101", "102", "103", "104"])
        contests = next(d for d in documents if d["input"]["source"] == "contests.csv")
        self.assertEqual(contests["input"]["names"], ["Poa", "Carex", "Luzula", "Juncus"])
        # Poa and Carex: 3 to 1; Carex and Luzula: 1 to 0; Juncus beat Poa once.
        self.assertEqual(contests["input"]["matrix"], [[0, 1, 1, 0], [0, 0, 1, 0], [0, 0, 0, 1], [1, 0, 0, 0]])

    def test_one_output_per_matrix_in_a_folder(self):
        for form, extension in (("text", ".txt"), ("csv", ".summary.csv"), ("json", ".json")):
            with self.subTest(form=form):
                out_dir = self.fresh_dir()
                status, out, err = kadris(["--keep-going", "--input", "auto", "--format", form, "--output-dir",
                                           out_dir, "--plot", out_dir, "--title", "Sites"] + self.files, self.work)
                self.assertEqual((status, out), (2, b""), err)
                self.assertEqual(err.count("kadris-batch: "), len(REFUSALS) + len(NOTES), err)
                expected = sorted([os.path.splitext(n)[0] + extension for n in GOOD] +
                                  [os.path.splitext(n)[0] + ".svg" for n in GOOD])
                self.assertEqual(sorted(os.listdir(out_dir)), expected)
                for name in GOOD:
                    stem = os.path.splitext(name)[0]
                    picture = os.path.join(self.fresh_dir(), "p.svg")
                    single = self.single(name, ["--format", form, "--plot", picture, "--title", "Sites"])
                    self.assertEqual(read_file(os.path.join(out_dir, stem + extension)), single, name)
                    self.assertEqual(read_file(os.path.join(out_dir, stem + ".svg")), read_file(picture), name)

    def test_pictures_in_a_folder_beside_one_table(self):
        pictures = self.fresh_dir()
        good = [n for n in self.files if n in GOOD]
        status, out, err = kadris(["--format", "csv", "--input", "auto", "--plot", pictures, "--max-length", "2"]
                                  + good, self.work)
        self.assertEqual((status, err), (0, "".join("kadris-batch: %s\n" % NOTES[n] for n in good if n in NOTES)))
        self.assertEqual(table(out)[0][0], "FILE")
        self.assertEqual(sorted(os.listdir(pictures)), sorted(os.path.splitext(n)[0] + ".svg" for n in good))
        for name in good:
            single = os.path.join(self.fresh_dir(), "p.svg")
            self.single(name, ["--format", "csv", "--plot", single, "--max-length", "2"])
            self.assertEqual(read_file(os.path.join(pictures, os.path.splitext(name)[0] + ".svg")), read_file(single))

    def test_without_keep_going_a_bad_file_stops_the_call_before_anything_is_written(self):
        out_dir = self.fresh_dir()
        status, out, err = kadris(["--input", "auto", "--format", "csv", "--output-dir", out_dir] + self.files,
                                  self.work)
        self.assertEqual((status, out, os.listdir(out_dir)), (2, b"", []))
        self.assertEqual(err, "kadris-batch: %s\nkadris-batch: %s for the quote opened here\n"
                         % (NOTES["contests.csv"], REFUSALS["open-quote.csv"]))

    def test_refusals_of_the_call(self):
        other = os.path.join(self.work, "other")
        os.mkdir(other)
        with open(os.path.join(other, "meadow.csv"), "w") as f:
            f.write(FOLDER["meadow.csv"][0])
        cases = [
            (["--format", "text", "meadow.csv", "codes.csv"],
             "kadris-batch: --format text: expected --output-dir with several matrices"),
            (["--output-dir", "out", "meadow.csv"], "kadris-batch: --output-dir out: expected an existing folder"),
            (["--output-dir", ".", "--output", "x.csv", "meadow.csv"],
             "kadris-batch: --output-dir: expected either --output or --output-dir, not both"),
            (["--output-dir", other, "--format", "csv", "meadow.csv", "other/meadow.csv"],
             "kadris-batch: --output-dir %s: meadow.csv and other/meadow.csv would both be written to "
             "%s/meadow.summary.csv" % (other, other)),
            (["--output-dir", ".", "--format", "json", "meadow.json"], "kadris-batch: --output-dir meadow.json: "
             "expected a file other than the matrix file meadow.json"),
            (["--format", "csv", "--plot", "nowhere", "meadow.csv", "codes.csv"],
             "kadris-batch: --plot nowhere: expected an existing folder"),
            (["--input", "xlsx", "meadow.csv"], 'kadris-batch: --input: expected matrix, counts, edges or auto, '
             'found "xlsx"'),
            (["--rule", "most", "meadow.csv"], 'kadris-batch: --rule: expected majority or any, found "most"'),
            (["--max-length", "0", "--plot", "p.svg", "meadow.csv"],
             'kadris-batch: --max-length: expected a whole number from 1 to 255, found "0"'),
        ]
        with open(os.path.join(self.work, "meadow.json"), "w") as f:
            f.write(FOLDER["meadow.csv"][0])
        for args, message in cases:
            with self.subTest(args=args):
                before = sorted(os.listdir(self.work))
                status, out, err = kadris(args, self.work)
                self.assertEqual((status, out), (2, b""), err)
                self.assertTrue(err.startswith(message), err)
                self.assertEqual(err.count("\n"), 1, err)
                self.assertEqual(sorted(os.listdir(self.work)), before)

    def test_counts_and_contests_by_each_rule(self):
        # Cell (I, J) of wins.csv: I won 1 of 2 against J: the majority rule
        # gives neither, the any rule both.
        with open(os.path.join(self.work, "tie.csv"), "w") as f:
            f.write("0 1\n1 0\n")
        with open(os.path.join(self.work, "tie-edges.csv"), "w") as f:
            f.write("x;y\ny;x\n")
        for rule, matrix in (("majority", [[0, 0], [0, 0]]), ("any", [[0, 1], [1, 0]])):
            for name, form in (("tie.csv", "counts"), ("tie-edges.csv", "edges")):
                with self.subTest(rule=rule, form=form):
                    status, out, err = kadris(["--input", form, "--rule", rule, "--format", "json", name], self.work)
                    self.assertEqual(status, 0, err)
                    document = json.loads(out)
                    self.assertEqual((document["input"]["matrix"], document["input"]["rule"]), (matrix, rule))

    def test_standard_input_among_the_files(self):
        proc = subprocess.run([os.path.join(BUILD, "batch", "kadris-batch"), "--iterations", ITERATIONS, "--format",
                               "csv", "meadow.csv", "-"], input=FOLDER["codes.csv"][0].encode(),
                              stdout=subprocess.PIPE, stderr=subprocess.PIPE, cwd=self.work, timeout=600)
        self.assertEqual((proc.returncode, proc.stderr), (0, b""))
        _, rows = table(proc.stdout)
        self.assertEqual(sorted(set(r[0] for r in rows)), ["-", "meadow.csv"])
        _, single = table(self.single("codes.csv", ["--format", "csv"]))
        self.assertEqual([r for r in rows if r[0] == "-"], [["-"] + r[1:] for r in single])

    def test_the_folder_session_of_the_batch_guide(self):
        """The batch guide's session on examples/sites, run from the top of a
        copy of the tree, shows what the guide shows."""
        top = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..")
        with open(os.path.join(top, "docs", "batch.md")) as f:
            readme = f.read()
        session = readme[readme.index("$ kadris-batch --iterations 10000 --input auto --keep-going"):]
        session = session[:session.index("```")].splitlines()
        shown_errors = session[2:session.index("$ echo $?")]
        shown_head = session[session.index("$ head -3 sites.csv") + 1:session.index("$ head -3 sites.csv") + 4]
        work = self.fresh_dir()
        os.makedirs(os.path.join(work, "examples", "sites"))
        names = sorted(os.listdir(os.path.join(top, "examples", "sites")))
        for name in names:
            with open(os.path.join(top, "examples", "sites", name), "rb") as f:
                data = f.read()
            with open(os.path.join(work, "examples", "sites", name), "wb") as f:
                f.write(data)
        proc = subprocess.run([os.path.join(BUILD, "batch", "kadris-batch"), "--iterations", "10000", "--input", "auto",
                               "--keep-going", "--format", "csv"] + ["examples/sites/" + n for n in names],
                              stdout=subprocess.PIPE, stderr=subprocess.PIPE, cwd=work, timeout=600)
        self.assertEqual(proc.returncode, 2)
        self.assertEqual(proc.stderr.decode().splitlines(), shown_errors)
        self.assertEqual(proc.stdout.decode().splitlines()[:3], shown_head)

    def test_help_fits_80_columns(self):
        for command in ("kadris-batch", "veltor-batch"):
            proc = subprocess.run([os.path.join(BUILD, "batch", command), "--help"], stdout=subprocess.PIPE,
                                  timeout=60)
            self.assertEqual(proc.returncode, 0)
            lines = proc.stdout.decode().splitlines()
            self.assertGreater(len(lines), 10)
            self.assertEqual([l for l in lines if len(l) > 80], [], command)
            for option in ("--title", "--max-length") + (("--input", "--rule", "--output-dir", "--keep-going")
                                                          if command == "kadris-batch" else ()):
                self.assertTrue(any(l.startswith("  " + option + " ") for l in lines), option)

    def test_the_progress_line_names_the_file_and_its_place(self):
        with open(os.path.join(self.work, "h.txt"), "wb") as f:
            f.write(b"\n".join(hierarchy(13)) + b"\n")
        terminal = Terminal([os.path.join(BUILD, "batch", "kadris-batch"), "--iterations", "2147483647", "--format",
                             "csv", "--output", "out.csv", "h.txt", "meadow.csv"], cwd=self.work)
        terminal.wait_for(rb"\rkadris-batch: 1/2 h\.txt: \d+% of 2147483647 iterations, about [0-9a-z ]+ left",
                          quiet=False, timeout=30)
        terminal.type(b"\x03")  # Ctrl-C
        code, screen = terminal.finish()
        self.assertNotEqual(code, 0, visible(screen))
        self.assertNotIn(b"2/2", screen)
        self.assertFalse(os.path.exists(os.path.join(self.work, "out.csv")))


if __name__ == "__main__":
    BUILD = build_directory(sys.argv)
    unittest.main(argv=sys.argv[:1])
