#!/usr/bin/env python3
"""kadris-batch and veltor-batch against the dialogues they stand for.

For a table of matrices (and of species counts, iteration counts and THETAs)
the dialogue is fed its answers on standard input and the batch command is
run on the same data: --format text must write the dialogue's result file
byte for byte, to a file and to standard output, with any thread count. The
CSV tables and the JSON document of the same run must then hold the numbers
the text prints, the JSON the very values of the CSV.

Usage: batch_dialogue_test.py <build directory>
"""
import itertools
import json
import re
import math
import os
import random
import subprocess
import sys
import unittest

from e2e_support import ScratchDirectories, build_directory, program, read_file

BUILD = ""


def batch(name):
    return os.path.join(BUILD, "batch", name)


def strict_hierarchy(n):
    return [[1 if j > i else 0 for j in range(n)] for i in range(n)]


def scattered(n, seed, fill):
    """A reproducible matrix with cells in both directions and a one on the
    diagonal, which both programs keep as given."""
    rng = random.Random(seed)
    rows = [[1 if i != j and rng.random() < fill else 0 for j in range(n)] for i in range(n)]
    rows[0][0] = 1
    return rows


MEADOW = ["Festuca rubra", "Poa pratensis", "Trifolium, repens", "Plantago \"lanceolata\"", "Achillea",
          "Leucanthemum"]

# (what, rows, species names or None, iterations)
KADRIS_CASES = [
    ("two species, the README's run", [[0, 1], [0, 0]], None, 6),
    ("three species in a hierarchy", strict_hierarchy(3), None, 2500),
    ("named species as R writes them", scattered(6, 7, 0.5), MEADOW, 1500),
    ("every cell one, both ways", [[0 if i == j else 1 for j in range(4)] for i in range(4)], None, 1000),
    ("thirteen species in a hierarchy", strict_hierarchy(13), None, 1200),
    ("thirteen species scattered", scattered(13, 3, 0.35), None, 3001),
]

# (species, iterations, THETA as typed)
VELTOR_CASES = [(2, 1, ".5"), (3, 4, ".5"), (5, 3000, ".333"), (6, 1501, "0.25"), (13, 2000, ".7")]


def matrix_file(rows, names):
    """The matrix as R's write.csv writes it with dimnames, else as plain
    blank-separated rows."""
    if names is None:
        return "".join(" ".join(str(c) for c in row) + "\n" for row in rows).encode()

    def quoted(name):
        return '"' + name.replace('"', '""') + '"'
    lines = [",".join(['""'] + [quoted(n) for n in names])]
    lines += [",".join([quoted(names[i])] + [str(c) for c in row]) for i, row in enumerate(rows)]
    return ("\n".join(lines) + "\n").encode()


def run(argv, cwd, stdin=b""):
    proc = subprocess.run(argv, input=stdin, stdout=subprocess.PIPE, stderr=subprocess.PIPE, cwd=cwd, timeout=600)
    return proc.returncode, proc.stdout, proc.stderr


# ------------------------------------------------------------ reading the text

def fixed_form_number(text):
    """A fixed-form number of the result file, without a leading zero:
    '.500000', '3.', '-.00000000000000022'."""
    return float(text)


SAMPLING_HEADER = re.compile(rb"^Random matrices: generator (philox|classic), null model (cells|dyads), seed (-?\d+)"
                             rb"(; P_GLOBAL ([0-9.e+-]+))?\r\n\r\n")


def without_sampling_header(text):
    """The result file after the line that names another generator or null model than the dialogue's."""
    found = SAMPLING_HEADER.match(text)
    return text[found.end():] if found else text


def kadris_text_tables(text):
    """The paths (species numbers), THETA rows and final rows of a kadris result file."""
    lines = without_sampling_header(text).decode("ascii").split("\r\n")
    dots = lines.index("......................................")
    paths = [[int(s) for s in line.split()] for line in lines[2:dots - 1]]
    theta_start = lines.index(" L                     THETA") + 1
    thetas = {}
    for line in lines[theta_start:]:
        if line.startswith(" ---"):
            break
        length, value = line.split()
        thetas[int(length)] = fixed_form_number(value)
    final_start = lines.index(" L       T            MEAN     M      P(=>M)") + 1
    finals = []
    for line in lines[final_start:]:
        if line in ("", "\x1a"):
            continue
        length, total, mean, observed, at_least = line.split()
        finals.append((int(length), fixed_form_number(total), fixed_form_number(mean), int(observed),
                       fixed_form_number(at_least)))
    return paths, thetas, finals


