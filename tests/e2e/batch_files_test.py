#!/usr/bin/env python3
"""What kadris-batch and veltor-batch do with the files they are given, one
test per kind of fault a user can meet: an output that is an input or
another output under any spelling (refused before anything is computed, exit
2, nothing touched); the permissions, owner and group of a replaced file
kept, and a file the user may not write refused; symbolic links kept and
their targets written, or refused when they lead nowhere; regular files under
/dev/ replaced like any other; names that hold control characters or bytes
that are not UTF-8 escaped in the picture and in messages; output names up to
the longest a folder takes; --help and --version that cannot be written; and
a fill fraction above 1 refused.

Usage: batch_files_test.py <build directory>
"""
import json
import os
import shutil
import stat
import subprocess
import sys
import unittest
import xml.etree.ElementTree as ElementTree

from e2e_support import ScratchDirectories, build_directory, read_file

BUILD = ""
MATRIX = b"0 1 1\n0 0 1\n0 0 0\n"
NOBODY = 65534


def batch(name):
    return os.path.join(BUILD, "batch", name)


def kadris(*args):
    return [batch("kadris-batch"), "--iterations", "5"] + list(args)


def run(argv, work, stdin=subprocess.DEVNULL, user=None):
    def become():
        os.setgid(user)
        os.setuid(user)
    proc = subprocess.run(argv, cwd=work, stdin=stdin, stdout=subprocess.PIPE, stderr=subprocess.PIPE, timeout=120,
                          preexec_fn=become if user is not None else None)
    return proc.returncode, proc.stdout, proc.stderr.decode("utf-8")


def listing(work):
    return sorted(os.listdir(work))


