#!/usr/bin/env python3
"""No output of kadris-batch or veltor-batch is ever corrupted or lost:

- a closed standard output or error is refused before any file is opened
  (exit 2, nothing written), a closed standard input reads as empty;
- where a folder's file system folds case (a FAT image mounted with FUSE,
  when the machine allows mounting), two new outputs whose names differ in
  case only are refused, as are per-matrix names that meet there;
- the outputs of a run are replaced all together or not at all: a rename
  that fails at the end (a folder made at an output's name during the run,
  another user's file in a sticky folder) puts back every file replaced;
- with --output-dir an interrupt keeps the results of the files finished;
- a file name that once passed for a tag of an exact count stays a string,
  and the JSON stays valid;
- the two characters XML 1.0 forbids beyond the controls (U+FFFE, U+FFFF),
  in a title or a file name, leave a valid SVG;
- the progress line shows terminal escapes in a file name escaped;
- every signal whose default action ends the process removes the
  temporaries, and the process dies of that signal.

Usage: batch_safety_test.py <build directory>
"""
import glob
import json
import math
import os
import pwd
import resource
import shutil
import signal
import subprocess
import sys
import tempfile
import time
import unittest
import xml.etree.ElementTree as ElementTree

from e2e_support import ScratchDirectories, Terminal, build_directory, hierarchy, read_file, visible

BUILD = ""
LONGEST = "2147483647"


def batch(name):
    return os.path.join(BUILD, "batch", name)


def write(path, data):
    with open(path, "wb") as f:
        f.write(data)


def write_matrix(path, n):
    write(path, b"\n".join(hierarchy(n)) + b"\n")


def tournament(n, seed=5):
    """A complete round robin of n players, each pair decided at random."""
    import random
    rng = random.Random(seed)
    rows = [[0] * n for _ in range(n)]
    for i in range(n):
        for j in range(i + 1, n):
            if rng.random() < 0.5:
                rows[i][j] = 1
            else:
                rows[j][i] = 1
    return b"\n".join(b" ".join(b"%d" % c for c in row) for row in rows) + b"\n"


def temporaries(folder):
    return sorted(glob.glob(os.path.join(folder, ".*.tmp")) + glob.glob(os.path.join(folder, ".*.old")))


def wait_for(condition, what, timeout=60):
    deadline = time.monotonic() + timeout
    while not condition():
        if time.monotonic() > deadline:
            raise AssertionError("waited %d s for %s" % (timeout, what))
        time.sleep(0.02)


def no_core_files():
    resource.setrlimit(resource.RLIMIT_CORE, (0, 0))


class StandardStreams(ScratchDirectories, unittest.TestCase):
    scratch_prefix = "e2e-streams-"

    def run_closed(self, argv, work, fd):
        def close():
            os.close(fd)
        return subprocess.run(argv, cwd=work, stdin=subprocess.DEVNULL, stdout=subprocess.PIPE,
                              stderr=subprocess.PIPE, preexec_fn=close, timeout=120)

    def test_a_closed_output_stream_is_refused_before_anything_is_written(self):
        work = self.fresh_dir()
        write_matrix(os.path.join(work, "m.txt"), 6)
        runs = []
        for form in ("text", "csv", "json"):
            runs.append(("kadris " + form, [batch("kadris-batch"), "--iterations", "20", "--format", form,
                                            "--plot", "k.svg", "m.txt"]))
            runs.append(("kadris %s to a file" % form, [batch("kadris-batch"), "--iterations", "20", "--format",
                                                       form, "--output", "r.out", "m.txt"]))
            runs.append(("veltor " + form, [batch("veltor-batch"), "--species", "5", "--theta", ".5",
                                            "--iterations", "20", "--format", form, "--plot", "v.svg"]))
        runs.append(("several matrices", [batch("kadris-batch"), "--iterations", "20", "--format", "csv",
                                          "--output-dir", ".", "m.txt", "-"]))
        for fd, stream in ((1, "output"), (2, "error")):
            for what, argv in runs:
                with self.subTest(what, closed=stream):
                    for name in ("k.svg", "v.svg", "r.out"):
                        write(os.path.join(work, name), b"old")
                    proc = self.run_closed(argv, work, fd)
                    self.assertEqual(proc.returncode, 2, proc.stderr)
                    if fd == 1:
                        self.assertIn(b"the standard output is closed", proc.stderr)
                    for name in ("k.svg", "v.svg", "r.out"):
                        self.assertEqual(read_file(os.path.join(work, name)), b"old", name)
                    self.assertFalse(os.path.exists(os.path.join(work, "m.csv")))
                    self.assertEqual(temporaries(work), [])

    def test_a_closed_standard_input_reads_as_empty(self):
        work = self.fresh_dir()
        write_matrix(os.path.join(work, "m.txt"), 5)
        proc = self.run_closed([batch("kadris-batch"), "--iterations", "20", "-"], work, 0)
        self.assertEqual(proc.returncode, 2)
        self.assertIn(b"<stdin>", proc.stderr)
        self.assertEqual(proc.stdout, b"")
        proc = self.run_closed([batch("kadris-batch"), "--iterations", "20", "--format", "csv", "--plot", "k.svg",
                                "m.txt"], work, 0)
        self.assertEqual(proc.returncode, 0, proc.stderr)
        self.assertTrue(proc.stdout.startswith(b"FILE,L,"))
        self.assertTrue(read_file(os.path.join(work, "k.svg")).startswith(b"<?xml"))


