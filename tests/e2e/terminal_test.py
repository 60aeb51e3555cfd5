#!/usr/bin/env python3
"""kadris and veltor typed at a real terminal (a pseudo-terminal).

At a terminal the keyboard echo shows what is typed and the programs must not
echo it again; the screen, apart from the terminal turning every LF into CR LF,
must read line for line as the transcript that the same answers give through a
pipe, and the result file must be the same.

Usage: terminal_test.py <build directory>
"""
import errno
import fcntl
import os
import re
import select
import shutil
import subprocess
import sys
import tempfile
import termios
import time
import unittest

BUILD = ""
ENTER = b"\r"          # the key a terminal sends for Enter
END_OF_FILE = b"\x04"  # Ctrl-D at the start of a line: the terminal's end of input
ERASE = b"\x7f"        # the terminal's erase key


def program(name):
    return os.path.join(BUILD, name, name)


def visible(data):
    return "".join("<CR>" if b == 13 else "<LF>\n" if b == 10 else
                   chr(b) if 32 <= b < 127 else "<%d>" % b for b in data)


def screen_lines(data):
    """The lines of a screen, whatever run of CRs stands before each LF."""
    return re.sub(rb"\r*\n", b"\n", data).split(b"\n")


def become_controlling_terminal():
    fcntl.ioctl(0, termios.TIOCSCTTY, 0)


class Terminal:
    """One program run on the slave side of a fresh pseudo-terminal."""

    def __init__(self, argv, cwd, env=None):
        self.master, slave = os.openpty()
        attrs = termios.tcgetattr(slave)
        attrs[0] |= termios.ICRNL
        attrs[1] |= termios.OPOST | termios.ONLCR
        attrs[3] |= termios.ECHO | termios.ICANON | termios.ISIG | termios.ECHOE
        termios.tcsetattr(slave, termios.TCSANOW, attrs)
        self.proc = subprocess.Popen(argv, stdin=slave, stdout=slave, stderr=slave, cwd=cwd,
                                     env=env, start_new_session=True,
                                     preexec_fn=become_controlling_terminal)
        os.close(slave)
        self.screen = bytearray()
        self.closed = False

    def _pump(self, timeout):
        if self.closed:
            time.sleep(timeout)
            return False
        ready, _, _ = select.select([self.master], [], [], timeout)
        if not ready:
            return False
        try:
            data = os.read(self.master, 65536)
        except OSError as e:
            if e.errno != errno.EIO:
                raise
            data = b""
        if not data:
            self.closed = True
            return False
        self.screen += data
        return True

    def wait_for(self, pattern, start=0, timeout=20.0):
        """Waits until the screen from `start` on matches `pattern` and the
        program has gone quiet; returns the match."""
        deadline = time.monotonic() + timeout
        regex = re.compile(pattern)
        while True:
            found = regex.search(bytes(self.screen), start)
            if found:
                while self._pump(0.1):
                    pass
                return regex.search(bytes(self.screen), start)
            if time.monotonic() > deadline:
                raise AssertionError("waited %.0fs for %r; the screen holds:\n%s" % (
                    timeout, pattern, visible(bytes(self.screen[start:]))))
            self._pump(0.05)

    def type(self, keys):
        os.write(self.master, keys)

    def finish(self, timeout=30.0):
        deadline = time.monotonic() + timeout
        while self.proc.poll() is None or not self.closed:
            if time.monotonic() > deadline:
                self.proc.kill()
                self.proc.wait()
                raise AssertionError("the program did not end within %.0fs; the screen holds:\n%s" % (
                    timeout, visible(bytes(self.screen[-2000:]))))
            self._pump(0.05)
            if self.proc.poll() is not None:
                # Whatever is still in the terminal after the program has gone.
                while self._pump(0.05):
                    pass
                break
        os.close(self.master)
        return self.proc.returncode, bytes(self.screen)


def read_file(path):
    with open(path, "rb") as f:
        return f.read()


# Each step: the prompt text, whether a line end follows it before the answer,
# and the answer typed.
KADRIS_STEPS = [
    (b"NAME OF FILE TO STORE RESULTS?", False, b"out.txt"),
    (b"NUMBER OF SPECIES IN THE BINARY MATRIX?", True, b"2"),
    (b"GIVE ROW  1 OF THE BINARY MATRIX", True, b"0 1"),
    (b"GIVE ROW  2 OF THE BINARY MATRIX", True, b"0 0"),
    (b"NUMBER OF ITERATIONS?", True, b"6"),
]
VELTOR_STEPS = [
    (b"NUMBER OF SPECIES?", True, b"3"),
    (b"NUMBER OF ITERATIONS?", True, b"4"),
    (b"THAN IN MONOCULTURE (THETA; F5.3)?", True, b".5"),
    (b"NAME OF FILE TO STORE RESULTS?", True, b"out.txt"),
]
STOP_LINE = b"Stop - Program terminated."


def prompt_pattern(text, line_end):
    return re.escape(text) + (rb"\r*\n" if line_end else b"")


