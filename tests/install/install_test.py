#!/usr/bin/env python3
"""The installation and the Debian package made from a build directory.

`cmake --install` into a scratch prefix must lay out the programs, their
compressed manual pages and the documentation the GNU way, and nothing a user
has no use for (test executables, static libraries, headers). Every manual
page must render without a single warning. `cpack -G DEB` must make a package
with the right control fields, stripped binaries, gzip files without time
stamps and Debian's permissions, whose programs run from the extracted tree
exactly as the build's own, and in which lintian finds no error.

Usage: install_test.py <build directory> --cmake CMAKE --cpack CPACK
                       --programs NAME... [unittest options]
"""
import argparse
import gzip
import os
import re
import shutil
import stat
import subprocess
import sys
import tempfile
import unittest

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "e2e"))
from e2e_support import STOP_LINE, program, read_file, visible  # noqa: E402

SOURCE = os.path.abspath(os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", ".."))
PACKAGE = "competition-hierarchies"
DOC = "share/doc/" + PACKAGE
DIALOGUES = ("kadris", "veltor")
# Sections every manual page has, and those of a dialogue or a batch command.
COMMON_SECTIONS = ("NAME", "SYNOPSIS", "DESCRIPTION", "ENVIRONMENT", "FILES", "EXIT STATUS", "EXAMPLES")
DIALOGUE_SECTIONS = ("THE DIALOGUE",)
BATCH_SECTIONS = ("OPTIONS",)
ARGS = None


def run(argv, umask=None, **kwargs):
    """Runs a tool; its output is kept for the failure message."""
    preexec = (lambda: os.umask(umask)) if umask is not None else None
    return subprocess.run(argv, stdout=subprocess.PIPE, stderr=subprocess.PIPE, preexec_fn=preexec,
                          timeout=300, **kwargs)


def tree(root):
    """Every path under root, relative to it, folders included."""
    found = set()
    for folder, dirs, files in os.walk(root):
        for name in dirs + files:
            found.add(os.path.relpath(os.path.join(folder, name), root))
    return found


def gzip_time_stamp(path):
    with open(path, "rb") as f:
        header = f.read(8)
    return int.from_bytes(header[4:8], "little")


def changelog_version(text):
    return re.match(r"\S+ \(([^)]+)\)", text).group(1)


class Installation(unittest.TestCase):
    """One installation into a scratch prefix and one package, shared by the
    checks; the scratch folder goes at the end."""

    @classmethod
    def setUpClass(cls):
        cls.scratch = tempfile.mkdtemp(prefix="install-")
        # A umask that would leave group-writable folders: the rules must not.
        cls.prefix = os.path.join(cls.scratch, "prefix")
        done = run([ARGS.cmake, "--install", ARGS.build, "--prefix", cls.prefix], umask=0o002)
        cls.install_failure = None if done.returncode == 0 else done.stderr.decode(errors="replace")

        out = os.path.join(cls.scratch, "package")
        done = run([ARGS.cpack, "-G", "DEB", "--config", os.path.join(ARGS.build, "CPackConfig.cmake"),
                    "-B", out], umask=0o002, cwd=cls.scratch)
        debs = [f for f in os.listdir(out) if f.endswith(".deb")] if os.path.isdir(out) else []
        cls.deb = os.path.join(out, debs[0]) if done.returncode == 0 and len(debs) == 1 else None
        cls.package_failure = None if cls.deb else (done.stdout + done.stderr).decode(errors="replace")
        if cls.deb:
            cls.root = os.path.join(cls.scratch, "root")
            extracted = run(["dpkg-deb", "-x", cls.deb, cls.root])
            if extracted.returncode != 0:
                cls.package_failure = extracted.stderr.decode(errors="replace")

    @classmethod
    def tearDownClass(cls):
        shutil.rmtree(cls.scratch, ignore_errors=True)

    def installed(self):
        self.assertIsNone(self.install_failure, "cmake --install failed")
        return self.prefix

    def packaged(self):
        self.assertIsNone(self.package_failure, "cpack -G DEB made no package")
        return self.deb

    def field(self, name):
        done = run(["dpkg-deb", "-f", self.packaged(), name])
        self.assertEqual(done.returncode, 0, done.stderr)
        return done.stdout.decode().strip()

    # --- cmake --install -----------------------------------------------------

    def test_install_lays_out_programs_pages_and_documentation(self):
        prefix = self.installed()
        files = tree(prefix)
        self.assertEqual({f for f in files if f.startswith("bin/")},
                         {"bin/" + p for p in ARGS.programs}, "programs in bin")
        self.assertEqual({f for f in files if f.startswith("share/man/")},
                         {"share/man/man1"} | {"share/man/man1/%s.1.gz" % p for p in ARGS.programs},
                         "manual pages")
        top = os.path.join(SOURCE, "examples")
        examples = sorted(os.path.relpath(os.path.join(folder, name), top)
                          for folder, _, names in os.walk(top) for name in names)
        guides = sorted(os.listdir(os.path.join(SOURCE, "docs")))
        for doc in ["README.md", "copyright"] + ["examples/" + e for e in examples] + ["docs/" + g for g in guides]:
            self.assertIn("%s/%s" % (DOC, doc), files)
            self.assertEqual(read_file(os.path.join(prefix, DOC, doc)), read_file(os.path.join(SOURCE, doc))
                             if doc != "copyright" else read_file(os.path.join(SOURCE, "packaging", doc)))
        for p in ARGS.programs:
            mode = os.stat(os.path.join(prefix, "bin", p)).st_mode
            self.assertEqual(stat.S_IMODE(mode), 0o755, p)

    def test_installed_readme_and_guides_keep_their_links(self):
        doc = os.path.join(self.installed(), DOC)
        guides = sorted(os.path.join(doc, "docs", g) for g in os.listdir(os.path.join(doc, "docs")) if g.endswith(".md"))
        self.assertTrue(guides, "no guide installed")
        done = run([sys.executable, os.path.join(SOURCE, "tests", "docs", "check_links.py"), "--root", doc,
                    os.path.join(doc, "README.md")] + guides)
        self.assertEqual(done.returncode, 0, done.stdout.decode())

    def test_install_leaves_out_what_users_do_not_run(self):
        prefix = self.installed()
        for f in tree(prefix):
            path = os.path.join(prefix, f)
            with self.subTest(path=f):
                self.assertFalse(f.split("/")[0].startswith(("lib", "include")), "installed %s" % f)
                self.assertFalse(f.endswith((".a", ".h", ".so")), "installed %s" % f)
                if os.path.isdir(path):
                    self.assertEqual(stat.S_IMODE(os.stat(path).st_mode), 0o755, "folder %s" % f)
                elif not f.startswith("bin/"):
                    self.assertEqual(stat.S_IMODE(os.stat(path).st_mode), 0o644, "file %s" % f)

    # --- the manual pages ----------------------------------------------------

    def rendering_warnings(self, page):
        """What man and groff say about a page (plain or gzipped) besides
        the page itself; empty when it renders cleanly."""
        text = gzip.decompress(read_file(page)) if page.endswith(".gz") else read_file(page)
        env = dict(os.environ, LC_ALL="C.UTF-8", MANROFFSEQ="", MANWIDTH="80")
        said = []
        man = run(["man", "--warnings", "-E", "UTF-8", "-l", "-Tutf8", "-Z", page], env=env)
        if man.returncode != 0 or man.stderr:
            said.append("man: status %d: %s" % (man.returncode, man.stderr.decode(errors="replace")))
        groff = run(["groff", "-man", "-ww", "-z"], input=text)
        if groff.returncode != 0 or groff.stderr:
            said.append("groff: status %d: %s" % (groff.returncode, groff.stderr.decode(errors="replace")))
        return "".join(said)

    def rendered_sections(self, page):
        env = dict(os.environ, LC_ALL="C.UTF-8", MANWIDTH="80")
        text = run(["man", "-l", "-Tutf8", page], env=env).stdout.decode(errors="replace")
        return set(re.findall(r"^(\S.*?)\s*$", re.sub(r".\x08", "", text), re.M))

    def test_every_manual_page_renders_without_warnings(self):
        prefix = self.installed()
        pages = [os.path.join(SOURCE, "man", f) for f in sorted(os.listdir(os.path.join(SOURCE, "man")))]
        pages += [os.path.join(prefix, "share/man/man1/%s.1.gz" % p) for p in ARGS.programs]
        for page in pages:
            with self.subTest(page=page):
                self.assertEqual(self.rendering_warnings(page), "")

    def test_manual_pages_have_their_sections_and_version(self):
        prefix = self.installed()
        version = changelog_version(read_file(os.path.join(SOURCE, "packaging", "changelog")).decode())
        for p in ARGS.programs:
            page = os.path.join(prefix, "share/man/man1/%s.1.gz" % p)
            with self.subTest(page=p):
                wanted = COMMON_SECTIONS + (DIALOGUE_SECTIONS if p in DIALOGUES else BATCH_SECTIONS)
                self.assertLessEqual(set(wanted), self.rendered_sections(page))
                text = gzip.decompress(read_file(page)).decode()
                self.assertNotIn("@PROJECT_VERSION@", text)
                title = [line for line in text.splitlines() if line.startswith(".TH ")]
                self.assertEqual(len(title), 1)
                self.assertIn(version.split("-")[0], title[0])
                self.assertEqual(gzip_time_stamp(page), 0, "time stamp in %s" % page)

    # --- cpack -G DEB ----------------------------------------------------------

    def test_control_fields(self):
        changelog = read_file(os.path.join(SOURCE, "packaging", "changelog")).decode()
        self.assertEqual(self.field("Package"), PACKAGE)
        self.assertEqual(self.field("Version"), changelog_version(changelog),
                         "the package version has no entry in packaging/changelog")
        self.assertEqual(self.field("Section"), "science")
        self.assertEqual(self.field("Priority"), "optional")
        self.assertRegex(self.field("Maintainer"), r"^[^<>]+ <[^<>@\s]+@[^<>@\s]+>$")
        self.assertRegex(self.field("Depends"), r"(^|, )libc6 \(>= [\d.]+\)")
        description = self.field("Description").splitlines()
        self.assertTrue(all(len(line) <= 80 for line in description), description)

    def test_package_files(self):
        root = self.packaged() and self.root
        files = tree(root)
        self.assertEqual({f for f in files if f.startswith("usr/bin/")},
                         {"usr/bin/" + p for p in ARGS.programs})
        doc = os.path.join("usr", DOC)
        self.assertEqual(gzip.decompress(read_file(os.path.join(root, doc, "changelog.Debian.gz"))),
                         read_file(os.path.join(SOURCE, "packaging", "changelog")))
        self.assertIn(os.path.join(doc, "copyright"), files)
        listing = run(["dpkg-deb", "-c", self.deb]).stdout.decode().splitlines()
        for line in listing:
            mode, owner, _, _, _, name = line.split(None, 5)
            with self.subTest(name=name):
                self.assertEqual(owner, "root/root")
                name = name[2:] if name.startswith("./") else name
                if mode.startswith("d") or name.startswith("usr/bin/"):
                    self.assertEqual(mode[1:], "rwxr-xr-x")
                else:
                    self.assertEqual(mode[1:], "rw-r--r--")
                if name.endswith(".gz"):
                    self.assertEqual(gzip_time_stamp(os.path.join(root, name)), 0)
                if name.startswith("usr/share/man/"):
                    self.assertTrue(name.endswith("/") or name.endswith(".gz"), "uncompressed page %s" % name)
        for p in ARGS.programs:
            kind = run(["file", "-b", os.path.join(root, "usr/bin", p)]).stdout.decode()
            self.assertRegex(kind, r"ELF .*, stripped", p)

    def test_packaged_programs_run(self):
        root = self.packaged() and self.root
        examples = os.path.join(root, "usr", DOC, "examples")
        results = {"kadris": "out.txt", "veltor": "loops.txt"}
        for p in DIALOGUES:
            with self.subTest(program=p):
                outcomes = []
                for binary in (os.path.join(root, "usr/bin", p), program(ARGS.build, p)):
                    work = tempfile.mkdtemp(dir=self.scratch)
                    with open(os.path.join(examples, p + "_answers.txt"), "rb") as answers:
                        done = subprocess.run([binary], stdin=answers, stdout=subprocess.PIPE,
                                              stderr=subprocess.PIPE, cwd=work, timeout=120)
                    self.assertEqual(done.returncode, 0, visible(done.stdout[-600:]))
                    self.assertIn(STOP_LINE, done.stdout)
                    outcomes.append((done.stdout, read_file(os.path.join(work, results[p]))))
                self.assertTrue(outcomes[0][1].endswith(b"\r\n\x1a"), visible(outcomes[0][1][-100:]))
                self.assertEqual(outcomes[0], outcomes[1], "the packaged %s differs from the build's" % p)
        version = self.field("Version").split("-")[0]
        for p in ARGS.programs:
            if p in DIALOGUES:
                continue
            with self.subTest(program=p):
                done = run([os.path.join(root, "usr/bin", p), "--version"])
                self.assertEqual(done.returncode, 0, done.stderr)
                self.assertIn(version, done.stdout.decode())

    def test_copyright_grants_the_licence_of_the_project(self):
        """The package's copyright file is machine-readable, grants the Expat
        (MIT) licence to every file, and its licence text is that of LICENSE."""
        root = self.packaged() and self.root
        text = read_file(os.path.join(root, "usr", DOC, "copyright")).decode()
        paragraphs = [p for p in text.split("\n\n") if p.strip()]
        self.assertTrue(paragraphs[0].startswith(
            "Format: https://www.debian.org/doc/packaging-manuals/copyright-format/1.0/\n"), paragraphs[0])
        files = [p for p in paragraphs if p.startswith("Files: ")]
        self.assertTrue(files[0].startswith("Files: *\n"), text)
        self.assertIn("\nLicense: Expat", files[0])
        licence = read_file(os.path.join(SOURCE, "LICENSE")).decode()
        holder = re.search(r"^Copyright \(c\) (\d{4}) (.+)$", licence, re.M)
        self.assertIsNotNone(holder, licence)
        self.assertRegex(files[0], r"\nCopyright: (\d{4}-)?%s %s\n" % holder.groups())
        stated = [p for p in paragraphs if p.startswith("License: Expat\n")]
        self.assertEqual(len(stated), 1, text)
        body = [line[1:] for line in stated[0].splitlines()[1:]]
        body = "\n".join("" if line == "." else line for line in body)
        permission = licence[licence.index("Permission is hereby granted"):]
        self.assertEqual(body.split(), permission.split())

    def test_copyright_covers_what_the_programs_carry_from_elsewhere(self):
        """The code of stb and the DejaVu faces compiled into the batch
        commands have their paragraphs, and each licence they name its text,
        as the Debian packages they come from state it."""
        root = self.packaged() and self.root
        text = read_file(os.path.join(root, "usr", DOC, "copyright")).decode()
        paragraphs = [p for p in text.split("\n\n") if p.strip()]
        files = {p.splitlines()[0][len("Files: "):]: p for p in paragraphs if p.startswith("Files: ")}
        licences = {p.splitlines()[0][len("License: "):]: p for p in paragraphs if p.startswith("License: ")}
        for pattern, licence, package, own in (
                ("formats/stb_libraries.cpp", "public-domain or Expat", "libstb-dev", "public-domain"),
                ("batch/embedded_fonts.cpp", "bitstream-vera", "fonts-dejavu-core", "bitstream-vera")):
            with self.subTest(package=package):
                self.assertIn(pattern, files, text)
                self.assertTrue(os.path.exists(os.path.join(SOURCE, pattern)), pattern)
                self.assertIn("\nLicense: %s\n" % licence, files[pattern])
                self.assertIn(package, files[pattern])
                for name in licence.split(" or "):
                    self.assertIn(name, licences, "no text for the licence %s" % name)
                # The text as the package's own copyright file gives it.
                theirs = read_file(os.path.join("/usr/share/doc", package, "copyright")).decode()
                # stb's stands in a paragraph of its own, DejaVu's in its Files paragraph.
                marker = {"public-domain": "\n\nLicense: public-domain\n",
                          "bitstream-vera": "\nLicense: bitstream-vera\n"}[own]
                body = theirs[theirs.index(marker):].strip("\n").split("\n\n")[0]
                permission = " ".join(line[1:] for line in body.splitlines()[1:] if line != " .").split()
                ours = " ".join(line[1:] for line in licences[own].splitlines()[1:] if line != " .").split()
                self.assertEqual(" ".join(ours[len(ours) - len(permission):]), " ".join(permission), package)

    def test_lintian_has_nothing_to_say_of_the_copyright_file(self):
        done = run(["lintian", "--display-info", "--pedantic", "--tag-display-limit", "0", self.packaged()])
        report = done.stdout.decode(errors="replace")
        said = [line for line in report.splitlines() if "copyright" in line or "license" in line]
        self.assertEqual(said, [], report)

    def test_lintian_finds_no_error(self):
        done = run(["lintian", "--fail-on", "error", "--tag-display-limit", "0", self.packaged()])
        report = done.stdout.decode(errors="replace")
        errors = [line for line in report.splitlines() if line.startswith("E:")]
        self.assertEqual(errors, [], report)
        self.assertEqual(done.returncode, 0, report + done.stderr.decode(errors="replace"))


if __name__ == "__main__":
    parser = argparse.ArgumentParser()
    parser.add_argument("build")
    parser.add_argument("--cmake", required=True)
    parser.add_argument("--cpack", required=True)
    parser.add_argument("--programs", nargs="+", required=True)
    ARGS, rest = parser.parse_known_args()
    ARGS.build = os.path.abspath(ARGS.build)
    ARGS.programs = [p for p in ARGS.programs if p]
    unittest.main(argv=[sys.argv[0]] + rest, verbosity=2)