def fat_mount_refusal():
    """Why no FAT image can be mounted here, or None."""
    for tool in ("mkfs.vfat", "fusefat", "fusermount"):
        if shutil.which(tool) is None and not os.path.exists("/usr/sbin/" + tool):
            return "needs %s (tools/ensure_packages.sh installs it) to mount a case-folding file system" % tool
    if not os.path.exists("/dev/fuse") or not os.access("/dev/fuse", os.R_OK | os.W_OK):
        return "the machine does not allow FUSE mounts (no usable /dev/fuse)"
    return None


class FatMount:
    """A FAT image mounted through FUSE: its folders fold case."""

    def __init__(self, scratch):
        self.image = os.path.join(scratch, "fat.img")
        self.folder = os.path.join(scratch, "fat")
        os.mkdir(self.folder)
        mkfs = shutil.which("mkfs.vfat") or "/usr/sbin/mkfs.vfat"
        subprocess.run([mkfs, "-C", self.image, "8192"], check=True, stdout=subprocess.DEVNULL,
                       stderr=subprocess.DEVNULL)
        proc = subprocess.run(["fusefat", "-o", "rw+", self.image, self.folder], stdout=subprocess.DEVNULL,
                              stderr=subprocess.PIPE)
        self.mounted = proc.returncode == 0 and os.path.ismount(self.folder)
        self.why = proc.stderr.decode(errors="replace").strip()

    def unmount(self):
        if self.mounted:
            subprocess.run(["fusermount", "-u", self.folder], check=False)
            self.mounted = False


