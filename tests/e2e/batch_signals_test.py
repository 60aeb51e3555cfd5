#!/usr/bin/env python3
"""Signals and kadris-batch and veltor-batch: SIGINT (Ctrl-C), SIGTERM and
SIGHUP stop a run in every phase (counting, iterations, writing the outputs,
a write to a pipe nobody reads, the open of a FIFO nobody reads) within a
fraction of a second; no output and no temporary is left behind, an existing
file stays as it was, and the process dies of the signal, so that a calling
shell loop stops too. A pipe closed by its reader (`| head`) ends the run
silently by SIGPIPE. On a terminal a long run shows one progress line on
standard error, rewritten in place and removed at the end; on a pipe it
shows nothing.

The time from each signal to the end of the process is printed; the test
asks for at most STOP_WITHIN seconds (room for a loaded machine) and for the
quickest reaction of each kind to be within QUICKEST_WITHIN.

Usage: batch_signals_test.py <build directory>
"""
import os
import random
import signal
import subprocess
import sys
import time
import unittest

from e2e_support import ScratchDirectories, Terminal, build_directory, hierarchy, read_file, visible

BUILD = ""
LONGEST = "2147483647"   # iterations: minutes of work on any machine
STOP_WITHIN = 1.5        # seconds from the signal to the end of the process
QUICKEST_WITHIN = 0.3    # the promise is 0.1 s; the rest is the test's own wake-up and a busy machine
REACTIONS = []           # (what, seconds), printed at the end


def batch(name):
    return os.path.join(BUILD, "batch", name)


def write_matrix(path, n):
    with open(path, "wb") as f:
        f.write(b"\n".join(hierarchy(n)) + b"\n")


def long_runs(work):
    write_matrix(os.path.join(work, "m.txt"), 13)
    return [
        [batch("kadris-batch"), "--iterations", LONGEST, "--format", "csv", "--plot", "null.svg", "m.txt"],
        [batch("kadris-batch"), "--iterations", LONGEST, "--threads", "1", "m.txt"],
        [batch("veltor-batch"), "--species", "13", "--iterations", LONGEST, "--theta", ".5", "--format", "json"],
    ]


def wait_for(condition, what, timeout=60):
    deadline = time.monotonic() + timeout
    while not condition():
        if time.monotonic() > deadline:
            raise AssertionError("waited %d s for %s" % (timeout, what))
        time.sleep(0.02)


