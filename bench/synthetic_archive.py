#!/usr/bin/env python3
"""A folder of synthetic dominance matrices like a public archive of
published ones, and the time kadris-batch takes for all of them.

The archive holds 436 groups: 421 of 6 to 32 individuals and 15 larger ones
of 35, 36, 38, 40, 41, 44, 45, 45, 52, 53, 58, 61, 132, 149 and 151. Each
matrix comes from a hidden linear hierarchy: a pair of individuals was seen
to meet with some probability (in small groups most pairs, in large ones few:
fills of 0.003 to 0.36), and a pair that met goes to the higher-ranked one
nine times in ten and is a tie (0 both ways) one time in twenty, as the
majority rule leaves it. Small groups thus hold near-linear hierarchies,
large ones sparse matrices with rich observed paths. The seed is fixed.

Usage: bench/synthetic_archive.py FOLDER [--run KADRIS_BATCH] [--iterations K] [--indices J]
With --run, every matrix is analysed once, one after the other, with
K iterations (default 1000) and all threads; prints the total and the
slowest runs with their peak resident memory. With --indices as well, the
whole folder goes to one call of kadris-batch --indices with J random tables
per index test (and K for the path test), which writes the one table of the
indices; prints its time.
"""
import argparse
import os
import random
import subprocess
import sys
import time

# The large groups and their fills (ones over N(N-1)).
LARGE = ((35, 0.36), (36, 0.25), (38, 0.2), (40, 0.3), (41, 0.15), (44, 0.1), (45, 0.12), (45, 0.05),
         (52, 0.08), (53, 0.2), (58, 0.04), (61, 0.1), (132, 0.003), (149, 0.02), (151, 0.082))
SMALL_COUNT = 421


def group(rng, n, met):
    rank = list(range(n))
    rng.shuffle(rank)
    rows = [[0] * n for _ in range(n)]
    for a in range(n):
        for b in range(a + 1, n):
            if rng.random() >= met:
                continue
            high, low = rank[a], rank[b]
            outcome = rng.random()
            if outcome < 0.05:
                continue
            if outcome < 0.15:
                high, low = low, high
            rows[high][low] = 1
    return rows


def write_archive(folder):
    rng = random.Random(436)
    os.makedirs(folder, exist_ok=True)
    # Most pairs of a small group are seen; a pair that met gives one 1 in
    # 0.95 of the cases, so a fill f needs a share 2f / 0.95 of pairs met.
    groups = [(rng.randint(6, 32), rng.uniform(0.4, 1.0)) for _ in range(SMALL_COUNT)]
    groups += [(n, 2 * fill / 0.95) for n, fill in LARGE]
    paths = []
    for index, (n, met) in enumerate(groups):
        rows = group(rng, n, met)
        path = os.path.join(folder, f"group{index + 1:03d}_{n}.csv")
        with open(path, "w") as out:
            for row in rows:
                out.write(",".join(str(c) for c in row) + "\n")
        paths.append(path)
    return paths


def run_all(command, paths, iterations):
    times = []
    start = time.perf_counter()
    for path in paths:
        argv = ["/usr/bin/time", "-f", "%M", command, "--iterations", str(iterations), "--format", "csv",
                "--output", os.devnull, path]
        began = time.perf_counter()
        done = subprocess.run(argv, stdout=subprocess.DEVNULL, stderr=subprocess.PIPE, text=True)
        if done.returncode != 0:
            sys.exit(f"{path}: {done.stderr}")
        times.append((time.perf_counter() - began, int(done.stderr.strip().splitlines()[-1]), path))
    total = time.perf_counter() - start
    print(f"{len(paths)} matrices, {iterations} iterations each: {total:.2f} s in all")
    print(f"peak resident memory of any run: {max(t[1] for t in times) / 1024:.1f} MB")
    for seconds, peak, path in sorted(times, reverse=True)[:5]:
        print(f"  {seconds * 1000:7.1f} ms  {peak / 1024:5.1f} MB  {os.path.basename(path)}")


def run_indices(command, paths, iterations, index_iterations):
    argv = [command, "--indices", "--iterations", str(iterations), "--index-iterations", str(index_iterations),
            "--format", "csv", "--table", "indices", "--output", os.devnull] + paths
    began = time.perf_counter()
    done = subprocess.run(argv, stdout=subprocess.DEVNULL, stderr=subprocess.PIPE, text=True)
    if done.returncode != 0:
        sys.exit(done.stderr)
    print(f"{len(paths)} matrices in one call, the path test with {iterations} iterations and the three index tests "
          f"with {index_iterations} random tables each: {time.perf_counter() - began:.2f} s")


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("folder")
    parser.add_argument("--run", metavar="KADRIS_BATCH")
    parser.add_argument("--iterations", type=int, default=1000)
    parser.add_argument("--indices", type=int, metavar="J")
    args = parser.parse_args()
    paths = write_archive(args.folder)
    if args.run and args.indices:
        run_indices(os.path.abspath(args.run), paths, args.iterations, args.indices)
    elif args.run:
        run_all(os.path.abspath(args.run), paths, args.iterations)


if __name__ == "__main__":
    main()