class CaseFolding(ScratchDirectories, unittest.TestCase):
    scratch_prefix = "e2e-case-"

    def setUp(self):
        super().setUp()
        refusal = fat_mount_refusal()
        if refusal:
            self.skipTest(refusal)
        self.mount = FatMount(self.fresh_dir())
        if not self.mount.mounted:
            self.skipTest("the machine does not allow mounting a FAT image through FUSE: " + self.mount.why)

    def tearDown(self):
        self.mount.unmount()
        super().tearDown()

    def kadris(self, args, cwd):
        return subprocess.run([batch("kadris-batch"), "--iterations", "20"] + args, cwd=cwd,
                              stdin=subprocess.DEVNULL, stdout=subprocess.PIPE, stderr=subprocess.PIPE, timeout=120)

    def test_names_that_differ_in_case_only_are_one_file(self):
        fat = self.mount.folder
        os.mkdir(os.path.join(fat, "a"))
        os.mkdir(os.path.join(fat, "b"))
        os.mkdir(os.path.join(fat, "out"))
        for where in ("m.txt", "a/x.csv", "b/X.csv"):
            write_matrix(os.path.join(fat, where), 5)
        write(os.path.join(fat, "Old.svg"), b"old")
        cases = [
            ("two new names", ["--format", "csv", "--output", "R.csv", "--plot", "r.csv", "m.txt"],
             "expected a file other than"),
            ("a new name and an existing one", ["--format", "csv", "--output", "old.SVG", "--plot", "Old.svg",
                                                "m.txt"], "expected a file other than"),
            ("an output and the input", ["--format", "csv", "--output", "M.TXT", "m.txt"],
             "expected a file other than the matrix file m.txt"),
            ("per-matrix names", ["--format", "csv", "--output-dir", "out", "a/x.csv", "b/X.csv"],
             "would both be written to"),
        ]
        for what, args, message in cases:
            with self.subTest(what):
                before = sorted(os.listdir(fat)), sorted(os.listdir(os.path.join(fat, "out")))
                proc = self.kadris(args, fat)
                self.assertEqual(proc.returncode, 2, proc.stderr)
                self.assertIn(message.encode(), proc.stderr)
                self.assertEqual((sorted(os.listdir(fat)), sorted(os.listdir(os.path.join(fat, "out")))), before)
                self.assertEqual(read_file(os.path.join(fat, "Old.svg")), b"old")
                self.assertEqual(read_file(os.path.join(fat, "m.txt")), b"\n".join(hierarchy(5)) + b"\n")
        # The same names on a file system that keeps case apart are two files.
        plain = self.fresh_dir()
        write_matrix(os.path.join(plain, "m.txt"), 5)
        proc = self.kadris(["--format", "csv", "--output", "R.csv", "--plot", "r.csv", "m.txt"], plain)
        self.assertEqual(proc.returncode, 0, proc.stderr)
        self.assertEqual(sorted(os.listdir(plain)), ["R.csv", "m.txt", "r.csv"])

    def test_outputs_there_are_written_all_or_nothing(self):
        # No hard links on FAT: the replaced files are moved aside and back.
        fat = self.mount.folder
        write_matrix(os.path.join(fat, "m.txt"), 5)
        write(os.path.join(fat, "k.svg"), b"old")
        proc = self.kadris(["--format", "csv", "--output", "r.csv", "--plot", "k.svg", "m.txt"], fat)
        self.assertEqual(proc.returncode, 0, proc.stderr)
        self.assertTrue(read_file(os.path.join(fat, "k.svg")).startswith(b"<?xml"))
        self.assertEqual(sorted(os.listdir(fat)), ["k.svg", "m.txt", "r.csv"])


