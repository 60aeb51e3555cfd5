#!/usr/bin/env python3
"""kadris-batch.exe and veltor-batch.exe, cross-built for Windows, run under
wine against the Linux build of the same commands.

For a table of matrices of 2 to 32 species (and of veltor's species counts)
every output, text, CSV (each table), JSON and SVG, must be the Linux bytes,
with one thread and with several, and so must a PNG and a PDF picture; then paths given the Windows way (Z:\\...)
and the Unix way, an existing output replaced, the matrix on standard input,
the messages of refused input, one file under two spellings, and Ctrl-C
during a run and during the wait for standard input; and the table of cases
that every platform is compared on (tests/platform/same_bytes.py). The Windows programs are started through PROGRAM_RUNNER
(e2e_support), normally "wine64", in a scratch wine prefix made here.

Usage: wine_batch_test.py <Linux build directory> <Windows build directory>
"""
import concurrent.futures
import json
import os
import random
import shlex
import shutil
import signal
import subprocess
import sys
import tempfile
import threading
import time
import unittest

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "e2e"))
from e2e_support import RUNNER, ScratchDirectories, add_build_directory, read_file, visible  # noqa: E402

LINUX = ""
WINDOWS = ""
PREFIX = ""
PARALLEL = 6


def linux(name):
    return os.path.join(LINUX, "batch", name)


def windows(name):
    return os.path.join(WINDOWS, "batch", name + ".exe")


def windows_path(path):
    """A Unix path as a Windows program names it: drive Z: is the root."""
    return "Z:" + os.path.abspath(path).replace("/", "\\")


def scattered(n, seed, fill):
    rng = random.Random(seed)
    return [[1 if i != j and rng.random() < fill else 0 for j in range(n)] for i in range(n)]


def hierarchy(n):
    return [[1 if j > i else 0 for j in range(n)] for i in range(n)]


def csv_text(rows, names=None):
    lines = []
    if names:
        lines.append(",".join(['""'] + ['"%s"' % name for name in names]))
    for i, row in enumerate(rows):
        cells = [str(c) for c in row]
        lines.append(",".join((['"%s"' % names[i]] if names else []) + cells))
    return "\r\n".join(lines) + "\r\n" if names else "\n".join(" ".join(map(str, r)) for r in rows) + "\n"


# (what, matrix file text, iterations, threads)
KADRIS_MATRICES = [
    ("2 species", csv_text([[0, 1], [0, 0]]), 6, 1),
    ("3 species in a hierarchy", csv_text(hierarchy(3)), 2500, 3),
    ("6 named species, CR LF", csv_text(scattered(6, 7, 0.5), ["Festuca rubra", "Poa", "Trifolium, repens",
                                                                 "Plantago", "Achillea", "Leucanthemum"]), 1500, 4),
    ("13 species scattered", csv_text(scattered(13, 3, 0.35)), 3001, 1),
    ("14 species in a hierarchy", csv_text(hierarchy(14)), 700, 4),
    ("20 species scattered", csv_text(scattered(20, 5, 0.5)), 800, 2),
    ("32 species scattered", csv_text(scattered(32, 11, 0.3)), 400, 4),
]
KADRIS_OUTPUTS = [["--format", "text"], ["--format", "csv"], ["--format", "csv", "--table", "null"],
                  ["--format", "csv", "--table", "paths"], ["--format", "json"]]

# (species, iterations, THETA, threads)
VELTOR_RUNS = [(2, 1, ".5", 1), (5, 3000, ".333", 4), (13, 1000, ".7", 3), (20, 300, ".5", 1), (32, 100, ".2", 4)]
VELTOR_OUTPUTS = [["--format", "text"], ["--format", "csv"], ["--format", "json"]]
# The pictures as PNG and PDF, for a paper: binary files, written as they are.
FIGURE_OUTPUTS = [["--format", "csv", "--output", "s.csv", "--plot", "fig.png", "--width", "85mm",
                   "--resolution", "96"],
                  ["--format", "csv", "--output", "s.csv", "--plot", "fig.pdf", "--width", "174mm", "--no-caption"]]


