#!/usr/bin/env python3
"""The Monte Carlo runs give the same screen and the same result file for
every number of threads: 1 (the main thread alone), 2, 3, 7 and the default,
for iteration counts below 500, counts that do not fill their last chunk,
2 and 13 species, and fills 0, 0.5 and 1.

Usage: thread_count_test.py <build directory>
"""
import os
import shutil
import subprocess
import sys
import tempfile
import unittest

BUILD = ""
THREAD_COUNTS = ["1", "2", "3", "7", None]  # None: the default, every processor


def kadris_answers(n, fill, iterations):
    """A matrix of n species: fill 0 is all zeros, 0.5 the strict hierarchy,
    1 every cell off the diagonal."""
    rows = []
    for i in range(n):
        row = []
        for j in range(n):
            one = (fill == 1 and i != j) or (fill == 0.5 and j > i)
            row.append("1" if one else "0")
        rows.append(" ".join(row))
    return ("out.txt\n%d\n%s\n%d\n" % (n, "\n".join(rows), iterations)).encode()


def veltor_answers(n, theta, iterations):
    return ("%d\n%d\n%s\nout.txt\n" % (n, iterations, theta)).encode()


def run(program, answers, threads):
    work = tempfile.mkdtemp(prefix="threads-")
    try:
        env = dict(os.environ)
        env.pop("MONTE_CARLO_THREADS", None)
        if threads is not None:
            env["MONTE_CARLO_THREADS"] = threads
        proc = subprocess.run([os.path.join(BUILD, program, program)], input=answers, stdout=subprocess.PIPE,
                              cwd=work, env=env, timeout=600)
        with open(os.path.join(work, "out.txt"), "rb") as f:
            return proc.returncode, proc.stdout, f.read()
    finally:
        shutil.rmtree(work, ignore_errors=True)


class ThreadCounts(unittest.TestCase):
    def same_for_every_thread_count(self, program, answers):
        first = run(program, answers, THREAD_COUNTS[0])
        self.assertEqual(first[0], 0, first[1][-300:])
        for threads in THREAD_COUNTS[1:]:
            other = run(program, answers, threads)
            self.assertEqual(other[0], first[0], "exit status with %s threads" % threads)
            self.assertEqual(other[1], first[1], "screen differs with %s threads" % threads)
            self.assertEqual(other[2], first[2], "result file differs with %s threads" % threads)
        return first

    def test_kadris(self):
        # Two species fill a chunk only past 16000 iterations; 13 species at 500.
        for n, counts in ((2, (6, 499, 40001)), (13, (6, 499, 1234))):
            for fill in (0, 0.5, 1):
                for iterations in counts:
                    with self.subTest(n=n, fill=fill, iterations=iterations):
                        self.same_for_every_thread_count("kadris", kadris_answers(n, fill, iterations))

    def test_veltor(self):
        for n, counts in ((2, (6, 499, 40001)), (13, (6, 499, 1234))):
            for theta in ("0.", ".5", "1."):
                for iterations in counts:
                    with self.subTest(n=n, theta=theta, iterations=iterations):
                        self.same_for_every_thread_count("veltor", veltor_answers(n, theta, iterations))

    def test_worked_examples(self):
        _, _, kadris_file = self.same_for_every_thread_count("kadris", b"out.txt\n2\n0 1\n0 0\n6\n")
        self.assertTrue(kadris_file.endswith(b"   1       1.      .833333     1   .83333333333333340\r\n\x1a"))
        _, _, kadris_file = self.same_for_every_thread_count("kadris", b"out.txt\n3\n0 1 1\n0 0 1\n0 0 0\n6\n")
        self.assertTrue(kadris_file.endswith(b"   1       3.     2.166667     3   .50000000000000000\r\n"
                                             b"   2       1.      .333333     1   .33333333333333340\r\n\x1a"))
        _, _, veltor_file = self.same_for_every_thread_count("veltor", b"2\n1\n.5\nout.txt\n")
        self.assertEqual(veltor_file, b" LOOP LENGTH:   1\r\n NUMBER IN MATRIX   PROBABILITY\r\n"
                                      b"         0      .000000000000000000\r\n"
                                      b"         1     1.000000000000000000\r\n\x1a")


if __name__ == "__main__":
    BUILD = sys.argv.pop(1)
    unittest.main()