class AllOrNothing(ScratchDirectories, unittest.TestCase):
    scratch_prefix = "e2e-commit-"

    def test_a_folder_made_at_an_output_name_during_the_run_undoes_every_replacement(self):
        work = self.fresh_dir()
        for name in ("m1.txt", "m2.txt"):
            write_matrix(os.path.join(work, name), 5)
        pictures = os.path.join(work, "pics")
        os.mkdir(pictures)
        write(os.path.join(pictures, "m1.svg"), b"old picture")
        fifo = os.path.join(work, "result.fifo")
        os.mkfifo(fifo)
        proc = subprocess.Popen([batch("kadris-batch"), "--iterations", "20", "--format", "csv", "--plot", "pics",
                                 "--output", "result.fifo", "m1.txt", "m2.txt"], cwd=work,
                                stdin=subprocess.DEVNULL, stdout=subprocess.PIPE, stderr=subprocess.PIPE)
        try:
            # Both pictures are on their way once their temporaries are there;
            # the result waits for a reader of the FIFO meanwhile.
            wait_for(lambda: len(glob.glob(os.path.join(pictures, ".m*.svg.*.tmp"))) == 2, "the temporaries")
            os.mkdir(os.path.join(pictures, "m2.svg"))
            with open(fifo, "rb") as f:
                result = f.read()
            out, err = proc.communicate(timeout=60)
        finally:
            if proc.poll() is None:
                proc.kill()
                proc.wait()
        self.assertTrue(result.startswith(b"FILE,"))
        self.assertEqual(proc.returncode, 1, err)
        self.assertRegex(err.decode(), r"cannot write .*m2\.svg: Is a directory")
        self.assertEqual(read_file(os.path.join(pictures, "m1.svg")), b"old picture")
        self.assertEqual(sorted(os.listdir(pictures)), ["m1.svg", "m2.svg"])

    @unittest.skipUnless(os.geteuid() == 0, "needs root, to run the command as another user")
    def test_another_users_file_in_a_sticky_folder_undoes_every_replacement(self):
        try:
            nobody = pwd.getpwnam("nobody")
        except KeyError:
            self.skipTest("needs the user nobody")
        work = self.fresh_dir()
        os.chmod(work, 0o755)
        sticky = os.path.join(work, "sticky")
        os.mkdir(sticky)
        os.chmod(sticky, 0o1777)
        write_matrix(os.path.join(work, "m.txt"), 5)
        os.chmod(os.path.join(work, "m.txt"), 0o644)
        mine = os.path.join(sticky, "a.svg")
        theirs = os.path.join(sticky, "b.csv")
        write(mine, b"old picture")
        os.chown(mine, nobody.pw_uid, nobody.pw_gid)
        write(theirs, b"old table")
        for path in (mine, theirs):
            os.chmod(path, 0o666)

        def become_nobody():
            os.setgid(nobody.pw_gid)
            os.setuid(nobody.pw_uid)
        proc = subprocess.run([batch("kadris-batch"), "--iterations", "20", "--format", "csv", "--plot",
                               "sticky/a.svg", "--output", "sticky/b.csv", "m.txt"], cwd=work,
                              stdin=subprocess.DEVNULL, stdout=subprocess.PIPE, stderr=subprocess.PIPE,
                              preexec_fn=become_nobody, timeout=120)
        self.assertEqual(proc.returncode, 1, proc.stderr)
        self.assertIn(b"cannot write sticky/b.csv", proc.stderr)
        self.assertEqual(read_file(mine), b"old picture")
        self.assertEqual(read_file(theirs), b"old table")
        self.assertEqual(sorted(os.listdir(sticky)), ["a.svg", "b.csv"])


class FolderInterrupt(ScratchDirectories, unittest.TestCase):
    scratch_prefix = "e2e-folder-stop-"

    def test_an_interrupt_keeps_the_files_finished(self):
        work = self.fresh_dir()
        write_matrix(os.path.join(work, "a.txt"), 5)
        write_matrix(os.path.join(work, "b.txt"), 6)
        # Counting the paths of a large random tournament takes minutes.
        write(os.path.join(work, "c.txt"), tournament(220))
        out = os.path.join(work, "out")
        os.mkdir(out)
        proc = subprocess.Popen([batch("kadris-batch"), "--iterations", "50", "--format", "csv", "--output-dir",
                                 "out", "--plot", "out", "a.txt", "b.txt", "c.txt"], cwd=work,
                                stdin=subprocess.DEVNULL, stdout=subprocess.PIPE, stderr=subprocess.PIPE)
        try:
            deadline = time.monotonic() + 20
            while not os.path.exists(os.path.join(out, "b.summary.csv")) and time.monotonic() < deadline:
                time.sleep(0.05)
            time.sleep(0.3)
            self.assertIsNone(proc.poll(), "the third file should take minutes")
            proc.send_signal(signal.SIGINT)
            _, err = proc.communicate(timeout=30)
        finally:
            if proc.poll() is None:
                proc.kill()
                proc.wait()
        self.assertEqual(proc.returncode, -signal.SIGINT, err)
        self.assertIn(b"interrupted; the outputs of the first 2 of 3 files were written", err)
        self.assertEqual(sorted(os.listdir(out)), ["a.summary.csv", "a.svg", "b.summary.csv", "b.svg"])
        for name in ("a", "b"):
            alone = subprocess.run([batch("kadris-batch"), "--iterations", "50", "--format", "csv",
                                    name + ".txt"], cwd=work, stdout=subprocess.PIPE, check=True).stdout
            self.assertEqual(read_file(os.path.join(out, name + ".summary.csv")), alone)


