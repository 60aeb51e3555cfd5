#!/usr/bin/env python3
"""Long runs of kadris-batch and veltor-batch: Ctrl-C (SIGINT) stops them
within a fraction of a second with exit status 130 (SIGTERM: 143), leaving no
output and no temporary behind and an existing file as it was; a command
still waiting for its matrix on standard input stops too. On a terminal a
long run shows one progress line on standard error, rewritten in place and
removed at the end; on a pipe it shows nothing.

Usage: batch_signals_test.py <build directory>
"""
import os
import signal
import subprocess
import sys
import time
import unittest

from e2e_support import ScratchDirectories, Terminal, build_directory, hierarchy, read_file, visible

BUILD = ""
LONGEST = "2147483647"   # iterations: minutes of work on any machine
STOP_WITHIN = 1.5        # seconds from the signal to the end of the process


def batch(name):
    return os.path.join(BUILD, "batch", name)


def long_runs(work):
    with open(os.path.join(work, "m.txt"), "wb") as f:
        f.write(b"\n".join(hierarchy(13)) + b"\n")
    return [
        [batch("kadris-batch"), "--iterations", LONGEST, "--format", "csv", "--plot", "null.svg", "m.txt"],
        [batch("kadris-batch"), "--iterations", LONGEST, "--threads", "1", "m.txt"],
        [batch("veltor-batch"), "--species", "13", "--iterations", LONGEST, "--theta", ".5", "--format", "json"],
    ]


class Signals(ScratchDirectories, unittest.TestCase):
    scratch_prefix = "e2e-signal-"

    def stop_with(self, argv, work, sig, stdin=subprocess.DEVNULL):
        proc = subprocess.Popen(argv, cwd=work, stdin=stdin, stdout=subprocess.PIPE, stderr=subprocess.PIPE)
        time.sleep(1.0)
        self.assertIsNone(proc.poll(), "the run ended before the signal")
        proc.send_signal(sig)
        sent = time.monotonic()
        try:
            out, err = proc.communicate(timeout=30)
        except subprocess.TimeoutExpired:
            proc.kill()
            proc.communicate()
            self.fail("still running 30 s after the signal")
        return proc.returncode, time.monotonic() - sent, out, err

    def test_an_interrupted_run_leaves_nothing(self):
        for sig, status in ((signal.SIGINT, 130), (signal.SIGTERM, 143)):
            work = self.fresh_dir()
            for argv in long_runs(work):
                with self.subTest(signal=sig.name, argv=" ".join(argv[1:])):
                    with open(os.path.join(work, "out"), "w") as f:
                        f.write("kept")
                    code, seconds, out, err = self.stop_with(argv + ["--output", "out"], work, sig)
                    self.assertEqual(code, status, err)
                    self.assertLess(seconds, STOP_WITHIN)
                    self.assertEqual(out, b"")
                    self.assertEqual(err.decode(), os.path.basename(argv[0]) + ": interrupted; nothing was written\n")
                    self.assertEqual(sorted(os.listdir(work)), ["m.txt", "out"])
                    self.assertEqual(read_file(os.path.join(work, "out")), b"kept")

    def test_ctrl_c_while_waiting_for_the_matrix(self):
        work = self.fresh_dir()
        reader, writer = os.pipe()
        try:
            code, seconds, out, err = self.stop_with([batch("kadris-batch"), "--output", "out", "-"], work,
                                                     signal.SIGINT, stdin=reader)
        finally:
            os.close(reader)
            os.close(writer)
        self.assertEqual((code, out), (130, b""))
        self.assertLess(seconds, STOP_WITHIN)
        self.assertEqual(os.listdir(work), [])

    def test_progress_line_on_a_terminal_only(self):
        work = self.fresh_dir()
        argv = long_runs(work)[0] + ["--output", "out"]
        terminal = Terminal(argv, cwd=work)
        # The phase before the iterations, then their share, and once their
        # rate is known the time left.
        estimate = rb"kadris-batch: m\.txt: \d+% of 2147483647 iterations, about [0-9a-z ]+ left *"
        progress = rb"kadris-batch: m\.txt: (counting the observed paths|\d+% of 2147483647 iterations(, about [0-9a-z ]+ left)?) *"
        first = terminal.wait_for(rb"\r" + estimate, quiet=False)
        terminal.wait_for(rb"\r" + estimate, start=first.end(), quiet=False)
        terminal.type(b"\x03")  # Ctrl-C
        code, screen = terminal.finish()
        self.assertEqual(code, 130, visible(screen))
        # Only CRs before the report's line end: the line is rewritten in
        # place, then blanked, then the report stands at its start.
        self.assertTrue(screen.endswith(b"\r\n") and screen.count(b"\n") == 1, visible(screen))
        parts = screen[:-2].replace(b"^C", b"").split(b"\r")  # the terminal echoes Ctrl-C as ^C
        self.assertEqual(parts[0], b"", visible(screen))
        self.assertEqual(parts[-1], b"kadris-batch: interrupted; nothing was written")
        self.assertTrue(parts[-2] and parts[-2].strip(b" ") == b"", "not blanked: " + visible(screen))
        self.assertGreaterEqual(len(parts), 5)
        for part in parts[1:-2]:
            self.assertRegex(part, b"^" + progress + b"$")
        self.assertEqual(sorted(os.listdir(work)), ["m.txt"])

        # The same on a pipe shows nothing but the report.
        code, _, out, err = self.stop_with(argv, work, signal.SIGINT)
        self.assertEqual((code, out), (130, b""))
        self.assertEqual(err, b"kadris-batch: interrupted; nothing was written\n")

    def test_progress_line_removed_after_a_run_that_ends(self):
        work = self.fresh_dir()
        with open(os.path.join(work, "m.txt"), "wb") as f:
            f.write(b"\n".join(hierarchy(13)) + b"\n")
        argv = [batch("kadris-batch"), "--threads", "1", "--format", "csv", "m.txt"]
        # About four seconds of work on this machine: long enough for the
        # line to show, short enough to finish.
        began = time.monotonic()
        subprocess.run(argv + ["--iterations", "200000"], stdout=subprocess.DEVNULL, check=True, cwd=work)
        rate = 200000 / max(time.monotonic() - began, 1e-3)
        iterations = str(min(int(rate * 4), 2147483647))
        terminal = Terminal(argv + ["--iterations", iterations, "--output", "out.csv"], cwd=work)
        code, screen = terminal.finish(timeout=120)
        self.assertEqual(code, 0, visible(screen))
        self.assertRegex(screen, rb"^\rkadris-batch: m\.txt: (counting the observed paths|\d+% of "
                         + iterations.encode() + rb" iterations)")
        self.assertNotIn(b"\n", screen)
        self.assertRegex(screen, rb"\r +\r$", "the progress line is not removed: " + visible(screen[-200:]))
        self.assertTrue(read_file(os.path.join(work, "out.csv")).startswith(b"L,T,THETA,M,MEAN,P_AT_LEAST_M,"))
        proc = subprocess.run(argv + ["--iterations", iterations], stdout=subprocess.DEVNULL, stderr=subprocess.PIPE,
                              cwd=work)
        self.assertEqual((proc.returncode, proc.stderr), (0, b""))


if __name__ == "__main__":
    BUILD = build_directory(sys.argv)
    unittest.main(argv=sys.argv[:1])