class Run:
    """One command run in a folder of its own: its exit status, standard
    output and error, and the files the folder holds afterwards. Standard
    input is `stdin`, written at once, or a list of pieces written one by one
    a moment apart. A run still going after `timeout` seconds is ended, and
    its status says so, so that the case fails under its own name while the
    others go on."""

    def __init__(self, argv, folder, stdin=b"", timeout=120):
        reading, writing = os.pipe()
        feeder = threading.Thread(target=feed, args=(writing, stdin if isinstance(stdin, list) else [stdin]))
        try:
            proc = subprocess.Popen(argv, stdin=reading, stdout=subprocess.PIPE, stderr=subprocess.PIPE, cwd=folder)
        except BaseException:
            os.close(writing)
            raise
        finally:
            os.close(reading)
        feeder.start()
        try:
            self.stdout, self.stderr = proc.communicate(timeout=timeout)
            self.status = proc.returncode
        except subprocess.TimeoutExpired:
            proc.kill()
            self.stdout, self.stderr = proc.communicate()
            self.status = "still running after %d s, ended" % timeout
        feeder.join()
        self.files = {name: read_file(os.path.join(folder, name)) for name in sorted(os.listdir(folder))}

    def outcome(self):
        return (self.status, self.stdout, self.stderr, self.files)


def feed(fd, pieces):
    """Writes the pieces to the pipe `fd`, a moment apart, and closes it; a
    reader that has gone ends the feeding."""
    try:
        for i, piece in enumerate(pieces):
            if i:
                time.sleep(0.002)
            while piece:
                piece = piece[os.write(fd, piece):]
    except BrokenPipeError:
        pass
    finally:
        os.close(fd)


def in_parallel(jobs):
    with concurrent.futures.ThreadPoolExecutor(PARALLEL) as pool:
        return list(pool.map(lambda job: job(), jobs))


def difference(linux_run, windows_run):
    """Where two runs differ, readably; empty when they do not."""
    lines = []
    for label, a, b in (("status", linux_run.status, windows_run.status),
                        ("stdout", linux_run.stdout, windows_run.stdout),
                        ("stderr", linux_run.stderr, windows_run.stderr)):
        if a != b:
            lines.append("%s: Linux %s, Windows %s" % (label, shown(a), shown(b)))
    if sorted(linux_run.files) != sorted(windows_run.files):
        lines.append("files: Linux %s, Windows %s" % (sorted(linux_run.files), sorted(windows_run.files)))
    for name, data in linux_run.files.items():
        if name in windows_run.files and windows_run.files[name] != data:
            lines.append("%s: Linux %s, Windows %s" % (name, shown(data), shown(windows_run.files[name])))
    return "\n".join(lines)


def shown(value):
    if isinstance(value, bytes):
        return visible(value[:300]) + ("..." if len(value) > 300 else "")
    return repr(value)


