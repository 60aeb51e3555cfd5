#!/usr/bin/env python3
"""Timed runs of kadris or veltor for bench/compare_with.sh.

  timed_runs.py run PROGRAM ANSWERS THREADS REPEATS RESULT_COPY
      runs PROGRAM < ANSWERS REPEATS times with MONTE_CARLO_THREADS=THREADS,
      each in a fresh directory, then once more to measure its peak resident
      memory; prints the best and the median wall time and the peak memory as
      JSON, and copies the result file of the last run to RESULT_COPY.
  timed_runs.py ceiling PROGRAM ANSWERS PROCESSES REPEATS
      the machine's ceiling for independent work: one single-threaded run
      alone against PROCESSES single-threaded runs started at once; prints both
      wall times (best of REPEATS) and PROCESSES * alone / together as JSON.

The peak memory comes from /usr/bin/time, whose own small image is all the
child starts from. Without it the figure is the child's as this script sees
it, which includes the copy of the Python interpreter the child began as,
and is marked as an upper bound.
"""
import json
import os
import shutil
import statistics
import subprocess
import sys
import tempfile
import time

TIME = "/usr/bin/time"


def start(command, answers, threads, directory):
    env = dict(os.environ, MONTE_CARLO_THREADS=str(threads))
    with open(answers, "rb") as stdin:
        return subprocess.Popen(command, stdin=stdin, stdout=subprocess.DEVNULL,
                                stderr=subprocess.DEVNULL, cwd=directory, env=env)


def wait(process):
    """Waits for the process; returns its peak resident memory in KiB."""
    _, status, usage = os.wait4(process.pid, 0)
    process.returncode = os.waitstatus_to_exitcode(status)
    if process.returncode != 0:
        sys.exit(f"{' '.join(process.args)} exited with {process.returncode}")
    return usage.ru_maxrss


def timed(program, answers, threads, copies):
    """Starts `copies` runs at once; returns the wall seconds until all have
    ended and their directories."""
    directories = [tempfile.mkdtemp(prefix="timed_run_") for _ in range(copies)]
    begin = time.perf_counter()
    processes = [start([program], answers, threads, d) for d in directories]
    for p in processes:
        wait(p)
    return time.perf_counter() - begin, directories


def peak_memory(program, answers, threads):
    """Peak resident memory of one run in KiB, and whether it is exact."""
    directory = tempfile.mkdtemp(prefix="timed_run_")
    try:
        if os.access(TIME, os.X_OK):
            handle, report = tempfile.mkstemp(suffix=".rss")
            os.close(handle)
            try:
                wait(start([TIME, "-f", "%M", "-o", report, program], answers, threads, directory))
                with open(report) as f:
                    return int(f.read().split()[-1]), True
            finally:
                os.remove(report)
        return wait(start([program], answers, threads, directory)), False
    finally:
        shutil.rmtree(directory, ignore_errors=True)


def remove(directories):
    for d in directories:
        shutil.rmtree(d, ignore_errors=True)


def run(program, answers, threads, repeats, result_copy):
    seconds = []
    for r in range(repeats):
        wall, directories = timed(program, answers, threads, 1)
        seconds.append(wall)
        if r == repeats - 1:
            written = os.listdir(directories[0])
            if len(written) != 1:
                sys.exit(f"{program} wrote {written}, expected one result file")
            shutil.copyfile(os.path.join(directories[0], written[0]), result_copy)
        remove(directories)
    kib, exact = peak_memory(program, answers, threads)
    print(json.dumps({"best": min(seconds), "median": statistics.median(seconds),
                      "peak_kib": kib, "peak_exact": exact}))


def ceiling(program, answers, processes, repeats):
    alone, together = [], []
    for _ in range(repeats):
        wall, directories = timed(program, answers, 1, 1)
        alone.append(wall)
        remove(directories)
        wall, directories = timed(program, answers, 1, processes)
        together.append(wall)
        remove(directories)
    one, all_ = min(alone), min(together)
    print(json.dumps({"alone": one, "together": all_, "ceiling": processes * one / all_}))


def main():
    if len(sys.argv) == 7 and sys.argv[1] == "run":
        run(sys.argv[2], sys.argv[3], int(sys.argv[4]), int(sys.argv[5]), sys.argv[6])
    elif len(sys.argv) == 6 and sys.argv[1] == "ceiling":
        ceiling(sys.argv[2], sys.argv[3], int(sys.argv[4]), int(sys.argv[5]))
    else:
        sys.exit(__doc__)


if __name__ == "__main__":
    main()