class JsonStrings(ScratchDirectories, unittest.TestCase):
    scratch_prefix = "e2e-json-"

    def test_file_names_stay_strings(self):
        work = self.fresh_dir()
        names = ["\x01exact-count:42", "\x01exact-count:null", "\x01exact-count:}", "\x01exact-count:1\"x"]
        for name in names:
            write_matrix(os.path.join(work, name), 4)
        for name in names:
            with self.subTest(repr(name)):
                proc = subprocess.run([batch("kadris-batch"), "--iterations", "10", "--format", "json", name],
                                      cwd=work, stdout=subprocess.PIPE, stderr=subprocess.PIPE, timeout=60)
                self.assertEqual(proc.returncode, 0, proc.stderr)
                self.assertEqual(json.loads(proc.stdout)["input"]["source"], name)
        proc = subprocess.run([batch("kadris-batch"), "--iterations", "10", "--format", "json"] + names, cwd=work,
                              stdout=subprocess.PIPE, stderr=subprocess.PIPE, timeout=60)
        self.assertEqual(proc.returncode, 0, proc.stderr)
        self.assertEqual([d["input"]["source"] for d in json.loads(proc.stdout)], names)

    def test_counts_beyond_64_bits_are_numbers(self):
        work = self.fresh_dir()
        write_matrix(os.path.join(work, "h70.txt"), 70)
        proc = subprocess.run([batch("kadris-batch"), "--iterations", "2", "--max-paths", "0", "--format", "json",
                               "h70.txt"], cwd=work, stdout=subprocess.PIPE, stderr=subprocess.PIPE, timeout=120)
        self.assertEqual(proc.returncode, 0, proc.stderr)
        document = json.loads(proc.stdout)
        self.assertEqual(document["paths_found"], 2 ** 70 - 70 - 1)
        self.assertEqual(document["summary"][34]["L"], 35)
        self.assertEqual(document["summary"][34]["T"], math.comb(70, 36))


class XmlText(ScratchDirectories, unittest.TestCase):
    scratch_prefix = "e2e-xml-"

    def test_forbidden_characters_leave_a_valid_picture(self):
        work = self.fresh_dir()
        name = "m\uffff\ufffe.txt"
        write_matrix(os.path.join(work, name), 5)
        runs = [
            [batch("kadris-batch"), "--iterations", "10", "--title", "a \ufffe b \uffff c", "--plot", "t.svg",
             "m\uffff\ufffe.txt"],
            [batch("kadris-batch"), "--iterations", "10", "--plot", "n.svg", name],
            [batch("veltor-batch"), "--species", "5", "--theta", ".5", "--iterations", "10", "--title",
             "\uffff\x1b[2J", "--plot", "v.svg"],
        ]
        for argv in runs:
            with self.subTest(argv[-1]):
                proc = subprocess.run(argv, cwd=work, stdout=subprocess.DEVNULL, stderr=subprocess.PIPE, timeout=60)
                self.assertEqual(proc.returncode, 0, proc.stderr)
                picture = read_file(os.path.join(work, argv[argv.index("--plot") + 1]))
                ElementTree.fromstring(picture)  # an XML 1.0 parser refuses U+FFFE and U+FFFF
                self.assertIn(b"\\uFFFF", picture)


class ProgressEscapes(ScratchDirectories, unittest.TestCase):
    scratch_prefix = "e2e-progress-"

    def test_a_file_name_cannot_drive_the_terminal(self):
        work = self.fresh_dir()
        name = "\x1b[2J\x1b]0;title\x07.txt"
        write_matrix(os.path.join(work, name), 13)
        term = Terminal([batch("kadris-batch"), "--iterations", LONGEST, "--format", "csv", name], work,
                        interrupt_key=b"\x03")
        term.wait_for(rb"kadris-batch: .*% of 2147483647 iterations", quiet=False)
        code, _, screen = term.interrupt_and_finish()
        self.assertEqual(code, -signal.SIGINT, visible(screen))
        self.assertNotIn(b"\x1b", screen, visible(screen))
        self.assertIn(b"\\x1B[2J\\x1B]0;title\\x07.txt", screen)


