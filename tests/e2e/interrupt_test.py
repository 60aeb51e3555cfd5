#!/usr/bin/env python3
"""Ctrl-C typed at a terminal: at every prompt of kadris and veltor and in the
middle of a long Monte Carlo run.

An interrupted run ends at once through the program end, without an error
report: a result file already opened keeps every record written so far and
gets its closing bytes; then the program dies of SIGINT, so that a calling
shell loop stops as well.

Usage: interrupt_test.py <build directory>
"""
import os
import re
import signal
import subprocess
import sys
import unittest

from e2e_support import (COLUMN_HEADER, ENTER, STOP_LINE, ScratchDirectories, Terminal, build_directory,
                         hierarchy, program, read_file, visible)

BUILD = ""
INTERRUPT = b"\x03"         # Ctrl-C, turned into SIGINT by the terminal
PROMPT_END = 2.0            # the longest an interrupted program may take to end


def kadris_steps(rows, iterations):
    steps = [(rb"NAME OF FILE TO STORE RESULTS\?", b"out.txt"),
             (rb"NUMBER OF SPECIES IN THE BINARY MATRIX\?\r*\n", b"%d" % len(rows))]
    steps += [(rb"GIVE ROW %2d OF THE BINARY MATRIX\r*\n" % (i + 1), row) for i, row in enumerate(rows)]
    steps.append((rb"NUMBER OF ITERATIONS\?\r*\n", iterations))
    return steps


def veltor_steps(species, iterations, theta):
    return [(rb"NUMBER OF SPECIES\?\r*\n", species),
            (rb"NUMBER OF ITERATIONS\?\r*\n", iterations),
            (rb"\(THETA; F5\.3\)\?\r*\n", theta),
            (rb"NAME OF FILE TO STORE RESULTS\?\r*\n", b"out.txt")]