class WineBatchCommands(ScratchDirectories, unittest.TestCase):
    scratch_prefix = "wine-batch-"

    def folder_with(self, files):
        folder = self.fresh_dir()
        for name, data in files.items():
            with open(os.path.join(folder, name), "wb") as f:
                f.write(data)
        return folder

    def both(self, name, args, files, stdin=b"", windows_args=None):
        """Jobs that run the command on Linux and on Windows, each in a fresh
        folder holding `files`."""
        return [lambda: Run([linux(name)] + args, self.folder_with(files), stdin),
                lambda: Run([windows(name)] + (windows_args if windows_args is not None else args),
                            self.folder_with(files), stdin)]

    def test_every_output_is_the_linux_bytes(self):
        cases, jobs = [], []
        for what, matrix, iterations, threads in KADRIS_MATRICES:
            for output in KADRIS_OUTPUTS:
                args = ["--iterations", str(iterations), "--threads", str(threads)] + output
                if output == KADRIS_OUTPUTS[0]:
                    args += ["--output", "result.txt", "--plot", "null.svg"]
                cases.append("kadris-batch %s: %s" % (what, " ".join(args)))
                jobs += self.both("kadris-batch", args + ["m.csv"], {"m.csv": matrix.encode()})
        for species, iterations, theta, threads in VELTOR_RUNS:
            for output in VELTOR_OUTPUTS:
                args = ["--species", str(species), "--iterations", str(iterations), "--theta", theta,
                        "--threads", str(threads)] + output
                if output == VELTOR_OUTPUTS[0]:
                    args += ["--output", "loops.txt", "--plot", "loops.svg"]
                cases.append("veltor-batch " + " ".join(args))
                jobs += self.both("veltor-batch", args, {})
        for output in FIGURE_OUTPUTS:
            what, matrix, iterations, threads = KADRIS_MATRICES[2]
            args = ["--iterations", str(iterations), "--threads", str(threads)] + output
            cases.append("kadris-batch %s: %s" % (what, " ".join(args)))
            jobs += self.both("kadris-batch", args + ["m.csv"], {"m.csv": matrix.encode()})
            species, iterations, theta, threads = VELTOR_RUNS[1]
            args = ["--species", str(species), "--iterations", str(iterations), "--theta", theta,
                    "--threads", str(threads)] + output
            cases.append("veltor-batch " + " ".join(args))
            jobs += self.both("veltor-batch", args, {})
        runs = in_parallel(jobs)
        for i, case in enumerate(cases):
            linux_run, windows_run = runs[2 * i], runs[2 * i + 1]
            with self.subTest(case):
                self.assertEqual(linux_run.status, 0, linux_run.stderr)
                self.assertTrue(linux_run.stdout or len(linux_run.files) > 1, "the Linux run wrote nothing")
                self.assertEqual(difference(linux_run, windows_run), "")
        # The table holds every format and both ends of the species range.
        self.assertTrue(any(b"<svg" in r.files.get("null.svg", b"") for r in runs))
        self.assertTrue(any(r.files.get("fig.png", b"").startswith(b"\x89PNG\r\n\x1a\n") for r in runs))
        self.assertTrue(any(r.files.get("fig.pdf", b"").startswith(b"%PDF-") for r in runs))
        self.assertTrue(any(b"\r\n" in r.files.get("result.txt", b"") for r in runs))

    def test_the_table_of_platforms_is_the_linux_bytes(self):
        # The table every platform is compared on (tests/platform): seeds,
        # fills from sparse to dense, up to a million iterations. It starts
        # the programs of a folder of the build's layout; here each is a
        # script that starts the .exe through PROGRAM_RUNNER.
        emulated = self.fresh_dir()
        os.mkdir(os.path.join(emulated, "batch"))
        for name in ("kadris-batch", "veltor-batch"):
            script = os.path.join(emulated, "batch", name)
            with open(script, "w") as f:
                f.write("#!/bin/sh\nexec %s \"$@\"\n" % " ".join(shlex.quote(w) for w in RUNNER + [windows(name)]))
            os.chmod(script, 0o755)
        table = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "platform", "same_bytes.py")
        proc = subprocess.run([sys.executable, table, LINUX, emulated, "--batch-only", "--jobs", str(PARALLEL)],
                              stdout=subprocess.PIPE, stderr=subprocess.STDOUT, timeout=1200)
        report = proc.stdout.decode(errors="replace")
        self.assertEqual(proc.returncode, 0, report)
        self.assertRegex(report, r"(^|\n)\d{3,} passed, 0 failed\n$")

    def test_windows_and_unix_paths(self):
        matrix = csv_text(scattered(8, 2, 0.5)).encode()
        folder = self.folder_with({"m.csv": matrix})
        windows_folder = self.folder_with({"m.csv": matrix})
        elsewhere = self.fresh_dir()
        base = ["--iterations", "900", "--format", "json"]

        def paths(folder, spell):
            return ["--output", spell(os.path.join(folder, "out.json")),
                    "--plot", spell(os.path.join(folder, "null.svg")), spell(os.path.join(folder, "m.csv"))]

        def outputs(folder):
            return [read_file(os.path.join(folder, name)) for name in ("out.json", "null.svg")]

        def unix(path):
            return path

        linux_run, windows_run = in_parallel([
            lambda: Run([linux("kadris-batch")] + base + paths(folder, unix), elsewhere),
            lambda: Run([windows("kadris-batch")] + base + paths(windows_folder, windows_path), elsewhere)])
        self.assertEqual(linux_run.status, 0, linux_run.stderr)
        linux_json, linux_svg = outputs(folder)
        for name in ("out.json", "null.svg"):
            os.remove(os.path.join(folder, name))
        # Unix paths: the very bytes of Linux, the spelling of the source included.
        unix_run = Run([windows("kadris-batch")] + base + paths(folder, unix), elsewhere)
        for run, where in ((unix_run, folder), (windows_run, windows_folder)):
            self.assertEqual((run.status, run.stdout, run.stderr), (0, b"", b""), visible(run.stderr))
            self.assertEqual(sorted(os.listdir(where)), ["m.csv", "null.svg", "out.json"])
        self.assertEqual(outputs(folder), [linux_json, linux_svg])
        # Windows paths: the same apart from the spelling of the source (in
        # the JSON and in the picture's title).
        windows_json, windows_svg = outputs(windows_folder)
        spelled = json.dumps(windows_path(os.path.join(windows_folder, "m.csv"))).encode()
        self.assertIn(spelled, windows_json)
        self.assertEqual(windows_json, linux_json.replace(json.dumps(os.path.join(folder, "m.csv")).encode(), spelled))
        self.assertIn(windows_path(os.path.join(windows_folder, "m.csv")).encode(), windows_svg)
        self.assertEqual(windows_svg, linux_svg.replace(os.path.join(folder, "m.csv").encode(),
                                                        windows_path(os.path.join(windows_folder, "m.csv")).encode()))

    def test_an_existing_output_is_replaced_and_kept_on_failure(self):
        matrix = csv_text(scattered(5, 4, 0.5)).encode()
        old = {"m.csv": matrix, "bad.csv": b"0 1\n0 2\n", "out.txt": b"old result\n", "p.svg": b"old picture"}
        replaced = ["--iterations", "700", "--output", "out.txt", "--plot", "p.svg"]
        runs = in_parallel(self.both("kadris-batch", replaced + ["m.csv"], old)
                           + self.both("kadris-batch", replaced + ["bad.csv"], old)
                           + self.both("veltor-batch", ["--species", "4", "--iterations", "50", "--theta", ".5",
                                                        "--output", "out.txt", "--plot", "p.svg"], old))
        for (what, linux_run, windows_run) in (("replaced", runs[0], runs[1]), ("refused", runs[2], runs[3]),
                                               ("veltor replaced", runs[4], runs[5])):
            with self.subTest(what):
                self.assertEqual(difference(linux_run, windows_run), "")
                self.assertEqual(sorted(windows_run.files), ["bad.csv", "m.csv", "out.txt", "p.svg"])
        self.assertNotEqual(runs[1].files["out.txt"], old["out.txt"])
        # The default generator's text: a line naming it, then the result file.
        self.assertTrue(runs[1].files["out.txt"].startswith(b"Random matrices: generator philox, null model cells"))
        self.assertIn(b"\r\n\r\n Output of program KADRIS\r\n", runs[1].files["out.txt"])
        self.assertEqual((runs[3].files["out.txt"], runs[3].files["p.svg"]), (old["out.txt"], old["p.svg"]))
        self.assertEqual(runs[3].status, 2)

    def test_one_file_under_two_spellings_is_refused(self):
        # Windows names are one file whatever the case of their letters and
        # whether they are written Z:\... or /...; the matrix is kept. Each
        # case runs in a folder of its own: a run's look at its folder must
        # not see what another run is making there at the same moment.
        matrix = csv_text(hierarchy(4)).encode()
        cases = [
            ("--plot in other letters", lambda folder: ["--output", "r.txt", "--plot", "R.TXT", "m.csv"],
             rb"kadris-batch: --plot R\.TXT: expected a file other than the --output file\n"),
            ("a Windows and a Unix spelling",
             lambda folder: ["--output", windows_path(os.path.join(folder, "r.txt")), "--plot",
                             os.path.join(folder, "r.txt"), "m.csv"],
             rb"kadris-batch: --plot /\S+/r\.txt: expected a file other than the --output file\n"),
            ("the output over the matrix",
             lambda folder: ["--output", windows_path(os.path.join(folder, "M.csv")), "m.csv"],
             rb"kadris-batch: --output Z:\\\S+\\M\.csv: expected a file other than the matrix file m\.csv\n"),
            ("a folder that is not there", lambda folder: ["--output", "nowhere\\r.txt", "m.csv"],
             rb"kadris-batch: --output nowhere\\r\.txt: the folder nowhere cannot be used: No such file"),
        ]
        folders = [self.folder_with({"m.csv": matrix}) for _ in cases]
        runs = in_parallel([lambda args=args, folder=folder: Run([windows("kadris-batch"), "--iterations", "10"]
                                                                 + args(folder), folder)
                            for (_, args, _), folder in zip(cases, folders)])
        for (what, _, message), run in zip(cases, runs):
            with self.subTest(what):
                self.assertEqual(run.status, 2, visible(run.stderr))
                self.assertRegex(run.stderr, message)
                self.assertEqual(run.files, {"m.csv": matrix})

    def test_device_names_are_written_directly(self):
        # NUL stands for a device in every folder, with any extension and in
        # any case, as /dev/null does on Linux; nothing is made beside it.
        matrix = csv_text(hierarchy(3)).encode()
        names = ["NUL", "nul.txt", "Nul.svg"]
        runs = in_parallel([lambda name=name: Run([windows("kadris-batch"), "--iterations", "20", "--output", name,
                                                   "m.csv"], self.folder_with({"m.csv": matrix}))
                            for name in names]
                           + [lambda: Run([windows("kadris-batch"), "--output", "NUL", "--plot", "nul.svg", "m.csv"],
                                          self.folder_with({"m.csv": matrix}))])
        for name, run in zip(names, runs):
            with self.subTest(name):
                self.assertEqual((run.status, run.stdout, run.stderr), (0, b"", b""), visible(run.stderr))
                self.assertEqual(run.files, {"m.csv": matrix})
        self.assertEqual(runs[-1].status, 2)
        self.assertRegex(runs[-1].stderr, rb"--plot nul\.svg: expected a file other than the --output file\n")

    def test_standard_input_and_refused_input(self):
        good = csv_text(scattered(7, 9, 0.4)).encode()
        # A few bytes at a time: each read of the pipe waits on a thread of
        # its own, hundreds of them one after the other.
        larger = csv_text(scattered(24, 9, 0.4)).encode()
        pieces = [larger[i:i + 4] for i in range(0, len(larger), 4)]
        cases = [
            ("the matrix on standard input", "kadris-batch", ["--iterations", "600", "-"], good),
            ("CSV of standard input", "kadris-batch", ["--iterations", "600", "--format", "csv", "-"], good),
            ("the matrix on standard input in pieces", "kadris-batch", ["--iterations", "300", "--format", "csv",
                                                                       "-"], pieces),
            ("a cell that is not 0 or 1", "kadris-batch", ["-"], b"0 1\n0 2\n"),
            ("not square", "kadris-batch", ["-"], b"0 1 1\n0 0 1\n"),
            ("a duplicated name", "kadris-batch", ["-"], b'"","a","a"\n"a",0,1\n"b",0,0\n'),
            ("empty input", "kadris-batch", ["-"], b""),
            ("iterations that do not read", "kadris-batch", ["--iterations", "1e3", "-"], good),
            ("an unknown option", "kadris-batch", ["--bogus", "-"], good),
            ("a THETA above 1", "veltor-batch", ["--species", "3", "--iterations", "5", "--theta", "1.5"], b""),
            ("--plot to standard output", "veltor-batch",
             ["--species", "3", "--iterations", "5", "--theta", ".5", "--plot", "-"], b""),
            ("the version", "kadris-batch", ["--version"], b""),
        ]
        jobs = []
        for _, name, args, stdin in cases:
            jobs += self.both(name, args, {}, stdin)
        runs = in_parallel(jobs)
        for i, (what, _, args, _) in enumerate(cases):
            linux_run, windows_run = runs[2 * i], runs[2 * i + 1]
            with self.subTest(what):
                self.assertEqual(difference(linux_run, windows_run), "")
                refused = what not in ("the matrix on standard input", "CSV of standard input",
                                       "the matrix on standard input in pieces", "the version")
                self.assertEqual(linux_run.status, 2 if refused else 0)
                if refused:
                    self.assertRegex(windows_run.stderr, rb"^(kadris|veltor)-batch: [^\n]+\n$")
                    self.assertEqual(windows_run.files, {})

    def test_a_reader_that_goes_ends_the_command_silently(self):
        # Linux dies of SIGPIPE; Windows, which has none, exits with the
        # status a shell shows for it. Standard error is the same.
        matrix = csv_text(hierarchy(18)).encode()

        def head(argv):
            folder = self.folder_with({"m.csv": matrix})
            proc = subprocess.Popen(argv + ["--iterations", "10", "--format", "csv", "--table", "paths", "m.csv"],
                                    cwd=folder, stdout=subprocess.PIPE, stderr=subprocess.PIPE)
            # The reads wait for the command: it is ended should it outlast them.
            ended = []
            deadline = threading.Timer(60, lambda: (ended.append(True), proc.kill()))
            deadline.start()
            first = proc.stdout.read(100)
            proc.stdout.close()
            stderr = proc.stderr.read()
            proc.stderr.close()
            status = proc.wait()
            deadline.cancel()
            return "still running after 60 s, ended" if ended else status, first, stderr, sorted(os.listdir(folder))

        linux_end, windows_end = in_parallel([lambda: head([linux("kadris-batch")]),
                                              lambda: head([windows("kadris-batch")])])
        self.assertEqual(linux_end[0], -signal.SIGPIPE)
        self.assertEqual(windows_end[0], 128 + signal.SIGPIPE)
        self.assertEqual(windows_end[1:], linux_end[1:])
        self.assertTrue(windows_end[1].startswith(b"FILE,PATH,LENGTH,SPECIES,LISTING_COMPLETE\nm.csv,"))

    def test_ctrl_c_stops_a_run_and_leaves_nothing(self):
        # wine turns SIGINT into the console's Ctrl-C event.
        folder = self.folder_with({"loops.txt": b"kept"})
        proc = subprocess.Popen([windows("veltor-batch"), "--species", "24", "--iterations", "2000000000",
                                 "--theta", ".5", "--output", "loops.txt", "--plot", "loops.svg"],
                                cwd=folder, stdout=subprocess.PIPE, stderr=subprocess.PIPE)
        status, seconds, stderr = self.interrupt_after(proc, 2.0)
        self.assertEqual((status, stderr), (130, b"veltor-batch: interrupted; nothing was written\n"))
        self.assertLess(seconds, 5.0)
        self.assertEqual(os.listdir(folder), ["loops.txt"])
        self.assertEqual(read_file(os.path.join(folder, "loops.txt")), b"kept")

    def test_ctrl_c_ends_the_wait_for_standard_input(self):
        folder = self.fresh_dir()
        proc = subprocess.Popen([windows("kadris-batch"), "--output", "out.txt", "-"], cwd=folder,
                                stdin=subprocess.PIPE, stdout=subprocess.PIPE, stderr=subprocess.PIPE)
        proc.stdin.write(b"0 1\n")
        proc.stdin.flush()
        status, seconds, stderr = self.interrupt_after(proc, 1.5)
        self.assertEqual((status, stderr), (130, b"kadris-batch: interrupted; nothing was written\n"))
        self.assertLess(seconds, 5.0)
        self.assertEqual(os.listdir(folder), [])

    def interrupt_after(self, proc, seconds):
        time.sleep(seconds)
        if proc.poll() is not None:
            self.fail("the run ended before Ctrl-C: %r" % (proc.stderr.read(),))
        sent = time.monotonic()
        proc.send_signal(signal.SIGINT)
        try:
            proc.wait(timeout=30)
        except subprocess.TimeoutExpired:
            proc.kill()
            proc.wait()
            self.fail("still running 30 s after Ctrl-C")
        took = time.monotonic() - sent
        stderr = proc.stderr.read()
        for stream in (proc.stdin, proc.stdout, proc.stderr):
            if stream is not None:
                stream.close()
        return proc.returncode, took, stderr


