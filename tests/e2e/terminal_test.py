#!/usr/bin/env python3
"""kadris and veltor typed at a real terminal (a pseudo-terminal).

At a terminal the keyboard echo shows what is typed and the programs must not
echo it again; the screen, apart from the terminal turning every LF into CR LF,
must read line for line as the transcript that the same answers give through a
pipe, and the result file must be the same.

Usage: terminal_test.py <build directory>
"""
import os
import re
import subprocess
import sys
import unittest

from e2e_support import (ENTER, STOP_LINE, ScratchDirectories, Terminal, build_directory, program, read_file,
                         screen_lines, visible)

BUILD = ""
END_OF_FILE = b"\x04"  # Ctrl-D at the start of a line: the terminal's end of input
ERASE = b"\x7f"        # the terminal's erase key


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


def prompt_pattern(text, line_end):
    return re.escape(text) + (rb"\r*\n" if line_end else b"")


class TerminalDialogue(ScratchDirectories, unittest.TestCase):
    scratch_prefix = "e2e-tty-"

    def terminal(self, name, work):
        return Terminal([program(BUILD, name)], work, erase_echo=True)

    def piped_run(self, name, steps):
        work = self.fresh_dir()
        answers = b"".join(answer + b"\n" for _, _, answer in steps)
        proc = subprocess.run([program(BUILD, name)], input=answers, stdout=subprocess.PIPE,
                              stderr=subprocess.STDOUT, cwd=work, timeout=60)
        self.assertEqual(proc.returncode, 0, "piped %s run failed:\n%s" % (name, visible(proc.stdout)))
        return proc.stdout, read_file(os.path.join(work, "out.txt"))

    def typed_run(self, name, steps):
        """Types every answer only once its prompt is on the screen; returns
        the screen, the result file and, per answer, the screen text between
        the moment it was typed and the next prompt."""
        work = self.fresh_dir()
        term = self.terminal(name, work)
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
        term = self.terminal("veltor", work)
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
        term = self.terminal("kadris", work)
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
    BUILD = build_directory(sys.argv)
    unittest.main(argv=[sys.argv[0]] + sys.argv[2:], verbosity=2)
