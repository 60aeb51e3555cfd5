#!/usr/bin/env python3
"""The listing of kadris-batch costs bounded memory whatever --max-paths is:
the paths go to the output as the search finds them. A complete hierarchy
of 20 species (1048555 paths) is listed whole in every format, to a device
and to a regular file, under /usr/bin/time -v; the peak resident set must
stay under 64 MB (the figures are printed). A listing that would take more
than about 1 GB is announced on standard error before it is written, and
--max-paths 0 lists nothing. veltor-batch's JSON document of 256 species
(about 350 MB) is written row by row, within the same bound.

Usage: batch_memory_test.py <build directory>
"""
import json
import os
import re
import signal
import subprocess
import sys
import unittest

from e2e_support import ScratchDirectories, build_directory, hierarchy

BUILD = ""
MOST = "9223372036854775807"
PEAK_LIMIT_KB = 64 * 1024
FIGURES = []


def batch(name):
    return os.path.join(BUILD, "batch", name)


def write_matrix(path, n):
    with open(path, "wb") as f:
        f.write(b"\n".join(hierarchy(n)) + b"\n")


def peak_kb(argv, work):
    """Runs `argv` under /usr/bin/time -v; its exit status and the peak resident set in kB."""
    # Under AddressSanitizer freed blocks wait in a quarantine of 256 MB
    # before they are used again; a small one keeps the figure the program's.
    env = dict(os.environ)
    env["ASAN_OPTIONS"] = ":".join(o for o in (env.get("ASAN_OPTIONS"), "quarantine_size_mb=4") if o)
    proc = subprocess.run(["/usr/bin/time", "-v"] + argv, cwd=work, stdout=subprocess.DEVNULL,
                          stderr=subprocess.PIPE, timeout=600, env=env)
    found = re.search(rb"Maximum resident set size \(kbytes\): (\d+)", proc.stderr)
    if found is None:
        raise AssertionError("no figure from /usr/bin/time: %r" % proc.stderr[-500:])
    return proc.returncode, int(found.group(1)), proc.stderr


@unittest.skipUnless(os.access("/usr/bin/time", os.X_OK), "needs /usr/bin/time (Debian's time)")
class ListingMemory(ScratchDirectories, unittest.TestCase):
    scratch_prefix = "e2e-memory-"

    def test_a_whole_listing_in_bounded_memory(self):
        work = self.fresh_dir()
        write_matrix(os.path.join(work, "h20.txt"), 20)
        for what, form, output in (
                ("text to a device", ["--format", "text"], "/dev/null"),
                ("CSV to a device", ["--format", "csv", "--table", "paths"], "/dev/null"),
                ("JSON to a device", ["--format", "json"], "/dev/null"),
                ("CSV to a file", ["--format", "csv", "--table", "paths"], "paths.csv")):
            with self.subTest(what):
                code, peak, err = peak_kb([batch("kadris-batch"), "--iterations", "10", "--max-paths", MOST] + form +
                                          ["--output", output, "h20.txt"], work)
                self.assertEqual(code, 0, err)
                FIGURES.append((what, peak))
                self.assertLess(peak, PEAK_LIMIT_KB, what)
        with open(os.path.join(work, "paths.csv"), "rb") as f:
            rows = sum(1 for _ in f) - 1
        self.assertEqual(rows, 2 ** 20 - 20 - 1)

    def test_the_largest_veltor_document_in_bounded_memory(self):
        work = self.fresh_dir()
        code, peak, err = peak_kb([batch("veltor-batch"), "--species", "256", "--theta", ".5", "--iterations", "50",
                                   "--format", "json", "--output", "/dev/null"], work)
        self.assertEqual(code, 0, err)
        FIGURES.append(("veltor JSON of 256 species", peak))
        self.assertLess(peak, PEAK_LIMIT_KB)

    def test_every_format_lists_every_path(self):
        work = self.fresh_dir()
        write_matrix(os.path.join(work, "h16.txt"), 16)
        n = 2 ** 16 - 16 - 1
        base = [batch("kadris-batch"), "--iterations", "10", "h16.txt"]
        text = subprocess.run(base, cwd=work, stdout=subprocess.PIPE, check=True).stdout
        listed = text.split(b" STRONGLY TRANSITIVE PATHS WITHIN THE MATRIX\r\n", 1)[1].split(b"\r\n \r\n")[0]
        self.assertEqual(len(listed.split(b"\r\n")), n)
        document = json.loads(subprocess.run(base + ["--format", "json"], cwd=work, stdout=subprocess.PIPE,
                                             check=True).stdout)
        self.assertEqual((len(document["paths"]), document["paths_listed"], document["listing_complete"]),
                         (n, n, True))
        self.assertEqual(document["paths"][n - 1], {"PATH": n, "LENGTH": 1, "SPECIES": ["15", "16"]})
        none = subprocess.run(base + ["--format", "json", "--max-paths", "0"], cwd=work, stdout=subprocess.PIPE,
                              stderr=subprocess.PIPE, check=True)
        document = json.loads(none.stdout)
        self.assertEqual((none.stderr, document["paths"], document["paths_listed"], document["paths_found"],
                          document["listing_complete"]), (b"", [], 0, n, False))

    def test_a_very_large_listing_is_announced_before_it_is_written(self):
        work = self.fresh_dir()
        write_matrix(os.path.join(work, "h24.txt"), 24)
        proc = subprocess.Popen([batch("kadris-batch"), "--iterations", "10", "--max-paths", MOST, "--format",
                                 "json", "--output", "/dev/null", "h24.txt"], cwd=work, stdout=subprocess.DEVNULL,
                                stderr=subprocess.PIPE)
        try:
            line = proc.stderr.readline()
        finally:
            proc.send_signal(signal.SIGTERM)
            proc.wait(timeout=60)
            proc.stderr.close()
        self.assertRegex(line.decode(), r"^kadris-batch: note: the listing of 16777191 paths takes about \d+\.\d GB "
                                        r"\(--max-paths limits it\)\n$")


    def test_a_long_contest_list_in_under_eight_times_its_size(self):
        # 15 MiB of single contests among 13 species, each won by the one
        # earlier in the hierarchy: the reader keeps the counts of the pairs,
        # not the lines.
        work = self.fresh_dir()
        pairs = [("sp%02d" % i, "sp%02d" % j) for i in range(13) for j in range(i + 1, 13)]
        lines = []
        size = 0
        while size < 15 * 1024 * 1024:
            for w, l in pairs:
                line = "%s,%s\n" % (w, l)
                lines.append(line)
                size += len(line)
        with open(os.path.join(work, "contests.csv"), "w") as f:
            f.write("".join(lines))
        code, peak, err = peak_kb([batch("kadris-batch"), "--iterations", "10", "--input", "edges", "--format", "csv",
                                   "--output", "/dev/null", "contests.csv"], work)
        self.assertEqual(code, 0, err)
        FIGURES.append(("a contest list of %.1f MB" % (size / 1024 / 1024), peak))
        self.assertLess(peak * 1024, 8 * size)


if __name__ == "__main__":
    BUILD = build_directory(sys.argv)
    program = unittest.main(argv=sys.argv[:1], exit=False)
    for what, kb in FIGURES:
        print("peak resident set %.1f MB: %s" % (kb / 1024, what))
    sys.exit(0 if program.result.wasSuccessful() else 1)