class Signals(ScratchDirectories, unittest.TestCase):
    scratch_prefix = "e2e-signal-"

    def start(self, argv, work, stdin=subprocess.DEVNULL, stdout=subprocess.PIPE):
        return subprocess.Popen(argv, cwd=work, stdin=stdin, stdout=stdout, stderr=subprocess.PIPE)

    def stop(self, proc, sig, what, read_output=True):
        """Sends `sig`; returns the exit status, the seconds until the end, and standard error."""
        self.assertIsNone(proc.poll(), "the run ended before the signal")
        proc.send_signal(sig)
        sent = time.monotonic()
        try:
            proc.wait(timeout=30)
        except subprocess.TimeoutExpired:
            proc.kill()
            proc.wait()
            self.fail("still running 30 s after the signal: " + what)
        seconds = time.monotonic() - sent
        REACTIONS.append((what, seconds))
        err = proc.stderr.read()
        proc.stderr.close()
        if read_output and proc.stdout is not None:
            proc.stdout.read()
            proc.stdout.close()
        return proc.returncode, seconds, err

    def stop_after(self, argv, work, sig, what, delay=1.0, stdin=subprocess.DEVNULL):
        proc = self.start(argv, work, stdin=stdin)
        time.sleep(delay)
        return self.stop(proc, sig, what)

    def test_an_interrupted_run_leaves_nothing_and_dies_of_the_signal(self):
        for sig in (signal.SIGINT, signal.SIGTERM, signal.SIGHUP):
            work = self.fresh_dir()
            quickest = STOP_WITHIN
            for argv in long_runs(work):
                with self.subTest(signal=sig.name, argv=" ".join(argv[1:])):
                    with open(os.path.join(work, "out"), "w") as f:
                        f.write("kept")
                    what = "%s during the iterations of %s" % (sig.name, os.path.basename(argv[0]))
                    code, seconds, err = self.stop_after(argv + ["--output", "out"], work, sig, what)
                    self.assertEqual(code, -sig, err)
                    self.assertLess(seconds, STOP_WITHIN)
                    quickest = min(quickest, seconds)
                    self.assertEqual(err.decode(), os.path.basename(argv[0]) + ": interrupted; nothing was written\n")
                    self.assertEqual(sorted(os.listdir(work)), ["m.txt", "out"])
                    self.assertEqual(read_file(os.path.join(work, "out")), b"kept")
            self.assertLess(quickest, QUICKEST_WITHIN, sig.name)

    def test_ctrl_c_stops_a_calling_shell_loop(self):
        # A shell waiting for a command that dies of SIGINT ends its loop; one
        # that exits with a status of 130 goes on to the next file.
        work = self.fresh_dir()
        argv = long_runs(work)[1]
        loop = 'for i in 1 2 3; do "$@" >/dev/null; echo "next $?"; done'
        proc = subprocess.Popen(["bash", "-c", loop, "loop"] + argv, cwd=work, stdin=subprocess.DEVNULL,
                                stdout=subprocess.PIPE, stderr=subprocess.PIPE, start_new_session=True)
        time.sleep(1.0)
        os.killpg(proc.pid, signal.SIGINT)  # as Ctrl-C does: the whole foreground group
        try:
            out, err = proc.communicate(timeout=30)
        except subprocess.TimeoutExpired:
            os.killpg(proc.pid, signal.SIGKILL)
            proc.communicate()
            self.fail("the loop went on after Ctrl-C")
        self.assertEqual(out, b"", "the loop went on: " + out.decode())
        self.assertEqual(proc.returncode, -signal.SIGINT, err)

    def test_ctrl_c_while_waiting_for_the_matrix(self):
        work = self.fresh_dir()
        reader, writer = os.pipe()
        try:
            code, seconds, _ = self.stop_after([batch("kadris-batch"), "--output", "out", "-"], work,
                                               signal.SIGINT, "SIGINT while reading the matrix", stdin=reader)
        finally:
            os.close(reader)
            os.close(writer)
        self.assertEqual(code, -signal.SIGINT)
        self.assertLess(seconds, STOP_WITHIN)
        self.assertEqual(os.listdir(work), [])

    def test_signals_while_the_output_is_written(self):
        # A listing of four million paths takes seconds to write: the signal
        # comes once the temporary is there and stops the writing.
        for sig in (signal.SIGINT, signal.SIGHUP):
            with self.subTest(signal=sig.name):
                work = self.fresh_dir()
                write_matrix(os.path.join(work, "h.txt"), 22)
                with open(os.path.join(work, "j.json"), "w") as f:
                    f.write("kept")
                proc = self.start([batch("kadris-batch"), "--iterations", "1", "--max-paths", "9223372036854775807",
                                   "--format", "json", "--output", "j.json", "h.txt"], work)
                wait_for(lambda: any(n.endswith(".tmp") for n in os.listdir(work)) or proc.poll() is not None,
                         "the temporary")
                time.sleep(0.2)
                code, seconds, err = self.stop(proc, sig, "%s while a large JSON is written" % sig.name)
                self.assertEqual(code, -sig, err)
                self.assertLess(seconds, STOP_WITHIN)
                self.assertEqual(sorted(os.listdir(work)), ["h.txt", "j.json"])
                self.assertEqual(read_file(os.path.join(work, "j.json")), b"kept")

    def test_signals_while_standard_output_is_a_pipe_nobody_reads(self):
        for sig in (signal.SIGINT, signal.SIGTERM):
            with self.subTest(signal=sig.name):
                work = self.fresh_dir()
                write_matrix(os.path.join(work, "h.txt"), 20)
                reader, writer = os.pipe()
                try:
                    proc = self.start([batch("kadris-batch"), "--iterations", "1", "--max-paths",
                                       "9223372036854775807", "--format", "csv", "--table", "paths",
                                       "--plot", "p.svg", "h.txt"], work, stdout=writer)
                    os.close(writer)
                    writer = None
                    time.sleep(1.0)  # the pipe is full long before
                    code, seconds, err = self.stop(proc, sig, "%s while a write to a full pipe waits" % sig.name)
                finally:
                    os.close(reader)
                    if writer is not None:
                        os.close(writer)
                self.assertEqual(code, -sig, err)
                self.assertLess(seconds, STOP_WITHIN)
                self.assertEqual(sorted(os.listdir(work)), ["h.txt"])

    def test_ctrl_c_while_a_fifo_waits_for_its_reader(self):
        work = self.fresh_dir()
        write_matrix(os.path.join(work, "m.txt"), 5)
        os.mkfifo(os.path.join(work, "fifo"))
        proc = self.start([batch("kadris-batch"), "--iterations", "10", "--output", "fifo", "--plot", "p.svg",
                           "m.txt"], work)
        time.sleep(1.0)
        code, seconds, err = self.stop(proc, signal.SIGINT, "SIGINT while the open of a FIFO waits")
        self.assertEqual(code, -signal.SIGINT, err)
        self.assertEqual(err, b"kadris-batch: interrupted; nothing was written\n")
        self.assertLess(seconds, STOP_WITHIN)
        self.assertEqual(sorted(os.listdir(work)), ["fifo", "m.txt"])

    def test_a_closed_pipe_ends_the_run_silently(self):
        work = self.fresh_dir()
        write_matrix(os.path.join(work, "h.txt"), 16)  # 65519 paths, all listed
        for argv in ([batch("kadris-batch"), "--iterations", "1", "--format", "csv", "--table", "paths",
                      "--plot", "p.svg", "h.txt"],
                     [batch("kadris-batch"), "--iterations", "1", "--max-paths", "1000000", "--plot", "p.svg",
                      "h.txt"],
                     [batch("kadris-batch"), "--iterations", "1", "--format", "json", "h.txt"]):
            with self.subTest(argv=" ".join(argv[1:])):
                # As `| head -1`: one line read, then the pipe closed.
                proc = self.start(argv, work)
                first = proc.stdout.readline()
                proc.stdout.close()
                proc.wait(timeout=60)
                err = proc.stderr.read()
                proc.stderr.close()
                self.assertTrue(first, err)
                self.assertEqual((proc.returncode, err), (-signal.SIGPIPE, b""))
                self.assertEqual(sorted(os.listdir(work)), ["h.txt"])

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
        self.assertEqual(code, -signal.SIGINT, visible(screen))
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
        code, _, err = self.stop_after(argv, work, signal.SIGINT, "SIGINT with standard error a pipe")
        self.assertEqual(code, -signal.SIGINT)
        self.assertEqual(err, b"kadris-batch: interrupted; nothing was written\n")

    def test_the_count_of_a_large_group_shows_its_branches_and_stops(self):
        # A round robin of 144: its observed count takes tens of seconds.
        work = self.fresh_dir()
        rng = random.Random(144)
        rows = [[0] * 144 for _ in range(144)]
        for i in range(144):
            for j in range(i + 1, 144):
                if rng.random() < 0.5:
                    rows[i][j] = 1
                else:
                    rows[j][i] = 1
        with open(os.path.join(work, "t.txt"), "w") as f:
            f.write("".join(" ".join(map(str, row)) + "\n" for row in rows))
        terminal = Terminal([batch("kadris-batch"), "--iterations", "10", "--output", "out.csv", "t.txt"], cwd=work,
                            interrupt_key=b"\x03")
        branches = rb"kadris-batch: t\.txt: counting the observed paths: (\d+)% of 10296 branches, about [0-9a-z ]+ left"
        first = terminal.wait_for(rb"\r" + branches, quiet=False, timeout=30)
        later = terminal.wait_for(rb"\r" + branches, start=first.end(), quiet=False, timeout=30)
        self.assertGreaterEqual(int(later.group(1)), int(first.group(1)))
        code, seconds, screen = terminal.interrupt_and_finish()
        self.assertEqual(code, -signal.SIGINT, visible(screen))
        self.assertLess(seconds, 2.0, "the count went on after Ctrl-C")
        self.assertIn(b"kadris-batch: interrupted; nothing was written", screen)
        self.assertEqual(sorted(os.listdir(work)), ["t.txt"])

    def test_progress_line_removed_after_a_run_that_ends(self):
        work = self.fresh_dir()
        write_matrix(os.path.join(work, "m.txt"), 13)
        argv = [batch("kadris-batch"), "--threads", "1", "--format", "csv", "m.txt"]
        # About four seconds of work on this machine: long enough for the
        # line to show, short enough to finish.
        began = time.monotonic()
        subprocess.run(argv + ["--iterations", "200000"], stdout=subprocess.DEVNULL, check=True, cwd=work)
        rate = 200000 / max(time.monotonic() - began, 1e-3)
        iterations = str(min(int(rate * 4), 2147483647))
        for _ in range(3):
            terminal = Terminal(argv + ["--iterations", iterations, "--output", "out.csv"], cwd=work)
            code, screen = terminal.finish(timeout=120)
            self.assertEqual(code, 0, visible(screen))
            if screen:
                break
            # On a busy machine the rate above can overshoot, and the run end
            # before the line's first report: four times as long again.
            iterations = str(min(int(iterations) * 4, 2147483647))
        self.assertRegex(screen, rb"^\rkadris-batch: m\.txt: (counting the observed paths|\d+% of "
                         + iterations.encode() + rb" iterations)")
        self.assertNotIn(b"\n", screen)
        self.assertRegex(screen, rb"\r +\r$", "the progress line is not removed: " + visible(screen[-200:]))
        self.assertTrue(read_file(os.path.join(work, "out.csv")).startswith(b"FILE,L,T,THETA,M,MEAN,EXACT_MEAN,P_AT_LEAST_M,"))
        proc = subprocess.run(argv + ["--iterations", iterations], stdout=subprocess.DEVNULL, stderr=subprocess.PIPE,
                              cwd=work)
        self.assertEqual((proc.returncode, proc.stderr), (0, b""))


def print_reactions():
    for what, seconds in REACTIONS:
        print("reaction %.3f s: %s" % (seconds, what))


if __name__ == "__main__":
    BUILD = build_directory(sys.argv)
    program = unittest.main(argv=sys.argv[:1], exit=False)
    print_reactions()
    sys.exit(0 if program.result.wasSuccessful() else 1)
