#!/usr/bin/env python3
"""kadris and veltor against what goes wrong: a full disk, a result file that
cannot be created, the end of the input at every prompt, odd bytes and line
ends in the answers, every rule of the result file name, and species counts
that the tables cannot hold. All runs go through pipes.

Usage: faults_test.py <build directory>
"""
import os
import re
import resource
import shutil
import stat
import subprocess
import sys
import unittest

from e2e_support import COLUMN_HEADER, STOP_LINE, ScratchDirectories, build_directory, hierarchy, program, visible

BUILD = ""
STOP_RECORD = STOP_LINE + b"\r\n"
REPORT = re.compile(rb"\r\n\? Error: (?P<message>[^\r\n]*)\r\n"
                    rb"  Error Code(?P<code>[ \d]{5})(?:, Status  (?P<status>[0-9A-F]{4}))?\r\n"
                    rb"PC =( [0-9A-F]{4}):( [0-9A-F]{4}); SS =( [0-9A-F]{4}), FP =( [0-9A-F]{4}), "
                    rb"SP =( [0-9A-F]{4})\r\n")
KADRIS_ANSWERS = [b"out.txt", b"2", b"0 1", b"0 0", b"6"]
VELTOR_ANSWERS = [b"3", b"4", b".5", b"out.txt"]
KADRIS_SPECIES_REFUSED = b" THE NUMBER OF SPECIES MUST BE FROM 2 TO 13\r\n"
VELTOR_SPECIES_REFUSED = b" THE NUMBER OF SPECIES MUST BE 13 OR LESS\r\n"


def lines(answers, end=b"\n"):
    return b"".join(a + end for a in answers)


def hierarchy_answers(n):
    """The strict hierarchy of n species typed in: the count, then the rows."""
    return [b"%d" % n] + hierarchy(n)


class Run:
    def __init__(self, status, screen, work):
        self.status = status
        self.screen = screen
        self.work = work

    def files(self):
        return sorted(os.listdir(self.work))

    def file(self, name):
        with open(os.path.join(self.work, os.fsdecode(name) if isinstance(name, bytes) else name), "rb") as f:
            return f.read()