class Interrupts(ScratchDirectories, unittest.TestCase):
    scratch_prefix = "e2e-int-"

    def written_before_the_final_table(self, steps):
        """The result file of a piped run with the same answers, cut after the
        column header: what the file holds while the simulation runs."""
        work = self.fresh_dir()
        answers = b"".join(answer + b"\n" for _, answer in steps[:-1]) + b"1\n"
        proc = subprocess.run([program(BUILD, "kadris")], input=answers, stdout=subprocess.DEVNULL, cwd=work, timeout=60)
        self.assertEqual(proc.returncode, 0)
        full = read_file(os.path.join(work, "out.txt"))
        at = full.find(COLUMN_HEADER)
        self.assertGreater(at, 0, "no column header in the piped result file")
        return full[:at + len(COLUMN_HEADER)]

    def check_interrupted(self, what, status, seconds, screen, since):
        self.assertEqual(status, -signal.SIGINT,
                         "%s: exit status %s, expected death by SIGINT; screen after Ctrl-C:\n%s"
                         % (what, status, visible(screen[since:])))
        self.assertLess(seconds, PROMPT_END, "%s: the program took %.1fs to end after Ctrl-C" % (what, seconds))
        self.assertNotIn(b"? Error", screen, "%s: an error report after Ctrl-C:\n%s" % (what, visible(screen[since:])))
        self.assertNotIn(STOP_LINE, screen, "%s: the stop line after Ctrl-C" % what)

    def interrupt_at_prompt(self, name, steps, k, env=None):
        """Answers the first k prompts, then types Ctrl-C at prompt k."""
        work = self.fresh_dir()
        term = Terminal([program(BUILD, name)], work, env, interrupt_key=INTERRUPT)
        start = 0
        for pattern, answer in steps[:k]:
            start = term.wait_for(pattern, start).end()
            term.type(answer + ENTER)
        start = term.wait_for(steps[k][0], start).end()
        status, seconds, screen = term.interrupt_and_finish()
        self.check_interrupted("%s at prompt %d" % (name, k + 1), status, seconds, screen, start)
        return work

    def test_kadris_at_every_prompt(self):
        steps = kadris_steps([b"0 1", b"0 0"], b"6")
        header = self.written_before_the_final_table(steps)
        expected = [None, b"\x1a", b"\x1a", b"\x1a", header + b"\x1a"]
        for k, want in enumerate(expected):
            with self.subTest(prompt=k + 1):
                work = self.interrupt_at_prompt("kadris", steps, k)
                files = os.listdir(work)
                if want is None:
                    self.assertEqual(files, [], "interrupted at the name prompt, yet files were made")
                    continue
                self.assertEqual(files, ["out.txt"])
                got = read_file(os.path.join(work, "out.txt"))
                self.assertEqual(got, want, "kadris interrupted at prompt %d: result file\n%s\nexpected\n%s"
                                 % (k + 1, visible(got[-300:]), visible(want[-300:])))

    def test_veltor_at_every_prompt(self):
        steps = veltor_steps(b"3", b"4", b".5")
        for k in range(len(steps)):
            with self.subTest(prompt=k + 1):
                work = self.interrupt_at_prompt("veltor", steps, k)
                # The result file is opened only after its name is read.
                self.assertEqual(os.listdir(work), [], "veltor made files before it had the name")

    def interrupt_mid_run(self, name, steps, progress, threads):
        work = self.fresh_dir()
        env = dict(os.environ, MONTE_CARLO_THREADS=str(threads))
        term = Terminal([program(BUILD, name)], work, env, interrupt_key=INTERRUPT)
        start = 0
        for pattern, answer in steps:
            start = term.wait_for(pattern, start).end()
            term.type(answer + ENTER)
        start = term.wait_for(progress, start, quiet=False).end()
        status, seconds, screen = term.interrupt_and_finish()
        what = "%s with %d thread(s), mid-run" % (name, threads)
        self.check_interrupted(what, status, seconds, screen, start)
        shown = [int(n) for n in re.findall(progress, screen)]
        self.assertLess(max(shown), 900000, "%s: the run got to its end before Ctrl-C took effect" % what)
        self.assertEqual(os.listdir(work), ["out.txt"])
        return read_file(os.path.join(work, "out.txt"))

    def test_kadris_mid_run(self):
        steps = kadris_steps(hierarchy(13), b"999999")
        header = self.written_before_the_final_table(steps)
        lines = header.split(b"\r\n")
        listing = lines[2:lines.index(b"." * 38) - 1]
        self.assertEqual(len(listing), 8178, "the 13-species hierarchy lists every set of 2 to 13 species")
        for threads in (1, 4):
            with self.subTest(threads=threads):
                got = self.interrupt_mid_run("kadris", steps, rb"ITERATION +(\d+)", threads)
                self.assertTrue(got.endswith(b"\r\n\x1a"), visible(got[-100:]))
                self.assertEqual(got, header + b"\x1a",
                                 "the result file must hold the listing, THETA section and column header, "
                                 "then byte 26; it ends\n%s" % visible(got[-300:]))

    def test_veltor_mid_run(self):
        steps = veltor_steps(b"13", b"999999", b".5")
        for threads in (1, 4):
            with self.subTest(threads=threads):
                got = self.interrupt_mid_run("veltor", steps, rb"ITERATION NUMBER +(\d+)", threads)
                self.assertEqual(got, b"\x1a", "veltor writes its report only after the last iteration")

    def test_termination_signals_end_the_run_like_ctrl_c(self):
        # SIGTERM (a stop asked by another program) and SIGHUP (the terminal
        # closed) end a run through the program end as Ctrl-C does: the result
        # file keeps every record written and gets its closing bytes, and the
        # program dies of the signal. Answers come through a pipe here.
        kadris = kadris_steps(hierarchy(13), b"999999")
        cases = [("veltor", veltor_steps(b"13", b"999999", b".5"), rb"ITERATION NUMBER +\d+", signal.SIGTERM,
                  b"\x1a"),
                 ("kadris", kadris, rb"ITERATION +\d+", signal.SIGHUP, self.written_before_the_final_table(kadris)
                  + b"\x1a")]
        for name, steps, progress, sent, expected in cases:
            with self.subTest(program=name, signal=sent.name):
                work = self.fresh_dir()
                proc = subprocess.Popen([program(BUILD, name)], stdin=subprocess.PIPE, stdout=subprocess.PIPE,
                                        stderr=subprocess.STDOUT, cwd=work,
                                        env=dict(os.environ, MONTE_CARLO_THREADS="4"))
                proc.stdin.write(b"".join(answer + b"\n" for _, answer in steps))
                proc.stdin.flush()
                screen = b""
                while not re.search(progress, screen):
                    chunk = os.read(proc.stdout.fileno(), 65536)
                    self.assertTrue(chunk, "%s ended before its first progress line:\n%s" % (name, visible(screen)))
                    screen += chunk
                proc.send_signal(sent)
                rest, _ = proc.communicate(timeout=PROMPT_END * 5)
                screen += rest
                self.assertEqual(proc.returncode, -sent, "%s: exit status after %s" % (name, sent.name))
                self.assertNotIn(b"? Error", screen)
                self.assertNotIn(STOP_LINE, screen)
                got = read_file(os.path.join(work, "out.txt"))
                self.assertEqual(got, expected, "%s after %s: the result file ends\n%s"
                                 % (name, sent.name, visible(got[-300:])))

    def test_shell_loop_stops(self):
        # A shell loop around the program must end with the interrupted run.
        work = self.fresh_dir()
        answers = os.path.join(work, "answers")
        with open(answers, "wb") as f:
            f.write(b"".join(a + b"\n" for _, a in kadris_steps(hierarchy(13), b"999999")))
        loop = 'while true; do "$0" < "$1"; done'
        term = Terminal(["bash", "-c", loop, program(BUILD, "kadris"), answers], work,
                        interrupt_key=INTERRUPT)
        start = term.wait_for(rb"ITERATION +\d+", 0, quiet=False).end()
        status, seconds, screen = term.interrupt_and_finish()
        self.assertEqual(status, -signal.SIGINT,
                         "the shell loop ended with status %s after Ctrl-C; screen after it:\n%s"
                         % (status, visible(screen[start:][-1500:])))
        self.assertLess(seconds, PROMPT_END, "the shell loop took %.1fs to end" % seconds)
        self.assertEqual(screen.count(b"NAME OF FILE TO STORE RESULTS?"), 1, "the loop started the program again")


if __name__ == "__main__":
    BUILD = build_directory(sys.argv)
    unittest.main(argv=[sys.argv[0]] + sys.argv[2:], verbosity=2)