# Every signal whose default action ends the process.
ENDING_SIGNALS = [s for s in (
    "SIGHUP", "SIGINT", "SIGQUIT", "SIGILL", "SIGTRAP", "SIGABRT", "SIGBUS", "SIGFPE", "SIGUSR1", "SIGSEGV",
    "SIGUSR2", "SIGALRM", "SIGTERM", "SIGSTKFLT", "SIGXCPU", "SIGVTALRM", "SIGPROF", "SIGIO", "SIGPWR",
    "SIGSYS") if hasattr(signal, s)]
REAL_TIME = [signal.SIGRTMIN, signal.SIGRTMIN + 7, signal.SIGRTMAX] if hasattr(signal, "SIGRTMIN") else []


def signal_name(number):
    try:
        return signal.Signals(number).name
    except ValueError:
        return "SIGRTMIN+%d" % (number - signal.SIGRTMIN)


class SignalTable(ScratchDirectories, unittest.TestCase):
    scratch_prefix = "e2e-signal-table-"

    def test_every_ending_signal_removes_the_temporaries_and_ends_the_process(self):
        work = self.fresh_dir()
        write_matrix(os.path.join(work, "m.txt"), 6)
        fifo = os.path.join(work, "result.fifo")
        os.mkfifo(fifo)
        real_time = REAL_TIME
        if read_file(batch("kadris-batch")).startswith(b"#!"):
            # Started through an emulator (qemu-user), which keeps the first
            # real-time signal for itself.
            real_time = [n for n in REAL_TIME if n != signal.SIGRTMIN]
        numbers = [getattr(signal, s) for s in ENDING_SIGNALS] + real_time
        for number in numbers:
            with self.subTest(signal_name(number)):
                write(os.path.join(work, "k.svg"), b"old")
                # The picture's temporary is written while the result waits
                # for a reader of the FIFO.
                proc = subprocess.Popen([batch("kadris-batch"), "--iterations", "20", "--format", "csv", "--plot",
                                         "k.svg", "--output", "result.fifo", "m.txt"], cwd=work,
                                        stdin=subprocess.DEVNULL, stdout=subprocess.DEVNULL,
                                        stderr=subprocess.PIPE, preexec_fn=no_core_files)
                try:
                    wait_for(lambda: glob.glob(os.path.join(work, ".k.svg.*.tmp")), "the temporary")
                    proc.send_signal(number)
                    _, err = proc.communicate(timeout=30)
                finally:
                    if proc.poll() is None:
                        proc.kill()
                        proc.wait()
                left = temporaries(work)
                for path in left:
                    os.remove(path)
                self.assertEqual(proc.returncode, -number, err)
                self.assertEqual(left, [])
                self.assertEqual(read_file(os.path.join(work, "k.svg")), b"old")

    def test_a_cpu_time_limit_ends_the_run_as_the_limit_does(self):
        work = self.fresh_dir()
        write_matrix(os.path.join(work, "m.txt"), 13)

        def limit():
            no_core_files()
            resource.setrlimit(resource.RLIMIT_CPU, (1, 30))
        proc = subprocess.run([batch("kadris-batch"), "--iterations", LONGEST, "--threads", "1", "--format", "csv",
                               "--output", "r.csv", "m.txt"], cwd=work, stdin=subprocess.DEVNULL,
                              stdout=subprocess.DEVNULL, stderr=subprocess.PIPE, preexec_fn=limit, timeout=60)
        self.assertEqual(proc.returncode, -signal.SIGXCPU, proc.stderr)
        self.assertIn(b"interrupted; nothing was written", proc.stderr)
        self.assertEqual(os.listdir(work), ["m.txt"])


if __name__ == "__main__":
    BUILD = build_directory(sys.argv)
    unittest.main(argv=sys.argv[:1])