def veltor_text_rows(text):
    """(L, LOOPS, PROBABILITY) of every row of a veltor result file."""
    rows = []
    length = None
    for line in text.decode("ascii").split("\r\n"):
        if line.startswith(" LOOP LENGTH:"):
            length = int(line.split(":")[1])
        elif line.strip() and line.strip() != "NUMBER IN MATRIX   PROBABILITY" and line != "\x1a":
            loops, probability = line.split()
            rows.append((length, int(loops), fixed_form_number(probability)))
    return rows


def csv_rows(data):
    lines = data.decode("utf-8").split("\n")
    assert lines[-1] == "", "the CSV does not end with a line end"
    import csv
    reader = csv.reader(lines[:-1])
    header = next(reader)
    return header, [dict(zip(header, row)) for row in reader]


def near(a, b, decimals):
    """Whether b is a printed with `decimals` decimals (half a unit of the
    last place, and a little for the printing's own rounding)."""
    return abs(a - b) <= 0.5 * 10.0 ** -decimals * (1 + 1e-9) + 4 * sys.float_info.epsilon * abs(a)


def near_significant(a, b, digits):
    """Whether b is a printed with `digits` significant digits."""
    if a == 0:
        return b == 0
    unit = 10.0 ** (math.floor(math.log10(abs(a))) - digits + 1)
    return abs(a - b) <= 0.5 * unit * (1 + 1e-9)


def as_float32(x):
    import struct
    return struct.unpack("<f", struct.pack("<f", x))[0]


def diagonal_warning(rows, source="m.csv"):
    """The line the batch command writes for ones on the diagonal, which count in the fill."""
    ones = sum(1 for i, row in enumerate(rows) if row[i])
    if ones == 0:
        return b""
    counted = "the 1 on the diagonal counts" if ones == 1 else "the %d ones on the diagonal count" % ones
    return ("kadris-batch: warning: %s: %s in the fill fraction, as the dialogue counts %s\n"
            % (source, counted, "it" if ones == 1 else "them")).encode()


