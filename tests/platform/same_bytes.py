#!/usr/bin/env python3
"""Runs a table of cases through two builds of the programs and compares every
byte they write: the screen and the result file of both dialogues, and the
text, CSV, JSON and SVG of both batch commands, and for a part of the cases
their pictures as PNG and PDF at a width and font size for a paper.

    same_bytes.py REFERENCE CANDIDATE [--batch-only] [--jobs N]

REFERENCE and CANDIDATE are folders of the build tree's layout (kadris/kadris,
veltor/veltor, batch/kadris-batch, batch/veltor-batch); for a cross build the
candidate is its folder of emulator scripts (BUILD/emulated). The reference
is the x86-64 build whose numbers every other platform must give.

The cases: matrices of 2 to 32 species at fills from sparse to dense, with
and without pairs that beat each other, several seeds and iteration counts up
to a million, with the classic generator; with the counter-based one, both
null models on groups of 6 to 150; win counts of 2 to 100 individuals for
the dominance indices; veltor's THETA in several spellings with either
generator; dialogues of 2 to 13 species. The PNG and PDF pictures of the
veltor cases and of a part of the kadris ones (the fills of 0.6 and the
counter-based cases) are compared too: their bytes must be the same on
every platform.
"""
import argparse
import concurrent.futures
import os
import random
import shutil
import subprocess
import sys
import tempfile


def matrix_text(n, fill, both_ways, rng):
    rows = [["0"] * n for _ in range(n)]
    for i in range(n):
        for j in range(i + 1, n):
            if rng.random() < fill:
                upper = rng.random() < 0.8  # mostly a hierarchy, some reversals
                if upper:
                    rows[i][j] = "1"
                else:
                    rows[j][i] = "1"
                if rng.random() < both_ways:
                    rows[i][j] = rows[j][i] = "1"
    return "\n".join(",".join(r) for r in rows) + "\n", rows


def kadris_cases(rng):
    cases = []
    for n in (2, 3, 4, 6, 9, 13, 14, 17, 24, 32):
        for fill in (0.05, 0.3, 0.6, 0.95):
            both = 0.3 if fill > 0.5 and n % 2 == 0 else 0.0
            seed = rng.choice(["-1", "-1", "7", "123456789", "-2147483648"])
            iterations = "1000" if n <= 13 else ("200" if n <= 24 else "40")
            if n <= 4 and fill == 0.6:
                iterations = "1000000"
            cases.append(("n%d-f%.2f" % (n, fill), matrix_text(n, fill, both, rng)[0], seed, iterations,
                          ["--generator", "classic"]))
    # The counter-based generator under both null models, seeds at both ends
    # of its range, communities beyond the dialogues' up to the widest masks.
    for n, fill, both, seed, null, iterations in PHILOX_CASES:
        cases.append(("philox-n%d-%s" % (n, null), matrix_text(n, fill, both, rng)[0], seed, iterations,
                      ["--generator", "philox", "--null", null]))
    return cases


PHILOX_CASES = [
    (6, 0.6, 0.2, "1", "dyads", "20000"), (13, 0.9, 0.0, "18446744073709551615", "dyads", "2000"),
    (13, 0.3, 0.0, "0", "cells", "2000"), (24, 0.5, 0.1, "77", "dyads", "200"), (40, 0.1, 0.0, "5", "cells", "100"),
    (70, 0.05, 0.0, "9", "dyads", "50"), (150, 0.03, 0.0, "3", "cells", "20"),
]


def counts_text(n, met, most, rng):
    rows = [["0"] * n for _ in range(n)]
    for i in range(n):
        for j in range(i + 1, n):
            if rng.random() < met:
                contests = rng.randint(1, most)
                wins = rng.randint(0, contests)
                rows[i][j], rows[j][i] = str(wins), str(contests - wins)
    return "\n".join(",".join(r) for r in rows) + "\n"