class Files(ScratchDirectories, unittest.TestCase):
    scratch_prefix = "e2e-files-"

    def work_with_matrix(self):
        work = self.fresh_dir()
        os.chmod(work, 0o777)
        with open(os.path.join(work, "m.csv"), "wb") as f:
            f.write(MATRIX)
        return work

    def assert_refused(self, argv, work, pattern, before):
        code, out, err = run(argv, work)
        self.assertEqual((code, out), (2, b""), err)
        self.assertRegex(err, pattern)
        self.assertEqual(err.count("\n"), 1, err)
        self.assertEqual(listing(work), before)

    def test_an_output_that_is_the_input_is_refused(self):
        for spelling in ("./m.csv", "$PWD/m.csv", "sub/../m.csv", "hard.csv", "soft.csv", "-"):
            with self.subTest(spelling):
                work = self.work_with_matrix()
                os.mkdir(os.path.join(work, "sub"))
                os.link(os.path.join(work, "m.csv"), os.path.join(work, "hard.csv"))
                os.symlink("m.csv", os.path.join(work, "soft.csv"))
                before = listing(work)
                if spelling == "-":  # the matrix from standard input, the output the same file
                    with open(os.path.join(work, "m.csv"), "rb") as stdin:
                        code, out, err = run(kadris("--format", "csv", "--output", "m.csv", "-"), work, stdin=stdin)
                    self.assertEqual(code, 2, err)
                    self.assertRegex(err, r"^kadris-batch: --output m\.csv: expected a file other than the matrix "
                                          r"file <stdin>\n$")
                else:
                    output = spelling.replace("$PWD", work)
                    self.assert_refused(kadris("--format", "csv", "--output", output, "m.csv"), work,
                                        r"^kadris-batch: --output .*: expected a file other than the matrix file "
                                        r"m\.csv\n$", before)
                self.assertEqual(read_file(os.path.join(work, "m.csv")), MATRIX)
        # The picture onto the matrix, and the result appended to it by the shell.
        work = self.work_with_matrix()
        self.assert_refused(kadris("--plot", "./m.csv", "m.csv"), work, r"--plot \./m\.csv: expected a file other "
                            r"than the matrix file m\.csv", ["m.csv"])
        with open(os.path.join(work, "m.csv"), "ab") as stdout:
            proc = subprocess.run(kadris("m.csv"), cwd=work, stdout=stdout, stderr=subprocess.PIPE)
        self.assertEqual(proc.returncode, 2)
        self.assertIn(b"standard output: expected a file other than the matrix file m.csv", proc.stderr)
        self.assertEqual(read_file(os.path.join(work, "m.csv")), MATRIX)

    def test_two_outputs_that_are_one_file_are_refused_whether_it_exists_or_not(self):
        for exists in (False, True):
            for spelling in ("./x.txt", "$PWD/x.txt", "sub/../x.txt", "link.txt"):
                with self.subTest(spelling, exists=exists):
                    work = self.work_with_matrix()
                    os.mkdir(os.path.join(work, "sub"))
                    os.symlink("x.txt", os.path.join(work, "link.txt"))
                    if exists:
                        with open(os.path.join(work, "x.txt"), "w") as f:
                            f.write("kept")
                    before = listing(work)
                    plot = spelling.replace("$PWD", work)
                    self.assert_refused(kadris("--output", "x.txt", "--plot", plot, "m.csv"), work,
                                        r"^kadris-batch: --plot .*: expected a file other than the --output file\n$",
                                        before)
                    self.assert_refused([batch("veltor-batch"), "--species", "3", "--theta", ".5", "--iterations",
                                         "5", "--output", "x.txt", "--plot", plot], work, r"--plot .*: expected a "
                                        r"file other than the --output file", before)
                    if exists:
                        self.assertEqual(read_file(os.path.join(work, "x.txt")), b"kept")

    def test_a_replaced_file_keeps_its_permissions_owner_and_group(self):
        work = self.work_with_matrix()
        result = os.path.join(work, "r.txt")
        for mode in (0o600, 0o640, 0o755):
            with self.subTest(mode=oct(mode)):
                with open(result, "w") as f:
                    f.write("old")
                os.chmod(result, mode)
                if os.geteuid() == 0:
                    os.chown(result, NOBODY, NOBODY)
                code, _, err = run(kadris("--output", "r.txt", "m.csv"), work)
                self.assertEqual((code, err), (0, ""))
                info = os.stat(result)
                self.assertEqual(stat.S_IMODE(info.st_mode), mode)
                if os.geteuid() == 0:
                    self.assertEqual((info.st_uid, info.st_gid), (NOBODY, NOBODY))
                self.assertTrue(read_file(result).endswith(b"\r\n\x1a"))
        self.assertEqual(listing(work), ["m.csv", "r.txt"])

    def test_a_file_the_user_may_not_write_is_refused(self):
        # As a shell redirection refuses it: access(W_OK) decides, so the
        # run is made as a user other than root.
        work = self.work_with_matrix()
        result = os.path.join(work, "r.txt")
        with open(result, "w") as f:
            f.write("kept")
        os.chmod(result, 0o444)
        user = NOBODY if os.geteuid() == 0 else None
        code, out, err = run(kadris("--output", "r.txt", "m.csv"), work, user=user)
        self.assertEqual((code, out), (2, b""), err)
        self.assertEqual(err, "kadris-batch: --output r.txt: cannot be written: Permission denied\n")
        self.assertEqual(read_file(result), b"kept")
        self.assertEqual(listing(work), ["m.csv", "r.txt"])

    def test_symbolic_links_are_kept_and_their_targets_written(self):
        work = self.work_with_matrix()
        os.mkdir(os.path.join(work, "data"))
        cases = [
            ("to a file", "data/old.txt", True),
            ("to a file not there yet", "data/new.txt", False),
            ("to a link to a file not there yet", "chain.txt", False),
        ]
        os.symlink("data/chained.txt", os.path.join(work, "chain.txt"))
        for what, target, exists in cases:
            with self.subTest(what):
                link = os.path.join(work, "link.txt")
                if os.path.lexists(link):
                    os.remove(link)
                os.symlink(target, link)
                if exists:
                    with open(os.path.join(work, target), "w") as f:
                        f.write("old")
                code, _, err = run(kadris("--format", "csv", "--output", "link.txt", "m.csv"), work)
                self.assertEqual((code, err), (0, ""))
                self.assertTrue(os.path.islink(link))
                self.assertEqual(os.readlink(link), target)
                self.assertTrue(read_file(link).startswith(b"FILE,L,T,THETA,M,MEAN,EXACT_MEAN,P_AT_LEAST_M,"))
        self.assertEqual(sorted(os.listdir(os.path.join(work, "data"))), ["chained.txt", "new.txt", "old.txt"])
        # A link that leads nowhere is refused, naming it.
        os.symlink("missing/r.txt", os.path.join(work, "nowhere.txt"))
        os.symlink("loop-b.txt", os.path.join(work, "loop-a.txt"))
        os.symlink("loop-a.txt", os.path.join(work, "loop-b.txt"))
        before = listing(work)
        self.assert_refused(kadris("--output", "nowhere.txt", "m.csv"), work,
                            r"^kadris-batch: --output nowhere\.txt: the symbolic link leads to .*missing/r\.txt, in a "
                            r"folder that does not exist\n$", before)
        self.assert_refused(kadris("--plot", "loop-a.txt", "m.csv"), work,
                            r"^kadris-batch: --plot loop-a\.txt: expected a file, found a loop of symbolic links\n$",
                            before)

    def test_regular_files_under_dev_are_replaced_like_any_other(self):
        if not os.path.isdir("/dev/shm") or not os.access("/dev/shm", os.W_OK):
            self.skipTest("no /dev/shm to write")
        work = self.work_with_matrix()
        name = "/dev/shm/e2e-files-%d.csv" % os.getpid()
        try:
            for exists in (False, True):
                with self.subTest(exists=exists):
                    if exists:
                        with open(name, "w") as f:
                            f.write("old text that is longer than the result will be " * 100)
                    code, _, err = run(kadris("--format", "csv", "--output", name, "m.csv"), work)
                    self.assertEqual((code, err), (0, ""))
                    self.assertTrue(read_file(name).startswith(b"FILE,L,T,THETA,M,MEAN,EXACT_MEAN,P_AT_LEAST_M,"))
                    self.assertNotIn(b"old text", read_file(name))
            self.assertEqual([n for n in os.listdir("/dev/shm") if n.startswith(".e2e-files-")], [])
        finally:
            if os.path.exists(name):
                os.remove(name)
        # Devices are still written directly.
        code, out, err = run(kadris("--output", "/dev/stdout", "m.csv"), work)
        self.assertEqual(code, 0, err)
        self.assertTrue(out.startswith(b"Random matrices: generator philox"))

    def test_names_with_control_characters_or_stray_bytes_are_escaped(self):
        work = self.work_with_matrix()
        odd = b"m\xff\x1b[31m\x07.csv"
        shutil.copy(os.path.join(work, "m.csv"), os.path.join(os.fsencode(work), odd))
        proc = subprocess.run(kadris("--plot", "p.svg", "--format", "json", "--output", "r.json", odd), cwd=work,
                              stdout=subprocess.PIPE, stderr=subprocess.PIPE)
        self.assertEqual((proc.returncode, proc.stderr), (0, b""))
        svg = read_file(os.path.join(work, "p.svg"))
        svg.decode("utf-8")  # valid UTF-8
        title = ElementTree.fromstring(svg).find("{http://www.w3.org/2000/svg}title").text
        self.assertIn("m\ufffd\\x1B[31m\\x07.csv", title)
        if shutil.which("rsvg-convert"):
            drawn = subprocess.run(["rsvg-convert", "-o", os.path.join(work, "p.png"), os.path.join(work, "p.svg")],
                                   stderr=subprocess.PIPE)
            self.assertEqual(drawn.returncode, 0, drawn.stderr)
        document = json.loads(read_file(os.path.join(work, "r.json")).decode("utf-8"))
        self.assertEqual(document["input"]["source"], "m\ufffd\x1b[31m\x07.csv")
        # Messages: one line, nothing raw that a terminal would act on.
        for argv, pattern in (
                (kadris("--seed", "1\n\x1b[2J", "m.csv"),
                 r'^kadris-batch: --seed: expected a whole number from 0 to 18446744073709551615 with --generator '
                 r'philox, found '
                 r'"1\\x0A\\x1B\[2J"\n$'),
                (kadris("--format", "c\rsv", "m.csv"), r'^kadris-batch: --format: expected text, csv or json, found '
                                                       r'"c\\x0Dsv"\n$'),
                (kadris("--bogus\x1b", "m.csv"), r"^kadris-batch: .*--bogus\\x1B.*\(see --help\)\n$"),
                (kadris("no\nsuch.csv"), r"^kadris-batch: no\\x0Asuch\.csv: cannot be read: No such file or "
                                         r"directory\n$")):
            with self.subTest(argv=argv):
                code, _, err = run(argv, work)
                self.assertEqual(code, 2, err)
                self.assertRegex(err, pattern)
                self.assertNotIn("\x1b", err)

    def test_output_names_up_to_the_longest_the_folder_takes(self):
        work = self.work_with_matrix()
        for length in (200, 241, 250, 255):
            with self.subTest(length=length):
                name = "r" * (length - 4) + ".txt"
                with open(os.path.join(work, name), "w") as f:
                    f.write("old")
                code, _, err = run(kadris("--output", name, "--plot", "p" * (length - 4) + ".svg", "m.csv"), work)
                self.assertEqual((code, err), (0, ""))
                self.assertTrue(read_file(os.path.join(work, name)).startswith(b"Random matrices: generator philox"))
                self.assertEqual(len(os.listdir(work)), 3)
                os.remove(os.path.join(work, name))
                os.remove(os.path.join(work, "p" * (length - 4) + ".svg"))

    def test_help_and_version_that_cannot_be_written(self):
        for name in ("kadris-batch", "veltor-batch"):
            for flag in ("--help", "--version"):
                with self.subTest(name=name, flag=flag):
                    with open("/dev/full", "wb") as full:
                        proc = subprocess.run([batch(name), flag], stdout=full, stderr=subprocess.PIPE)
                    self.assertEqual(proc.returncode, 1)
                    self.assertEqual(proc.stderr.decode(),
                                     name + ": cannot write the standard output: No space left on device\n")

    def test_an_empty_thread_count_is_refused_as_an_empty_seed_is(self):
        work = self.work_with_matrix()
        for option in ("--threads", "--seed"):
            with self.subTest(option):
                code, _, err = run(kadris(option, "", "m.csv"), work)
                self.assertEqual(code, 2, err)
                self.assertRegex(err, r'^kadris-batch: %s: expected a whole number from -?\d+ to \d+'
                                      r'( with --generator philox)?, found ""\n$' % option)

    def test_a_fill_fraction_above_one_is_refused(self):
        work = self.fresh_dir()
        cases = [
            ("every cell 1", b"1 1\n1 1\n", 2,
             r"^kadris-batch: m\.csv: expected a fill fraction of at most 1, found 2 \(4 ones over 2 cells off the "
             r"diagonal; the 2 on the diagonal count too\): no probability can be computed from it\n$"),
            ("a full diagonal and one more", b"1 1 0\n0 1 0\n0 0 1\n", 0,
             r"^kadris-batch: warning: m\.csv: the 3 ones on the diagonal count in the fill fraction, as the "
             r"dialogue counts them\n$"),
            ("one on the diagonal", b"1 1 0\n0 0 1\n0 0 0\n", 0,
             r"^kadris-batch: warning: m\.csv: the 1 on the diagonal counts in the fill fraction, as the dialogue "
             r"counts it\n$"),
            ("none on the diagonal", MATRIX, 0, r"^$"),
        ]
        for what, text, status, pattern in cases:
            with self.subTest(what):
                with open(os.path.join(work, "m.csv"), "wb") as f:
                    f.write(text)
                code, out, err = run(kadris("--format", "csv", "m.csv"), work)
                self.assertEqual(code, status, err)
                self.assertRegex(err, pattern)
                if status == 0:
                    self.assertTrue(out.startswith(b"FILE,L,T,THETA,M,MEAN,EXACT_MEAN,P_AT_LEAST_M,"))
                    for row in out.decode().splitlines()[1:]:
                        self.assertGreaterEqual(float(row.split(",")[2]), 0.0, "a negative THETA")
                else:
                    self.assertEqual(out, b"")


if __name__ == "__main__":
    BUILD = build_directory(sys.argv)
    unittest.main(argv=sys.argv[:1])