def start_wine():
    """A scratch wine prefix, made now (the first start of wine takes some
    seconds), with a wine server that stays up for every run of the test.
    Making the prefix fails now and then at once, before any program of ours
    runs: that is shown, and a new prefix is made, up to three times."""
    global PREFIX
    os.environ.update(WINEDEBUG="-all", WINEARCH="win64",
                      # No offer to install Mono or Gecko into a fresh prefix.
                      WINEDLLOVERRIDES="mscoree,mshtml=")
    os.environ.pop("DISPLAY", None)
    os.environ.pop("WAYLAND_DISPLAY", None)
    server = wine_server()
    for attempt in range(3):
        PREFIX = tempfile.mkdtemp(prefix="wine-prefix-")
        os.environ["WINEPREFIX"] = PREFIX
        # The server and the prefix's own programs outlive this script's
        # pipes: they must not hold them open (wine's messages go to a file).
        try:
            subprocess.run([server, "-p"], stdin=subprocess.DEVNULL, stdout=subprocess.DEVNULL,
                           stderr=subprocess.DEVNULL, check=True)
            with tempfile.TemporaryFile() as messages:
                status = subprocess.run(RUNNER + ["wineboot", "--init"], stdin=subprocess.DEVNULL,
                                        stdout=subprocess.DEVNULL, stderr=messages, timeout=300,
                                        env=dict(os.environ, WINEDEBUG="err+all,fixme-all")).returncode
                if status == 0:
                    return server
                messages.seek(0)
                print("wineboot --init failed (status %d, attempt %d of 3): %s"
                      % (status, attempt + 1, messages.read()[-2000:].decode(errors="replace").strip()),
                      file=sys.stderr, flush=True)
        except BaseException:
            stop_wine(server)
            raise
        stop_wine(server)
    sys.exit("the wine prefix could not be made")