def index_cases(rng):
    """Win counts for the dominance indices: ties, pairs never seen, counts
    drawn from 8 bits, 16 bits and whole words, both proportions."""
    cases = []
    for n, met, most, scores in ((2, 1.0, 5, "pij"), (3, 0.7, 3, "dij"), (8, 0.8, 4, "pij"), (20, 0.5, 60, "dij"),
                                 (30, 0.9, 70000, "pij"), (45, 0.3, 2, "pij"), (100, 0.05, 9, "dij")):
        seed = rng.choice(["1", "7", "123456789"])
        cases.append(("indices-n%d" % n, counts_text(n, met, most, rng), seed, scores))
    return cases


VELTOR_CASES = [
    (2, ".5", "1000000", "classic"), (3, "0.25", "20000", "classic"), (5, "5E-1", "5000", "classic"),
    (8, ".3333", "3000", "classic"), (13, ".5", "2000", "classic"), (13, "1", "50", "classic"),
    (4, "0", "100", "classic"), (20, ".7", "200", "classic"), (32, ".95", "20", "classic"),
    (6, "1.E-1", "1000", "classic"), (13, ".5", "2000", "philox"), (9, "1", "100", "philox"),
    (45, ".1", "100", "philox"),
]


def run(argv, cwd, stdin=b""):
    proc = subprocess.run(argv, input=stdin, stdout=subprocess.PIPE, stderr=subprocess.PIPE, cwd=cwd, timeout=3000)
    return proc.returncode, proc.stdout, proc.stderr


def picture(work, name="p.svg"):
    path = os.path.join(work, name)
    if not os.path.exists(path):
        return b"(no picture)"
    with open(path, "rb") as f:
        return f.read()


# The pictures as PNG and PDF, laid out for a paper: a journal's column at a
# low resolution, and the width of a page in three columns.
FIGURES = [("p.png", ["--width", "85mm", "--resolution", "96"]),
           ("p.pdf", ["--width", "174mm", "--font-size", "8", "--no-caption"])]


def figures(base, inputs, work, got):
    for name, extra in FIGURES:
        status, out, err = run(base + ["--format", "csv", "--output", "s.csv", "--plot", name] + extra + inputs, work)
        got.append(("--plot " + " ".join([name] + extra), b"%d\n" % status + out + err))
        got.append((name, picture(work, name)))


def with_figures(name):
    """The kadris cases whose pictures are also compared as PNG and PDF."""
    return name.endswith("f0.60") or name.startswith("philox")


def outputs_of(programs, job, scratch):
    """Everything one job writes in one build: a list of (what, bytes)."""
    work = tempfile.mkdtemp(dir=scratch)
    kind = job[0]
    got = []
    try:
        if kind == "kadris-batch":
            _, name, text, seed, iterations, sampling = job
            with open(os.path.join(work, "m.csv"), "w") as f:
                f.write(text)
            base = [os.path.join(programs, "batch", "kadris-batch"), "--iterations", iterations, "--seed", seed,
                    "--threads", "3"] + sampling
            for extra in (["--format", "text", "--plot", "p.svg"], ["--format", "csv"],
                          ["--format", "csv", "--table", "null"], ["--format", "csv", "--table", "paths"],
                          ["--format", "json"]):
                status, out, err = run(base + extra + ["m.csv"], work)
                got.append((" ".join(extra), b"%d\n" % status + out + err))
            got.append(("svg", picture(work)))
            if with_figures(name):
                figures(base, ["m.csv"], work, got)
        elif kind == "kadris-indices":
            _, name, text, seed, scores = job
            with open(os.path.join(work, "m.csv"), "w") as f:
                f.write(text)
            base = [os.path.join(programs, "batch", "kadris-batch"), "--input", "counts", "--iterations", "10",
                    "--index-iterations", "2000", "--seed", seed, "--scores", scores, "--threads", "3"]
            for extra in (["--indices", "--format", "text"], ["--indices", "--format", "json"],
                          ["--format", "csv", "--table", "indices"], ["--format", "csv", "--table", "scores"]):
                status, out, err = run(base + extra + ["m.csv"], work)
                got.append((" ".join(extra), b"%d\n" % status + out + err))
        elif kind == "veltor-batch":
            _, species, theta, iterations, generator = job
            base = [os.path.join(programs, "batch", "veltor-batch"), "--species", str(species), "--theta", theta,
                    "--iterations", iterations, "--threads", "2", "--generator", generator]
            for extra in (["--format", "text", "--plot", "p.svg"], ["--format", "csv"], ["--format", "json"]):
                status, out, err = run(base + extra, work)
                got.append((" ".join(extra), b"%d\n" % status + out + err))
            got.append(("svg", picture(work)))
            figures(base, [], work, got)
        else:
            _, program, answers = job
            status, out, err = run([os.path.join(programs, program, program)], work, answers)
            got.append(("screen", b"%d\n" % status + out + err))
            result = os.path.join(work, "out.txt")
            got.append(("result file", open(result, "rb").read() if os.path.exists(result) else b"(none)"))
    finally:
        shutil.rmtree(work, ignore_errors=True)
    return got