class TerminalDialogue(unittest.TestCase):
    def setUp(self):
        self.dirs = []

    def tearDown(self):
        for d in self.dirs:
            shutil.rmtree(d, ignore_errors=True)

    def fresh_dir(self):
        d = tempfile.mkdtemp(prefix="e2e-tty-")
        self.dirs.append(d)
        return d

    def piped_run(self, name, steps):
        work = self.fresh_dir()
        answers = b"".join(answer + b"\n" for _, _, answer in steps)
        proc = subprocess.run([program(name)], input=answers, stdout=subprocess.PIPE,
                              stderr=subprocess.STDOUT, cwd=work, timeout=60)
        self.assertEqual(proc.returncode, 0, "piped %s run failed:\n%s" % (name, visible(proc.stdout)))
        return proc.stdout, read_file(os.path.join(work, "out.txt"))

    def typed_run(self, name, steps):
        """Types every answer only once its prompt is on the screen; returns
        the screen, the result file and, per answer, the screen text between
        the moment it was typed and the next prompt."""
        work = self.fresh_dir()
        term = Terminal([program(name)], work)
        segments = []
        typed_at = None
        for text, line_end, answer in steps:
            found = term.wait_for(prompt_pattern(text, line_end), 0 if typed_at is None else typed_at)
            if typed_at is not None:
                segments.append(bytes(term.screen[typed_at:found.start()]))
            typed_at = len(term.screen)
            term.type(answer + ENTER)
        found = term.wait_for(re.escape(STOP_LINE), typed_at)
        segments.append(bytes(term.screen[typed_at:found.start()]))
        status, screen = term.finish()
        self.assertEqual(status, 0, "%s at a terminal ended with %s; screen:\n%s" % (name, status, visible(screen)))
        return screen, read_file(os.path.join(work, "out.txt")), segments

    def check_program(self, name, steps):
        piped_screen, piped_result = self.piped_run(name, steps)
        screen, result, segments = self.typed_run(name, steps)
        for (_, _, answer), segment in zip(steps, segments):
            self.assertEqual(segment.count(answer), 1,
                             "%s: the answer %r shows %d times after it was typed (the terminal's echo "
                             "must be the only one):\n%s" % (name, answer, segment.count(answer), visible(segment)))
        self.assertNotIn(b"\r\r\r", screen, "%s writes a CR of its own before a line end" % name)
        self.assertEqual(screen_lines(screen), screen_lines(piped_screen),
                         "%s: the terminal screen and the piped transcript differ\n--- terminal:\n%s\n--- pipe:\n%s"
                         % (name, visible(screen), visible(piped_screen)))
        self.assertTrue(piped_result.endswith(b"\r\n\x1a"), "%s: result file not closed: %s" % (
            name, visible(piped_result[-80:])))
        self.assertEqual(result, piped_result, "%s: the result file differs between the terminal and the pipe" % name)

    def test_kadris_terminal_screen_matches_pipe_transcript(self):
        self.check_program("kadris", KADRIS_STEPS)

    def test_veltor_terminal_screen_matches_pipe_transcript(self):
        self.check_program("veltor", VELTOR_STEPS)

    def test_kadris_name_shares_the_prompt_line(self):
        screen, _, _ = self.typed_run("kadris", KADRIS_STEPS)
        self.assertIn(b"\nNAME OF FILE TO STORE RESULTS?out.txt\r\n NUMBER OF SPECIES IN THE BINARY MATRIX?", screen,
                      "the name is not typed right after its prompt:\n%s" % visible(screen[:600]))

    def test_erase_key_edits_the_answer(self):
        # "5", erased, then "3": the program must read 3 species.
        _, piped_result = self.piped_run("veltor", VELTOR_STEPS)
        work = self.fresh_dir()
        term = Terminal([program("veltor")], work)
        answers = [b"5" + ERASE + b"3", b"4", b".5", b"out.txt"]
        start = 0
        for (text, line_end, _), answer in zip(VELTOR_STEPS, answers):
            start = term.wait_for(prompt_pattern(text, line_end), start).end()
            term.type(answer + ENTER)
        term.wait_for(re.escape(STOP_LINE), start)
        status, screen = term.finish()
        self.assertEqual(status, 0, visible(screen))
        self.assertEqual(read_file(os.path.join(work, "out.txt")), piped_result,
                         "an erased character reached the program")

    def test_end_of_file_key_at_a_prompt(self):
        # Ctrl-D on an empty line ends the input: the end-of-input report.
        work = self.fresh_dir()
        term = Terminal([program("kadris")], work)
        start = term.wait_for(prompt_pattern(*KADRIS_STEPS[0][:2])).end()
        term.type(b"out.txt" + ENTER)
        start = term.wait_for(prompt_pattern(*KADRIS_STEPS[1][:2]), start).end()
        term.type(END_OF_FILE)
        status, screen = term.finish()
        self.assertEqual(status, 1, "exit status %s after the end of input; screen:\n%s" % (status, visible(screen)))
        self.assertEqual(screen.count(b"? Error"), 1, visible(screen))
        self.assertRegex(screen[start:], rb"\r\n\? Error: Operation error in file USER\r\r?\n"
                                         rb"  Error Code 1298, Status  0003\r\r?\nPC = ")
        self.assertEqual(read_file(os.path.join(work, "out.txt")), b"\x1a",
                         "the result file opened before the end of input must be closed empty")


if __name__ == "__main__":
    if len(sys.argv) < 2:
        sys.exit("usage: terminal_test.py <build directory>")
    BUILD = os.path.abspath(sys.argv[1])
    unittest.main(argv=[sys.argv[0]] + sys.argv[2:], verbosity=2)