class KadrisBatch(ScratchDirectories, unittest.TestCase):
    scratch_prefix = "e2e-batch-"

    def dialogue_result(self, rows, iterations):
        work = self.fresh_dir()
        answers = "out.txt\n%d\n%s\n%d\n" % (len(rows), "\n".join(" ".join(str(c) for c in r) for r in rows),
                                            iterations)
        status, _, _ = run([program(BUILD, "kadris")], work, answers.encode())
        self.assertEqual(status, 0, "the dialogue failed")
        return read_file(os.path.join(work, "out.txt"))

    def test_text_is_the_dialogues_result_file(self):
        for what, rows, names, iterations in KADRIS_CASES:
            with self.subTest(what):
                expected = self.dialogue_result(rows, iterations)
                work = self.fresh_dir()
                with open(os.path.join(work, "m.csv"), "wb") as f:
                    f.write(matrix_file(rows, names))
                base = [batch("kadris-batch"), "--iterations", str(iterations), "--generator", "classic"]
                status, out, err = run(base + ["--output", "result.txt", "m.csv"], work)
                self.assertEqual((status, out, err), (0, b"", diagonal_warning(rows)))
                self.assertEqual(read_file(os.path.join(work, "result.txt")), expected)
                self.assertEqual(sorted(os.listdir(work)), ["m.csv", "result.txt"])
                # Standard output, the matrix from standard input, one thread.
                status, out, _ = run(base + ["--threads", "1", "-"], work, matrix_file(rows, names))
                self.assertEqual((status, out), (0, expected))
                # The default generator names itself in a first line; the
                # paths found, listed first, are the dialogue's.
                status, out, _ = run(base[:3] + ["m.csv"], work)
                self.assertEqual(status, 0)
                header = SAMPLING_HEADER.match(out)
                self.assertTrue(header, out[:80])
                self.assertEqual(header.group(1, 2, 3), (b"philox", b"cells", b"1"))
                dots = b"......................................"
                self.assertEqual(out[header.end():].split(dots)[0], expected.split(dots)[0])

    def test_csv_and_json_hold_the_numbers_of_the_text(self):
        for (what, rows, names, iterations), generator in itertools.product(KADRIS_CASES, ("classic", "philox")):
            with self.subTest(what, generator=generator):
                work = self.fresh_dir()
                with open(os.path.join(work, "m.csv"), "wb") as f:
                    f.write(matrix_file(rows, names))
                base = [batch("kadris-batch"), "--iterations", str(iterations), "--generator", generator, "m.csv"]
                outputs = {}
                for form in (["--format", "text"], ["--format", "json"], ["--format", "csv"],
                             ["--format", "csv", "--table", "null"], ["--format", "csv", "--table", "paths"]):
                    status, out, err = run(base + form, work)
                    self.assertEqual((status, err), (0, diagonal_warning(rows)), form)
                    outputs[" ".join(form)] = out
                self.check_agreement(rows, names or [str(i + 1) for i in range(len(rows))], iterations, outputs,
                                     generator)

    def check_agreement(self, rows, names, iterations, outputs, generator):
        seed = -1 if generator == "classic" else 1
        paths, thetas, finals = kadris_text_tables(outputs["--format text"])
        n = len(rows)
        header, summary = csv_rows(outputs["--format csv"])
        self.assertEqual(header, ["FILE", "L", "T", "THETA", "M", "MEAN", "EXACT_MEAN", "P_AT_LEAST_M",
                                  "N_AT_LEAST_M", "P_VALUE", "P_GLOBAL", "N", "FILL", "FORM", "CONTESTS",
                                  "TIED_PAIRS", "UNKNOWN_PAIRS", "ITERATIONS", "SEED", "GENERATOR", "NULL"])
        p_global = {row["P_GLOBAL"] for row in summary}
        self.assertEqual(len(p_global), 1, "one P_GLOBAL per matrix")
        smallest = min(float(row["P_VALUE"]) for row in summary)
        self.assertTrue(1 / (iterations + 1) <= float(p_global.pop()) <= 1)
        for row in summary:
            self.assertEqual(float(row["EXACT_MEAN"]), float(row["T"]) * float(row["THETA"]), "T x THETA for cells")
            self.assertEqual((row["SEED"], row["GENERATOR"], row["NULL"]), (str(seed), generator, "cells"))
        header = SAMPLING_HEADER.match(outputs["--format text"])
        if generator == "classic":
            self.assertIsNone(header, "the dialogue's own run has no header")
        else:
            self.assertEqual(float(header.group(5)), float(summary[0]["P_GLOBAL"]))
        self.assertEqual(len(summary), n - 1)
        # A 0/1 matrix read as counts: each 1 a contest, a pair with 1 both ways a tie.
        ones = sum(rows[i][j] for i in range(n) for j in range(n) if i != j)
        tied = sum(1 for i in range(n) for j in range(i + 1, n) if rows[i][j] == rows[j][i] == 1)
        unknown = sum(1 for i in range(n) for j in range(i + 1, n) if rows[i][j] == rows[j][i] == 0)
        for row in summary:
            self.assertEqual((row["FILE"], row["FORM"], int(row["CONTESTS"]), int(row["TIED_PAIRS"]),
                              int(row["UNKNOWN_PAIRS"])), ("m.csv", "matrix", ones, tied, unknown))
        for row, (length, total, mean, observed, at_least) in zip(summary, finals):
            self.assertEqual(int(row["L"]), length)
            self.assertEqual(float(row["T"]), total)
            self.assertEqual(float(row["T"]), math.comb(n, length + 1))
            self.assertTrue(near(float(row["THETA"]), thetas[length], 18), (row, thetas[length]))
            self.assertEqual(int(row["M"]), observed)
            self.assertTrue(near(float(row["MEAN"]), mean, 6), (row, mean))
            self.assertTrue(near(float(row["P_AT_LEAST_M"]), at_least, 17), (row, at_least))
            for column in ("T", "THETA", "MEAN", "P_AT_LEAST_M"):
                self.assertEqual(row[column], "%.17g" % float(row[column]), "not 17 significant digits")

        header, null = csv_rows(outputs["--format csv --table null"])
        self.assertEqual(header, ["FILE", "L", "PATHS", "MATRICES", "PROBABILITY", "SEED", "GENERATOR", "NULL"])
        self.assertTrue(all((r["SEED"], r["GENERATOR"], r["NULL"]) == (str(seed), generator, "cells") for r in null))
        for length, _, mean, observed, at_least in finals:
            bars = [r for r in null if int(r["L"]) == length]
            self.assertEqual(sum(int(r["MATRICES"]) for r in bars), iterations)
            counts = [int(r["PATHS"]) for r in bars]
            self.assertEqual(counts, sorted(set(counts)))
            for r in bars:
                self.assertGreater(int(r["MATRICES"]), 0)
                self.assertEqual(float(r["PROBABILITY"]), int(r["MATRICES"]) / iterations)
            self.assertAlmostEqual(sum(int(r["PATHS"]) * float(r["PROBABILITY"]) for r in bars), mean, delta=1e-6)
            if observed > 0:
                tail = sum(float(r["PROBABILITY"]) for r in bars if int(r["PATHS"]) >= observed)
                self.assertAlmostEqual(tail, at_least, delta=1e-12)
            # The p-value with the observed matrix counted among the random ones.
            row = summary[length - 1]
            reaching = sum(int(r["MATRICES"]) for r in bars if int(r["PATHS"]) >= observed)
            self.assertEqual(int(row["N_AT_LEAST_M"]), reaching)
            self.assertEqual(float(row["P_VALUE"]), (reaching + 1) / (iterations + 1))
            self.assertEqual((int(row["N"]), float(row["FILL"]), int(row["ITERATIONS"]), int(row["SEED"])),
                             (n, sum(map(sum, rows)) / (n * (n - 1)), iterations, seed))

        header, listed = csv_rows(outputs["--format csv --table paths"])
        self.assertEqual(header, ["FILE", "PATH", "LENGTH", "SPECIES", "LISTING_COMPLETE"])
        self.assertEqual([r["SPECIES"] for r in listed], [" > ".join(names[s - 1] for s in p) for p in paths])
        self.assertEqual([int(r["LENGTH"]) for r in listed], [len(p) - 1 for p in paths])
        self.assertEqual([int(r["PATH"]) for r in listed], list(range(1, len(paths) + 1)))
        self.assertTrue(all(r["LISTING_COMPLETE"] == "TRUE" for r in listed))
        self.assertEqual(sum(f[3] for f in finals), len(paths))

        document = json.loads(outputs["--format json"])
        self.assertEqual(document["input"]["names"], names)
        self.assertEqual(document["input"]["species"], n)
        self.assertEqual(document["input"]["matrix"], rows)
        self.assertEqual(document["input"]["iterations"], iterations)
        self.assertEqual((document["input"]["seed"], document["input"]["generator"], document["input"]["null"]),
                         (seed, generator, "cells"))
        self.assertEqual(document["p_global"], float(summary[0]["P_GLOBAL"]))
        self.assertEqual(document["input"]["fill"], sum(map(sum, rows)) / (n * (n - 1)))
        self.assertEqual((document["input"]["form"], document["input"]["contests"], document["input"]["tied_pairs"],
                          document["input"]["unknown_pairs"]), ("matrix", ones, tied, unknown))
        shown = subprocess.run([batch("kadris-batch"), "--version"], stdout=subprocess.PIPE).stdout.decode()
        self.assertEqual("kadris-batch %s\n" % document["version"], shown)
        self.assertEqual(document["paths_found"], len(paths))
        self.assertTrue(document["listing_complete"])
        for got, row in zip(document["summary"], summary):
            self.assertEqual(got, {"L": int(row["L"]), "T": int(row["T"]), "THETA": float(row["THETA"]),
                                   "M": int(row["M"]), "MEAN": float(row["MEAN"]),
                                   "P_AT_LEAST_M": float(row["P_AT_LEAST_M"]),
                                   "N_AT_LEAST_M": int(row["N_AT_LEAST_M"]), "P_VALUE": float(row["P_VALUE"]),
                                   "EXACT_MEAN": float(row["EXACT_MEAN"])})
            self.assertIsInstance(got["T"], int, "T is a count: an integer in JSON")
        self.assertEqual(document["null"], [{"L": int(r["L"]), "PATHS": int(r["PATHS"]),
                                             "MATRICES": int(r["MATRICES"]),
                                             "PROBABILITY": float(r["PROBABILITY"])} for r in null])
        self.assertEqual([" > ".join(p["SPECIES"]) for p in document["paths"]], [r["SPECIES"] for r in listed])


    def test_thread_count_from_the_option_else_the_environment(self):
        work = self.fresh_dir()
        with open(os.path.join(work, "m.csv"), "wb") as f:
            f.write(matrix_file(strict_hierarchy(4), None))
        argv = [batch("kadris-batch"), "--iterations", "20000", "--format", "json", "m.csv"]
        outputs = {}
        for threads, environment in ((None, "3"), ("2", "3"), ("1", None)):
            env = dict(os.environ)
            env.pop("MONTE_CARLO_THREADS", None)
            if environment:
                env["MONTE_CARLO_THREADS"] = environment
            proc = subprocess.run(argv + (["--threads", threads] if threads else []), stdout=subprocess.PIPE,
                                  env=env, cwd=work, timeout=120)
            self.assertEqual(proc.returncode, 0)
            document = json.loads(proc.stdout)
            self.assertNotIn("threads", document["input"], "the thread count changes nothing of the results")
            outputs[threads or environment] = proc.stdout
        # The same document byte for byte, whatever the machine's processors.
        self.assertEqual(outputs["3"], outputs["1"])
        self.assertEqual(outputs["2"], outputs["1"])