class Faults(ScratchDirectories, unittest.TestCase):
    scratch_prefix = "e2e-faults-"

    def tearDown(self):
        # The read-only directories must be opened up before they can go.
        for d in self.dirs:
            for root, subdirs, _ in os.walk(d):
                for s in subdirs:
                    p = os.path.join(root, s)
                    if not os.path.islink(p):
                        os.chmod(p, 0o755)
        super().tearDown()

    def run_program(self, name, answers, work=None, env=None, file_size_limit=None, prefix=()):
        work = work or self.fresh_dir()
        preexec = None
        if file_size_limit is not None:
            def preexec():
                resource.setrlimit(resource.RLIMIT_FSIZE, (file_size_limit, file_size_limit))
        # Keeping the parent's ignored SIGXFSZ makes a write past the size
        # limit fail like a write to a full disk instead of killing the program.
        proc = subprocess.run(list(prefix) + [program(BUILD, name)], input=answers, stdout=subprocess.PIPE,
                              stderr=subprocess.STDOUT, cwd=work, env=env, timeout=120,
                              preexec_fn=preexec, restore_signals=file_size_limit is None)
        self.assertGreaterEqual(proc.returncode, 0, "%s died of signal %d on the answers %r; screen ends:\n%s"
                                % (name, -proc.returncode, answers[:200], visible(proc.stdout[-800:])))
        return Run(proc.returncode, proc.stdout, work)

    def normal_run(self, name, answers):
        run = self.run_program(name, lines(answers))
        self.assertEqual(run.status, 0, "the plain %s run failed:\n%s" % (name, visible(run.screen[-800:])))
        self.assertTrue(run.screen.endswith(STOP_RECORD))
        return run

    def assert_report(self, run, message, code, status, what=""):
        what = what or "answers"
        count = run.screen.count(b"? Error")
        self.assertEqual(count, 1, "%s: %d error reports, expected one; screen ends:\n%s"
                         % (what, count, visible(run.screen[-1200:])))
        found = REPORT.search(run.screen)
        self.assertIsNotNone(found, "%s: the report is not laid out as a report:\n%s"
                             % (what, visible(run.screen[-600:])))
        self.assertEqual(found.group("message"), message, "%s: report message" % what)
        self.assertEqual(int(found.group("code")), code, "%s: error code" % what)
        self.assertEqual(found.group("status"), None if status is None else b"%04X" % status,
                         "%s: report status" % what)
        self.assertNotIn(STOP_LINE, run.screen, "%s: a stop line with the report" % what)
        self.assertEqual(run.status, 1, "%s: exit status after the report" % what)

    # --- a full disk and a result file that cannot be created -------------

    def test_result_file_on_a_full_device(self):
        cases = [("kadris", hierarchy_answers(13) + [b"1"], 0), ("veltor", [b"2", b"1", b".5"], 3)]
        for name, answers, name_at in cases:
            with self.subTest(program=name):
                work = self.fresh_dir()
                os.symlink("/dev/full", os.path.join(work, "full.txt"))
                answers = answers[:name_at] + [b"full.txt"] + answers[name_at:]
                run = self.run_program(name, lines(answers), work)
                self.assert_report(run, b"Device full error in file full.txt", 1008, 8, name)
                self.assertEqual(os.readlink(os.path.join(work, "full.txt")), "/dev/full")

    def test_disk_fills_during_the_path_listing(self):
        answers = [b"big.txt"] + hierarchy_answers(13) + [b"1"]
        full = self.normal_run("kadris", answers).file("big.txt")
        records = full.split(b"\r\n")
        listing = records[2:records.index(b"." * 38) - 1]
        self.assertEqual(len(listing), 8178, "the 13-species hierarchy lists every set of 2 or more species")
        limit = 50000
        listing_start = len(b"\r\n".join(records[:2])) + 2
        listing_end = listing_start + len(b"\r\n".join(listing))
        self.assertTrue(listing_start < limit < listing_end)
        run = self.run_program("kadris", lines(answers), file_size_limit=limit)
        self.assert_report(run, b"Device full error in file big.txt", 1008, 8, "disk full at byte %d" % limit)
        got = run.file("big.txt")
        self.assertEqual(got, full[:limit], "the result file must hold exactly what the disk took: %d bytes, "
                         "expected the first %d of the full listing" % (len(got), limit))
        self.assertNotIn(b"CALCULATING", run.screen, "the run went on after the disk was full")

    def test_disk_fills_during_the_loop_report(self):
        answers = [b"13", b"20", b".5", b"big.txt"]
        full = self.normal_run("veltor", answers).file("big.txt")
        limit = 100000
        self.assertGreater(len(full), 2 * limit)
        run = self.run_program("veltor", lines(answers), file_size_limit=limit)
        self.assert_report(run, b"Device full error in file big.txt", 1008, 8, "veltor disk full")
        self.assertEqual(run.file("big.txt"), full[:limit])

    def test_disk_full_names_the_statement_that_met_it(self):
        # The result file is written in blocks, yet the place line names the
        # statement, record and item whose bytes the disk refused first, and
        # the file holds every byte before them.
        answers = [b"13", b"20", b".5", b"big.txt"]
        full = self.normal_run("veltor", answers).file("big.txt")
        records = full.split(b"\r\n")
        starts = [0]
        for r in records:
            starts.append(starts[-1] + len(r) + 2)
        third = records.index(b" LOOP LENGTH:   3")
        cases = [  # byte the disk refuses first, place line expected
            (starts[third], b"PC = 2100: 0061; SS = 0007, FP = 0001, SP = 0001"),      # length line
            (starts[third + 1] + 5, b"PC = 2100: 0061; SS = 0007, FP = 0002, SP = 0001"),  # column heading
            (starts[third + 2] + 10, b"PC = 2100: 0063; SS = 0007, FP = 0001, SP = 0001"),  # zero row
            (starts[third - 3] + 34, b"PC = 2100: 0064; SS = 0007, FP = 0001, SP = 0002"),  # a row's line end
        ]
        for limit, place in cases:
            with self.subTest(limit=limit):
                run = self.run_program("veltor", lines(answers), file_size_limit=limit)
                self.assert_report(run, b"Device full error in file big.txt", 1008, 8, "disk full at %d" % limit)
                self.assertIn(b"\r\n" + place + b"\r\n", run.screen, visible(run.screen[-300:]))
                self.assertEqual(run.file("big.txt"), full[:limit])

    def test_disk_fills_under_the_closing_bytes(self):
        # Only the end-of-file byte finds no room: the loss is not silent. The
        # stop line is followed by the Device full report and the run fails.
        full = self.normal_run("kadris", KADRIS_ANSWERS).file("out.txt")
        run = self.run_program("kadris", lines(KADRIS_ANSWERS), file_size_limit=len(full) - 1)
        self.assertIn(STOP_RECORD + b"\r\n? Error: Device full error in file out.txt\r\n"
                      b"  Error Code 1008, Status  0008\r\nPC = 4300: 0002;", run.screen,
                      visible(run.screen[-400:]))
        self.assertEqual(run.screen.count(b"? Error"), 1)
        self.assertEqual(run.status, 1)
        self.assertEqual(run.file("out.txt"), full[:-1])

    def test_result_file_name_taken_by_a_directory(self):
        for name, answers in (("kadris", [b"X"] + KADRIS_ANSWERS[1:]), ("veltor", VELTOR_ANSWERS[:3] + [b"X"])):
            with self.subTest(program=name):
                work = self.fresh_dir()
                os.mkdir(os.path.join(work, "X"))
                run = self.run_program(name, lines(answers), work)
                self.assert_report(run, b"Device full error in file X", 1003, 8, name)
                self.assertEqual(os.listdir(os.path.join(work, "X")), [])
                self.assertEqual(run.files(), ["X"])
                if name == "kadris":
                    self.assertNotIn(b"NUMBER OF SPECIES", run.screen, "the dialogue went on after the failure")

    def test_result_file_in_a_read_only_directory(self):
        top = self.fresh_dir()
        os.chmod(top, 0o755)
        prefix = ()
        if os.geteuid() == 0:
            setpriv = shutil.which("setpriv")
            if setpriv is None:
                self.skipTest("running as root, which may write anywhere, and setpriv is not available")
            prefix = (setpriv, "--reuid=65534", "--regid=65534", "--clear-groups")
            probe = subprocess.run(list(prefix) + [program(BUILD, "kadris")], input=b"", stdout=subprocess.PIPE,
                                   stderr=subprocess.STDOUT, cwd=top, timeout=30)
            if b"? Error" not in probe.stdout:
                self.skipTest("running as root and the program cannot be run as user 65534: %r"
                              % probe.stdout[-200:])
        work = os.path.join(top, "ro")
        os.mkdir(work)
        os.chmod(work, stat.S_IRUSR | stat.S_IXUSR | stat.S_IRGRP | stat.S_IXGRP | stat.S_IROTH | stat.S_IXOTH)
        for name, answers in (("kadris", KADRIS_ANSWERS), ("veltor", VELTOR_ANSWERS)):
            with self.subTest(program=name):
                run = self.run_program(name, lines(answers), work, prefix=prefix)
                self.assert_report(run, b"Device full error in file out.txt", 1003, 8, name)
                self.assertEqual(run.files(), [])

    # --- the end of the input -------------------------------------------

    def kadris_file_before_the_final_table(self):
        full = self.normal_run("kadris", KADRIS_ANSWERS).file("out.txt")
        at = full.find(COLUMN_HEADER)
        self.assertGreater(at, 0)
        return full[:at + len(COLUMN_HEADER)] + b"\x1a"

    def check_end_of_input_at_every_prompt(self, name, answers, check):
        """Runs the program with the input ending at each prompt in turn, by
        nothing more or by Ctrl-Z, checks the report, then check(k, run, what)."""
        for k in range(len(answers)):
            for how, typed in (("nothing more", lines(answers[:k])),
                               ("Ctrl-Z", lines(answers[:k] + [b"\x1a"] + answers[k:]))):
                with self.subTest(prompt=k + 1, input=how):
                    run = self.run_program(name, typed)
                    what = "%s, %s at prompt %d" % (name, how, k + 1)
                    self.assert_report(run, b"Operation error in file USER", 1298, 3, what)
                    check(k, run, what)

    def test_kadris_end_of_input_at_every_prompt(self):
        before_table = self.kadris_file_before_the_final_table()
        # What the result file holds when the input ends at each prompt.
        expected = [None, b"\x1a", b"\x1a", b"\x1a", before_table]

        def check(k, run, what):
            if expected[k] is None:
                self.assertEqual(run.files(), [], "%s: a file made before its name was read" % what)
            else:
                got = run.file("out.txt")
                self.assertEqual(got, expected[k], "%s: result file ends\n%s" % (what, visible(got[-200:])))

        self.check_end_of_input_at_every_prompt("kadris", KADRIS_ANSWERS, check)

    def test_veltor_end_of_input_at_every_prompt(self):
        def check(_, run, what):
            self.assertEqual(run.files(), [], "%s: the result file is opened after the last answer" % what)

        self.check_end_of_input_at_every_prompt("veltor", VELTOR_ANSWERS, check)

    def test_text_before_ctrl_z_is_read_and_the_next_read_fails(self):
        run = self.run_program("kadris", b"out.txt\n2\x1a\n0 1\n0 0\n6\n")
        self.assert_report(run, b"Operation error in file USER", 1298, 3, "2 then Ctrl-Z")
        self.assertIn(b"GIVE ROW  1 OF THE BINARY MATRIX", run.screen, "the 2 before Ctrl-Z was not read")
        self.assertNotIn(b"GIVE ROW  2", run.screen)
        self.assertEqual(run.file("out.txt"), b"\x1a")

    def test_last_line_without_line_end(self):
        plain = self.normal_run("kadris", KADRIS_ANSWERS)
        run = self.run_program("kadris", lines(KADRIS_ANSWERS)[:-1])
        self.assertEqual(run.status, 0, visible(run.screen[-400:]))
        self.assertEqual(run.screen, plain.screen)
        self.assertEqual(run.file("out.txt"), plain.file("out.txt"))

    # --- odd bytes and line ends in the answers --------------------------

    def test_long_lines_give_their_first_126_characters(self):
        cases = [
            ("kadris", KADRIS_ANSWERS,
             [b"out.txt" + b" " * 150, b"02" + b"9" * 198, b"0 1" + b" 7" * 90, b"0 0" + b"#" * 140,
              b"000006" + b"x" * 300]),
            ("veltor", VELTOR_ANSWERS,
             [b"3," + b"z" * 200, b"     4" + b"x" * 130, b".5" + b" " * 160, b"out.txt" + b" " * 127]),
        ]
        for name, plain_answers, long_answers in cases:
            with self.subTest(program=name):
                plain = self.normal_run(name, plain_answers)
                run = self.run_program(name, lines(long_answers))
                self.assertEqual(run.status, 0, "%s with long lines:\n%s" % (name, visible(run.screen[-600:])))
                self.assertEqual(run.file("out.txt"), plain.file("out.txt"),
                                 "%s: characters past a line's fields changed the run" % name)
                for answer in long_answers:
                    if len(answer) > 126:
                        self.assertIn(answer[:126] + b"\r\n", run.screen,
                                      "%s: the line is not cut at 126 characters" % name)
                        self.assertNotIn(answer[:127], run.screen)

    def test_nul_and_high_bytes(self):
        integer = (b"Data format error in file USER", 1274, 14)
        real = (b"Data format error in file USER", 1236, 14)

        def bad_name(name):
            return (b"File name error in file " + name, 1007, 7)

        # (program, answers, expected): expected is the report, or the name of
        # the result file that a normal run makes.
        cases = [
            ("kadris", [b"out.txt", b"\x002"] + KADRIS_ANSWERS[2:], integer),
            ("kadris", [b"out.txt", b"\xff2"] + KADRIS_ANSWERS[2:], integer),
            ("kadris", [b"out.txt", b"2", b"0 \xe9"] + KADRIS_ANSWERS[3:], integer),
            ("kadris", KADRIS_ANSWERS[:4] + [b"6\x00"], integer),
            ("veltor", [b"3\x00"] + VELTOR_ANSWERS[1:], integer),
            ("veltor", [b"3", b"4", b"\x80"] + VELTOR_ANSWERS[3:], real),
            ("veltor", [b"3", b"4", b".5\x005"] + VELTOR_ANSWERS[3:], real),
            ("kadris", [b"a\x00b.txt"] + KADRIS_ANSWERS[1:], bad_name(b"a\x00b.txt")),
            ("kadris", [b"a\x7fb.txt"] + KADRIS_ANSWERS[1:], bad_name(b"a\x7fb.txt")),
            # A typed byte 255 is a character like any other, not the request
            # for a scratch file.
            ("kadris", [b"\xff"] + KADRIS_ANSWERS[1:], bad_name(b"\xff")),
            ("veltor", VELTOR_ANSWERS[:3] + [b"\xff"], bad_name(b"\xff")),
            ("veltor", VELTOR_ANSWERS[:3] + [b"\xfd.txt"], bad_name(b"\xfd.txt")),
            ("kadris", [b"r\xe9s.txt"] + KADRIS_ANSWERS[1:], b"r\xe9s.txt"),
            ("veltor", VELTOR_ANSWERS[:3] + [b"\x80\xfc.txt"], b"\x80\xfc.txt"),
        ]
        plain = {name: self.normal_run(name, answers).file("out.txt")
                 for name, answers in (("kadris", KADRIS_ANSWERS), ("veltor", VELTOR_ANSWERS))}
        for name, answers, expected in cases:
            with self.subTest(program=name, answers=answers):
                run = self.run_program(name, lines(answers))
                what = "%s %r" % (name, answers)
                if isinstance(expected, tuple):
                    self.assert_report(run, *expected, what=what)
                else:
                    self.assertEqual(run.status, 0, "%s: %s" % (what, visible(run.screen[-600:])))
                    self.assertEqual(run.files(), [os.fsdecode(expected)])
                    self.assertEqual(run.file(expected), plain[name])

    def test_cr_lf_and_cr_line_ends_read_like_lf(self):
        for name, answers in (("kadris", KADRIS_ANSWERS), ("veltor", VELTOR_ANSWERS)):
            plain = self.normal_run(name, answers)
            for end in (b"\r\n", b"\r"):
                with self.subTest(program=name, line_end=end):
                    run = self.run_program(name, lines(answers, end))
                    self.assertEqual(run.status, 0, visible(run.screen[-600:]))
                    self.assertEqual(run.screen, plain.screen, "%s with %r line ends: the screen differs:\n%s"
                                     % (name, end, visible(run.screen)))
                    self.assertEqual(run.file("out.txt"), plain.file("out.txt"))

    def test_tabs_in_numeric_fields_read_as_zeros(self):
        cases = [
            ("veltor", [b"1\t", b"5\t", b"5\t", b"out.txt"], [b"10", b"50", b".05", b"out.txt"]),
            ("veltor", [b"\t3", b"\t\t\t\t\t4", b"\t.5", b"out.txt"], VELTOR_ANSWERS),
            ("kadris", [b"out.txt", b"\t2", b"\t 1", b"\t \t", b"\t\t\t\t\t6"], KADRIS_ANSWERS),
        ]
        for name, with_tabs, plain_answers in cases:
            with self.subTest(program=name, answers=with_tabs):
                plain = self.normal_run(name, plain_answers)
                run = self.run_program(name, lines(with_tabs))
                self.assertEqual(run.status, 0, visible(run.screen[-600:]))
                self.assertEqual(run.file("out.txt"), plain.file("out.txt"),
                                 "%s: %r does not read as %r" % (name, with_tabs, plain_answers))

    # --- the result file name ---------------------------------------------

    def test_file_name_rules(self):
        refused = [
            (b"abcdefghijklmnopqrstuv", 1007, b"abcdefghijklmnopqrstu"),
            (b"a:abcdefgh.txt.ignored", 1007, b"a:abcdefgh.txt.ignore"),
            (b" out.txt", 1007, b" out.txt"),
            (b"ab c.txt", 1007, b"ab c.txt"),
            (b"ab\x01c.txt", 1007, b"ab\x01c.txt"),
            (b".txt", 1005, b".txt"),
            (b"a:.txt", 1005, b"a:.txt"),
            (b"abcdefghi.txt", 1005, b"abcdefghi.txt"),
            (b"abcdefghi", 1005, b"abcdefghi"),
            (b"out.text", 1002, b"out.text"),
            (b"a:out.text", 1002, b"a:out.text"),
            (b"user.text", 1002, b"user.text"),
        ]
        refused += [(b"ab%sc.txt" % bytes([c]), 1007, b"ab%sc.txt" % bytes([c])) for c in b'"*+,/;=?']
        for name, code, reported in refused:
            for prog, answers in (("kadris", [name] + KADRIS_ANSWERS[1:]), ("veltor", VELTOR_ANSWERS[:3] + [name])):
                with self.subTest(program=prog, name=name):
                    run = self.run_program(prog, lines(answers))
                    self.assert_report(run, b"File name error in file " + reported, code, 7, "%s %r" % (prog, name))
                    self.assertEqual(run.files(), [])

    def test_accepted_file_names(self):
        plain = self.normal_run("kadris", KADRIS_ANSWERS).file("out.txt")
        for name, created in ((b"a:out.txt", "out.txt"), (b"abcdefgh.txt", "abcdefgh.txt"),
                              (b"a:abcdefgh.txt.ignore", "abcdefgh.txt"), (b"out", "out"),
                              (b"out.txt" + b" " * 40, "out.txt")):
            with self.subTest(name=name):
                run = self.run_program("kadris", lines([name] + KADRIS_ANSWERS[1:]))
                self.assertEqual(run.status, 0, visible(run.screen[-600:]))
                self.assertEqual(run.files(), [created])
                self.assertEqual(run.file(created), plain)

    def test_device_names_send_the_report_to_the_screen(self):
        plain = {name: self.normal_run(name, answers).file("out.txt")
                 for name, answers in (("kadris", KADRIS_ANSWERS), ("veltor", VELTOR_ANSWERS))}
        for name in (b"USER", b"user", b"CON", b"con.txt", b"User.dat"):
            for prog, answers in (("kadris", [name] + KADRIS_ANSWERS[1:]), ("veltor", VELTOR_ANSWERS[:3] + [name])):
                with self.subTest(program=prog, name=name):
                    run = self.run_program(prog, lines(answers))
                    self.assertEqual(run.status, 0, visible(run.screen[-600:]))
                    self.assertEqual(run.files(), [], "%s %r made a disk file" % (prog, name))
                    # Every record of the report shows on the screen in order,
                    # its first character taken as carriage control.
                    at = 0
                    for record in plain[prog][:-1].split(b"\r\n"):
                        body = record[1:]
                        found = run.screen.find(body, at)
                        self.assertGreaterEqual(found, 0, "%s %r: the record %r is not on the screen after byte "
                                                "%d:\n%s" % (prog, name, record, at, visible(run.screen)))
                        at = found + len(body)

    # --- species counts the tables cannot hold ----------------------------

    def test_kadris_refuses_species_counts_outside_2_to_13(self):
        plain = self.normal_run("kadris", KADRIS_ANSWERS)
        prompt = b"NUMBER OF SPECIES IN THE BINARY MATRIX?\r\n"
        for typed in (b"99", b"-5", b"1#Z", b"+", b",", b"0", b"1", b"14", b"-1", b"#E", b"#1"):
            with self.subTest(species=typed):
                run = self.run_program("kadris", lines([b"out.txt", typed] + KADRIS_ANSWERS[1:]))
                self.assertEqual(run.status, 0, "%r: %s" % (typed, visible(run.screen[-600:])))
                self.assertEqual(run.screen.count(KADRIS_SPECIES_REFUSED), 1,
                                 "%r is not refused once:\n%s" % (typed, visible(run.screen[:1200])))
                self.assertIn(typed + b"\r\n" + KADRIS_SPECIES_REFUSED + prompt + b"2\r\n", run.screen,
                              "%r: the refusal does not ask again" % typed)
                self.assertEqual(run.file("out.txt"), plain.file("out.txt"))
        run = self.run_program("kadris", lines([b"out.txt", b"99", b"0", b"14"] + KADRIS_ANSWERS[1:]))
        self.assertEqual(run.status, 0)
        self.assertEqual(run.screen.count(KADRIS_SPECIES_REFUSED), 3)
        self.assertEqual(run.file("out.txt"), plain.file("out.txt"))

    def test_veltor_refuses_species_counts_above_13(self):
        plain = self.normal_run("veltor", VELTOR_ANSWERS)
        for typed in (b"99", b"14", b"#E"):
            with self.subTest(species=typed):
                run = self.run_program("veltor", lines([typed] + VELTOR_ANSWERS))
                self.assertEqual(run.status, 0, visible(run.screen[-600:]))
                self.assertIn(typed + b"\r\n" + VELTOR_SPECIES_REFUSED + b"NUMBER OF SPECIES?\r\n3\r\n", run.screen,
                              "%r is not refused and asked again:\n%s" % (typed, visible(run.screen[:600])))
                self.assertEqual(run.screen.count(VELTOR_SPECIES_REFUSED), 1)
                self.assertEqual(run.file("out.txt"), plain.file("out.txt"))

    def test_veltor_accepts_species_counts_without_loop_lengths(self):
        for typed in (b"0", b"1", b"-5", b""):
            with self.subTest(species=typed):
                run = self.run_program("veltor", lines([typed] + VELTOR_ANSWERS[1:]))
                self.assertEqual(run.status, 0, visible(run.screen[-600:]))
                self.assertNotIn(VELTOR_SPECIES_REFUSED, run.screen)
                self.assertEqual(run.file("out.txt"), b"\x1a", "no loop length, so no record")
        run = self.run_program("veltor", lines([b"13", b"2", b".5", b"out.txt"]))
        self.assertEqual(run.status, 0)
        self.assertNotIn(VELTOR_SPECIES_REFUSED, run.screen)
        self.assertIn(b" LOOP LENGTH:  12\r\n", run.file("out.txt"))


if __name__ == "__main__":
    BUILD = build_directory(sys.argv)
    unittest.main(argv=[sys.argv[0]] + sys.argv[2:], verbosity=2)