def wine_server():
    """The wine server beside the wine loader, PROGRAM_RUNNER's last word."""
    loader = shutil.which(RUNNER[-1])
    for name in ("wineserver", "wineserver64"):
        beside = os.path.join(os.path.dirname(os.path.realpath(loader)), name)
        if os.path.exists(beside):
            return beside
    return shutil.which("wineserver") or "wineserver"


def stop_wine(server):
    # Every run has ended by now; the server and the prefix's own programs
    # are ended and waited for, within a minute.
    subprocess.run([server, "-k"], stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL, timeout=60)
    subprocess.run([server, "-w"], stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL, timeout=60)
    shutil.rmtree(PREFIX, ignore_errors=True)


if __name__ == "__main__":
    if len(sys.argv) < 3:
        sys.exit("usage: %s <Linux build directory> <Windows build directory>" % os.path.basename(sys.argv[0]))
    if not RUNNER:
        sys.exit("%s: PROGRAM_RUNNER must name the program that runs Windows executables (wine64)"
                 % os.path.basename(sys.argv[0]))
    LINUX, WINDOWS = os.path.abspath(sys.argv[1]), os.path.abspath(sys.argv[2])
    add_build_directory(WINDOWS)
    server = start_wine()
    try:
        result = unittest.main(argv=sys.argv[:1] + sys.argv[3:], exit=False, verbosity=2).result
    finally:
        stop_wine(server)
    sys.exit(0 if result.wasSuccessful() else 1)