class VeltorBatch(ScratchDirectories, unittest.TestCase):
    scratch_prefix = "e2e-batch-"

    def dialogue_result(self, species, iterations, theta):
        work = self.fresh_dir()
        status, _, _ = run([program(BUILD, "veltor")], work, ("%d\n%d\n%s\nout.txt\n" % (species, iterations,
                                                                                         theta)).encode())
        self.assertEqual(status, 0, "the dialogue failed")
        return read_file(os.path.join(work, "out.txt"))

    def test_text_csv_and_json(self):
        for species, iterations, theta in VELTOR_CASES:
            with self.subTest(species=species, iterations=iterations, theta=theta):
                expected = self.dialogue_result(species, iterations, theta)
                work = self.fresh_dir()
                base = [batch("veltor-batch"), "--species", str(species), "--iterations", str(iterations),
                        "--theta", theta, "--generator", "classic"]
                status, out, err = run(base + ["--output", "loops.txt"], work)
                self.assertEqual((status, out, err), (0, b"", b""))
                self.assertEqual(read_file(os.path.join(work, "loops.txt")), expected)
                status, out, _ = run(base + ["--threads", "3"], work)
                self.assertEqual((status, out), (0, expected))

                status, data, _ = run(base + ["--format", "csv"], work)
                self.assertEqual(status, 0)
                header, rows = csv_rows(data)
                self.assertEqual(header, ["THETA", "L", "LOOPS", "COUNT", "MATRICES", "PROBABILITY", "N", "ITERATIONS",
                                          "SEED", "GENERATOR", "NULL"])
                self.assertTrue(all((as_float32(float(r["THETA"])), int(r["N"]), int(r["ITERATIONS"]), r["SEED"],
                                     r["GENERATOR"], r["NULL"])
                                    == (as_float32(float(theta)), species, iterations, "-1", "classic", "cells")
                                    for r in rows))
                text_rows = veltor_text_rows(expected)
                self.assertEqual([(int(r["L"]), int(r["LOOPS"])) for r in rows], [t[:2] for t in text_rows])
                for r, (_, _, printed) in zip(rows, text_rows):
                    p = float(r["PROBABILITY"])
                    self.assertEqual(as_float32(p), p, "not a single-precision value: %r" % r)
                    # The result file prints a single-precision value to 7 digits.
                    self.assertTrue(near_significant(p, printed, 7), (r, printed))
                    self.assertEqual(int(r["COUNT"]), math.comb(species, int(r["L"]) + 1))
                for length in range(1, species):
                    of_length = [r for r in rows if int(r["L"]) == length]
                    self.assertEqual(len(of_length), math.comb(species, length + 1) + 1)
                    self.assertEqual(sum(int(r["MATRICES"]) for r in of_length), iterations)

                status, data, _ = run(base + ["--format", "json"], work)
                self.assertEqual(status, 0)
                document = json.loads(data)
                self.assertEqual(document["input"]["theta"], as_float32(float(theta)))
                self.assertEqual((document["input"]["species"], document["input"]["iterations"],
                                  document["input"]["seed"], document["input"]["generator"],
                                  document["input"]["null"]), (species, iterations, -1, "classic", "cells"))
                self.assertEqual(document["distribution"],
                                 [{"L": int(r["L"]), "LOOPS": int(r["LOOPS"]), "COUNT": int(r["COUNT"]),
                                   "MATRICES": int(r["MATRICES"]), "PROBABILITY": float(r["PROBABILITY"])}
                                  for r in rows])

                # The default generator: a first line naming it, then a
                # result file of the same rows.
                status, out, _ = run(base[:-2], work)
                self.assertEqual(status, 0)
                header = SAMPLING_HEADER.match(out)
                self.assertEqual(header.group(1, 2, 3, 4), (b"philox", b"cells", b"1", None))
                self.assertEqual([t[:2] for t in veltor_text_rows(out[header.end():])], [t[:2] for t in text_rows])


if __name__ == "__main__":
    BUILD = build_directory(sys.argv)
    unittest.main(argv=sys.argv[:1])
