#!/usr/bin/env python3
"""The cost curve of kadris-batch: microseconds per Monte Carlo iteration on
one thread for communities of 8 to 32 species at fills 0.2, 0.5 and 0.8 and
of 32 to 256 species at fills 0.05, 0.2 and 0.5, the peak resident memory of
every run, and the speed-up of all threads against what this machine allows.

Each observed matrix holds round(fill * N(N-1)) ones at places drawn with a
fixed seed, so the runs are the same every time. A run's cost per iteration
is taken from two runs, K and K/10 iterations, so that reading the matrix,
the observed search and the start of the threads cancel out. The machine's
ceiling is the speed-up of P independent single-threaded runs started at
once over one of them alone (P = the number of processors).

Usage: bench/cost_curve.py [--build DIR] [--seconds S] [--wide-only]
Prints a Markdown table.
"""
import argparse
import os
import random
import subprocess
import sys
import tempfile
import time

SPECIES = (8, 13, 16, 20, 24, 28, 32)
FILLS = (0.2, 0.5, 0.8)
WIDE_SPECIES = (32, 64, 128, 256)
WIDE_FILLS = (0.05, 0.2, 0.5)


def matrix_file(folder, n, fill):
    cells = [(i, j) for i in range(n) for j in range(n) if i != j]
    ones = set(random.Random(n * 1000 + round(fill * 100)).sample(cells, round(fill * len(cells))))
    path = os.path.join(folder, f"m{n}_{fill}.txt")
    with open(path, "w") as out:
        for i in range(n):
            out.write(" ".join("1" if (i, j) in ones else "0" for j in range(n)) + "\n")
    return path


def run(command, matrix, iterations, threads):
    """Seconds and peak resident KiB of one run, measured by GNU time."""
    argv = ["/usr/bin/time", "-f", "%M", command, "--iterations", str(iterations), "--threads", str(threads),
            "--format", "csv", "--output", os.devnull, matrix]
    start = time.perf_counter()
    done = subprocess.run(argv, stdout=subprocess.DEVNULL, stderr=subprocess.PIPE, text=True)
    seconds = time.perf_counter() - start
    if done.returncode != 0:
        sys.exit(f"{' '.join(argv)} failed: {done.stderr}")
    return seconds, int(done.stderr.strip().splitlines()[-1])


def best(command, matrix, iterations, threads, repeats=3):
    runs = [run(command, matrix, iterations, threads) for _ in range(repeats)]
    return min(r[0] for r in runs), max(r[1] for r in runs)


def per_iteration(command, matrix, seconds_wanted, fewest=20000, probe_iterations=2000):
    """Microseconds per iteration on one thread, the iterations used and the peak KiB."""
    probe, _ = run(command, matrix, probe_iterations, 1)
    iterations = int(min(max(seconds_wanted / max(probe / probe_iterations, 1e-9), fewest), 999999))
    long_run, peak = best(command, matrix, iterations, 1)
    short_run, _ = best(command, matrix, iterations // 10, 1)
    return (long_run - short_run) / (iterations - iterations // 10) * 1e6, iterations, peak


def ceiling_ratio(command, matrix, iterations, processors):
    one, _ = best(command, matrix, iterations, 1)
    every, peak = best(command, matrix, iterations, processors)
    argv = [command, "--iterations", str(iterations), "--threads", "1", "--format", "csv", "--output", os.devnull,
            matrix]
    start = time.perf_counter()
    children = [subprocess.Popen(argv, stdout=subprocess.DEVNULL) for _ in range(processors)]
    for child in children:
        child.wait()
    together = time.perf_counter() - start
    ceiling = processors * one / together
    return one / every, ceiling, peak


def table(command, folder, species, fills, seconds, fewest, probe_iterations):
    print("| N | " + " | ".join(f"fill {f}" for f in fills) + " |")
    print("|---|" + "---|" * len(fills))
    for n in species:
        cells = []
        for fill in fills:
            micro, _, peak = per_iteration(command, matrix_file(folder, n, fill), seconds, fewest, probe_iterations)
            cells.append(f"{micro:.2f} ({peak / 1024:.1f} MB)")
        print(f"| {n} | " + " | ".join(cells) + " |")


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--build", default="build/release", help="build directory holding batch/kadris-batch")
    parser.add_argument("--seconds", type=float, default=1.0, help="length of each timed run")
    parser.add_argument("--wide-only", action="store_true", help="only the table beyond 32 species")
    args = parser.parse_args()
    command = os.path.abspath(os.path.join(args.build, "batch", "kadris-batch"))
    processors = os.cpu_count() or 1
    with tempfile.TemporaryDirectory() as folder:
        print(f"µs per iteration on one thread (peak resident memory), {processors} processors\n")
        if args.wide_only:
            table(command, folder, WIDE_SPECIES, WIDE_FILLS, args.seconds, 200, 50)
            return
        table(command, folder, SPECIES, FILLS, args.seconds, 20000, 2000)
        print("\nThe same beyond 32 species\n")
        table(command, folder, WIDE_SPECIES, WIDE_FILLS, args.seconds, 200, 50)
        print(f"\nAll {processors} threads against the machine's ceiling, fill 0.5\n")
        print("| N | iterations | speed-up | ceiling | ratio | peak memory |")
        print("|---|---|---|---|---|---|")
        for n in (13, 32):
            matrix = matrix_file(folder, n, 0.5)
            iterations = 999999
            speed_up, ceiling, peak = ceiling_ratio(command, matrix, iterations, processors)
            print(f"| {n} | {iterations} | {speed_up:.2f} | {ceiling:.2f} | {speed_up / ceiling:.2f} |"
                  f" {peak / 1024:.1f} MB |")


if __name__ == "__main__":
    main()