def dialogue_jobs(rng):
    jobs = []
    for n in (2, 5, 8, 13):
        _, rows = matrix_text(n, rng.choice([0.3, 0.7]), 0.2, rng)
        answers = "out.txt\n%d\n" % n + "".join(" ".join(r) + "\n" for r in rows) + "%d\n" % rng.choice([10, 700, 3000])
        jobs.append(("dialogue", "kadris", answers.encode()))
    for n, theta, iterations in ((3, ".5", 600), (9, "2.5E-1", 1500), (13, ".75", 500)):
        jobs.append(("dialogue", "veltor", ("%d\n%d\n%s\nout.txt\n" % (n, iterations, theta)).encode()))
    return jobs


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("reference")
    parser.add_argument("candidate")
    parser.add_argument("--batch-only", action="store_true", help="the candidate has no dialogues")
    parser.add_argument("--jobs", type=int, default=len(os.sched_getaffinity(0)))
    args = parser.parse_args()
    args.reference = os.path.abspath(args.reference)
    args.candidate = os.path.abspath(args.candidate)
    rng = random.Random(20261225)
    jobs = [("kadris-batch",) + c for c in kadris_cases(rng)]
    jobs += [("kadris-indices",) + c for c in index_cases(random.Random(25))]
    jobs += [("veltor-batch",) + c for c in VELTOR_CASES]
    if not args.batch_only:
        jobs += dialogue_jobs(rng)
    scratch = tempfile.mkdtemp(prefix="same-bytes-")
    failures = 0
    compared = 0
    try:
        def both(job):
            return job, outputs_of(args.reference, job, scratch), outputs_of(args.candidate, job, scratch)

        with concurrent.futures.ThreadPoolExecutor(max_workers=args.jobs) as pool:
            for job, expected, actual in pool.map(both, jobs):
                for (what, e), (_, a) in zip(expected, actual):
                    compared += 1
                    if e != a:
                        failures += 1
                        print("DIFFERENT: %s %s: %s" % (job[0], job[1], what))
                        lines_e, lines_a = e.split(b"\n"), a.split(b"\n")
                        for line_e, line_a in zip(lines_e, lines_a):
                            if line_e != line_a:
                                print("  reference: %r\n  candidate: %r" % (line_e[:200], line_a[:200]))
                                break
                        else:
                            print("  %d lines against the reference's %d; the longer ends: %r" %
                                  (len(lines_a), len(lines_e), max(lines_e, lines_a, key=len)[-3:]))
    finally:
        shutil.rmtree(scratch, ignore_errors=True)
    print("%d passed, %d failed" % (compared - failures, failures))
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
