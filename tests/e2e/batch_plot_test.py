#!/usr/bin/env python3
"""The pictures of kadris-batch and veltor-batch (--plot FILE.svg): a
self-contained SVG that parses as XML, holds one panel per path or loop
length with labelled axes and, for kadris, the observed M with P(=>M) beside
it, and that librsvg (rsvg-convert) draws as a picture that is not blank;
and the figures for a paper: PNG and PDF by the name's extension or
--plot-format, a width and a font size, no title or caption, the resolution
of a PNG, and the refusals of what does not make a figure.

Usage: batch_plot_test.py <build directory>
"""
import csv
import io
import math
import os
import random
import re
import shutil
import struct
import subprocess
import sys
import unittest
import xml.etree.ElementTree as ET
import zlib

from e2e_support import ScratchDirectories, build_directory, read_file

BUILD = ""
SVG = "{http://www.w3.org/2000/svg}"


def batch(name):
    return os.path.join(BUILD, "batch", name)


def png_pixels(data):
    """The pixels of an 8-bit RGB or RGBA PNG, as a list of byte strings."""
    assert data[:8] == b"\x89PNG\r\n\x1a\n", "not a PNG"
    at, idat, header = 8, b"", None
    while at < len(data):
        length, kind = struct.unpack(">I4s", data[at:at + 8])
        body = data[at + 8:at + 8 + length]
        if kind == b"IHDR":
            header = struct.unpack(">IIBBBBB", body)
        elif kind == b"IDAT":
            idat += body
        at += 12 + length
    width, height, depth, colour, _, _, interlace = header
    assert depth == 8 and colour in (2, 6) and interlace == 0, header
    channels = 4 if colour == 6 else 3
    raw = zlib.decompress(idat)
    stride = width * channels
    previous = bytearray(stride)
    pixels = []
    for y in range(height):
        line = raw[y * (stride + 1):(y + 1) * (stride + 1)]
        kind, row = line[0], bytearray(line[1:])
        for i in range(stride):
            left = row[i - channels] if i >= channels else 0
            up = previous[i]
            corner = previous[i - channels] if i >= channels else 0
            if kind == 1:
                row[i] = (row[i] + left) & 255
            elif kind == 2:
                row[i] = (row[i] + up) & 255
            elif kind == 3:
                row[i] = (row[i] + (left + up) // 2) & 255
            elif kind == 4:
                p = left + up - corner
                pa, pb, pc = abs(p - left), abs(p - up), abs(p - corner)
                row[i] = (row[i] + (left if pa <= pb and pa <= pc else up if pb <= pc else corner)) & 255
        pixels += [bytes(row[x * channels:(x + 1) * channels]) for x in range(width)]
        previous = row
    return width, height, pixels


def png_chunks(data):
    """The chunks of a PNG by kind: {kind: [body, ...]}."""
    assert data[:8] == b"\x89PNG\r\n\x1a\n", "not a PNG"
    chunks, at = {}, 8
    while at < len(data):
        length, kind = struct.unpack(">I4s", data[at:at + 8])
        chunks.setdefault(kind, []).append(data[at + 8:at + 8 + length])
        at += 12 + length
    return chunks


def png_size(data):
    """(width, height) in pixels and the pixels a metre of a PNG's pHYs
    (None without one)."""
    chunks = png_chunks(data)
    width, height = struct.unpack(">II", chunks[b"IHDR"][0][:8])
    if b"pHYs" not in chunks:
        return width, height, None
    per_metre, _, unit = struct.unpack(">IIB", chunks[b"pHYs"][0])
    assert unit == 1
    return width, height, per_metre


def pdf_page_size(data):
    """The width and height of a one-page PDF's page, in points."""
    assert data.startswith(b"%PDF-"), "not a PDF"
    boxes = re.findall(rb"/MediaBox \[0 0 ([0-9.]+) ([0-9.]+)\]", data)
    assert len(boxes) == 1, boxes
    return float(boxes[0][0]), float(boxes[0][1])


def svg_length(text):
    """An SVG length ("85mm", "240.5pt", "1052.00") as (number, unit)."""
    number, unit = re.fullmatch(r"([0-9.]+)([a-z]*)", text).groups()
    return float(number), unit


POINTS_PER = {"mm": 72 / 25.4, "cm": 72 / 2.54, "in": 72.0, "pt": 1.0, "": 0.75}


class Pictures(ScratchDirectories, unittest.TestCase):
    scratch_prefix = "e2e-plot-"

    def check_picture(self, path, panels):
        root = ET.parse(path).getroot()
        self.assertEqual(root.tag, SVG + "svg")
        self.assertGreater(float(root.get("width")), 300)
        for element in root.iter():
            name = element.tag.replace(SVG, "")
            self.assertIn(name, ("svg", "title", "rect", "line", "text", "g"), "element %s" % name)
            for attribute in element.attrib:
                self.assertNotIn("href", attribute, "a reference to another file")
        texts = ["".join(t.itertext()) for t in root.iter(SVG + "text")]
        self.assertEqual(len([g for g in root.iter(SVG + "g")]), panels)
        self.assertEqual(texts.count("probability"), panels)
        for t in root.iter(SVG + "text"):
            self.assertGreaterEqual(float(t.get("font-size")), 11, "text too small to read at 100 %")

        png = path + ".png"
        subprocess.run(["rsvg-convert", "-f", "png", "-o", png, path], check=True, timeout=120)
        width, height, pixels = png_pixels(read_file(png))
        self.assertEqual((width, height), (round(float(root.get("width"))), round(float(root.get("height")))))
        colours = set(p[:3] for p in pixels)
        self.assertGreater(len(colours), 2, "the picture is blank")
        return texts, colours

    def test_kadris_panels_mark_the_observed_count(self):
        work = self.fresh_dir()
        name = "m&<1>.csv"  # the title names the file: escaped for XML
        with open(os.path.join(work, name), "w") as f:
            f.write('"","Poa","Carex","Bellis"\n"Poa",0,1,1\n"Carex",0,0,1\n"Bellis",0,0,0\n')
        proc = subprocess.run([batch("kadris-batch"), "--iterations", "500", "--format", "csv", "--output", "s.csv",
                               "--plot", "null.svg", name], cwd=work, stderr=subprocess.PIPE, timeout=120)
        self.assertEqual((proc.returncode, proc.stderr), (0, b""))
        texts, colours = self.check_picture(os.path.join(work, "null.svg"), panels=2)
        self.assertTrue(texts[0].startswith("kadris-batch: m&<1>.csv (matrix), 3 species"), texts[0])
        self.assertEqual(texts.count("paths in a random matrix"), 2)
        summary = csv.DictReader(io.StringIO(read_file(os.path.join(work, "s.csv")).decode()))
        for row in summary:
            self.assertIn("L = %s, T = %s" % (row["L"], row["T"]), texts)
            self.assertIn("M = %s, P = %.4g" % (row["M"], float(row["P_VALUE"])), texts)
        self.assertIn(bytes.fromhex("e15759"), colours, "no bar of the observed count drawn in its colour")

    def test_veltor_panel_for_every_loop_length(self):
        work = self.fresh_dir()
        base = [batch("veltor-batch"), "--species", "13", "--iterations", "3000", "--theta", ".5"]
        proc = subprocess.run(base + ["--output", "loops.csv", "--format", "csv", "--plot", "all.svg",
                                      "--all-panels"], cwd=work, stderr=subprocess.PIPE, timeout=120)
        self.assertEqual((proc.returncode, proc.stderr), (0, b""))
        texts, _ = self.check_picture(os.path.join(work, "all.svg"), panels=12)
        self.assertEqual(texts.count("loops in a random matrix"), 12)
        self.assertIn("L = 6, COUNT = 1716", texts)
        # Without --all-panels, the lengths where no random matrix had a loop
        # are left out, and the legend says which.
        with open(os.path.join(work, "loops.csv")) as f:
            rows = list(csv.DictReader(f))
        seen = sorted(set(int(r["L"]) for r in rows if int(r["LOOPS"]) > 0 and int(r["MATRICES"]) > 0))
        self.assertLess(len(seen), 12)
        self.assertEqual(seen, list(range(1, len(seen) + 1)))
        proc = subprocess.run(base + ["--output", "loops.txt", "--plot", "loops.svg"], cwd=work,
                              stderr=subprocess.PIPE, timeout=120)
        self.assertEqual((proc.returncode, proc.stderr), (0, b""))
        texts, _ = self.check_picture(os.path.join(work, "loops.svg"), panels=len(seen))
        self.assertEqual([t for t in texts if t.startswith("L = ")], ["L = %d, COUNT = %d" % (l, math.comb(13, l + 1))
                                                                      for l in seen])
        self.assertIn("Left out: L = %d to 12 (no random matrix had such a loop)." % (len(seen) + 1), texts)

    def test_title_and_lengths_chosen_for_a_paper(self):
        work = self.fresh_dir()
        proc = subprocess.run([batch("veltor-batch"), "--species", "9", "--iterations", "300", "--theta", ".5",
                               "--format", "csv", "--output", "l.csv", "--plot", "l.svg", "--title", "Loops & more",
                               "--max-length", "3"], cwd=work, stderr=subprocess.PIPE, timeout=120)
        self.assertEqual((proc.returncode, proc.stderr), (0, b""))
        texts, _ = self.check_picture(os.path.join(work, "l.svg"), panels=3)
        self.assertEqual(texts[0], "Loops & more")
        self.assertNotIn("L = 4, COUNT = 126", texts)
        with open(os.path.join(work, "m.csv"), "w") as f:
            f.write("".join(",".join("1" if j > i else "0" for j in range(20)) + "\n" for i in range(20)))
        proc = subprocess.run([batch("kadris-batch"), "--iterations", "300", "--format", "csv", "--output", "s.csv",
                               "--plot", "m.svg", "--title", "A hierarchy", "--max-length", "12", "--all-panels",
                               "m.csv"], cwd=work, stderr=subprocess.PIPE, timeout=120)
        self.assertEqual((proc.returncode, proc.stderr), (0, b""))
        texts, _ = self.check_picture(os.path.join(work, "m.svg"), panels=12)
        self.assertEqual(texts[0], "A hierarchy")
        # Every observed count of a strict hierarchy lies far beyond the null
        # distribution: marked at the edge, and the legend says so.
        self.assertIn("An arrow at the edge of an axis points to an M beyond it.", " ".join(texts))
        # No random matrix reaches M: P is 1 / (300 + 1).
        self.assertIn("M = 190, P = 0.003322", texts)

    def test_no_two_labels_of_a_panel_overlap_up_to_32_species(self):
        """The labels' extents, estimated as the pictures lay them out (0.62 of
        the font size a character), never meet, and stay inside their panel."""
        work = self.fresh_dir()
        rng = random.Random(17)
        for n in (13, 20, 32):
            rows = [["1" if (j > i and rng.random() < 0.8) or (j < i and rng.random() < 0.06) else "0"
                     for j in range(n)] for i in range(n)]
            with open(os.path.join(work, "m%d.csv" % n), "w") as f:
                f.write("".join(",".join(r) + "\n" for r in rows))
            proc = subprocess.run([batch("kadris-batch"), "--iterations", "2000", "--format", "csv", "--output",
                                   "s.csv", "--plot", "m.svg", "--all-panels", "m%d.csv" % n], cwd=work,
                                  stderr=subprocess.PIPE, timeout=300)
            self.assertEqual((proc.returncode, proc.stderr), (0, b""))
            root = ET.parse(os.path.join(work, "m.svg")).getroot()
            for panel in root.iter(SVG + "g"):
                boxes = []
                for t in panel.iter(SVG + "text"):
                    if t.get("transform"):
                        continue  # the rotated axis title stands alone at the left
                    size = float(t.get("font-size"))
                    width = len("".join(t.itertext())) * size * 0.62
                    x = float(t.get("x"))
                    start = {"start": x, "middle": x - width / 2, "end": x - width}[t.get("text-anchor")]
                    boxes.append((start, start + width, float(t.get("y")), size, "".join(t.itertext())))
                for a in boxes:
                    self.assertGreaterEqual(a[0], 0, (n, a))
                    self.assertLessEqual(a[1], 340, (n, a))
                    for b in boxes:
                        if a < b and abs(a[2] - b[2]) < max(a[3], b[3]):
                            self.assertTrue(a[1] <= b[0] or b[1] <= a[0], (n, a, b))

    def test_the_worked_example_of_the_readme(self):
        """examples/meadow_summary.csv and examples/meadow.svg are what the
        documented command writes, run from the top of the tree."""
        examples = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "examples")
        work = self.fresh_dir()
        os.mkdir(os.path.join(work, "examples"))
        shutil.copy(os.path.join(examples, "meadow.csv"), os.path.join(work, "examples"))
        proc = subprocess.run([batch("kadris-batch"), "--iterations", "10000", "--format", "csv", "--output",
                               "examples/meadow_summary.csv", "--plot", "examples/meadow.svg", "examples/meadow.csv"],
                              cwd=work, stderr=subprocess.PIPE, timeout=120)
        self.assertEqual((proc.returncode, proc.stderr), (0, b""))
        for name in ("meadow_summary.csv", "meadow.svg"):
            self.assertEqual(read_file(os.path.join(work, "examples", name)), read_file(os.path.join(examples, name)),
                             "examples/%s is not what the command writes" % name)
        # L = 5 has M = 0 and no random matrix with such a path: left out, and said so.
        texts, _ = self.check_picture(os.path.join(work, "examples", "meadow.svg"), panels=4)
        self.assertTrue(any("Left out: L = 5 (M = 0" in t for t in texts), texts)


class FiguresForAPaper(ScratchDirectories, unittest.TestCase):
    scratch_prefix = "e2e-figure-"
    VELTOR = ["--species", "9", "--iterations", "300", "--theta", ".5", "--format", "csv", "--output", "l.csv"]

    def run_in(self, work, program, args):
        return subprocess.run([batch(program)] + args, cwd=work, stdout=subprocess.PIPE, stderr=subprocess.PIPE,
                              timeout=300)

    def meadow(self):
        work = self.fresh_dir()
        examples = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "examples")
        shutil.copy(os.path.join(examples, "meadow.csv"), work)
        shutil.copy(os.path.join(examples, "coin_flips.csv"), work)
        return work

    def test_the_form_follows_the_name_or_plot_format(self):
        work = self.fresh_dir()
        cases = [("p.svg", [], "svg"), ("p.txt", [], "svg"), ("p", [], "svg"), ("P.SVG", [], "svg"),
                 ("p.png", [], "png"), ("p.PNG", [], "png"), ("p.txt", ["--plot-format", "png"], "png"),
                 ("p.pdf", [], "pdf"), ("p.Pdf", [], "pdf"), ("p.svg.pdf", ["--plot-format", "pdf"], "pdf"),
                 ("p.txt", ["--plot-format", "pdf"], "pdf"), ("p.svg", ["--plot-format", "svg"], "svg")]
        pictures = {}
        for name, extra, kind in cases:
            folder = os.path.join(work, "%d" % len(pictures))
            os.mkdir(folder)
            proc = self.run_in(folder, "veltor-batch", self.VELTOR + ["--plot", name] + extra)
            self.assertEqual((proc.returncode, proc.stderr), (0, b""), (name, extra))
            self.assertEqual(sorted(os.listdir(folder)), sorted(["l.csv", name]))
            data = read_file(os.path.join(folder, name))
            signature = {"svg": b"<?xml version=\"1.0\"", "png": b"\x89PNG\r\n\x1a\n", "pdf": b"%PDF-"}[kind]
            self.assertTrue(data.startswith(signature), (name, extra, data[:20]))
            pictures[(name, tuple(extra))] = (kind, data)
        # One run in one form is one picture, whatever the name.
        for kind in ("svg", "png", "pdf"):
            self.assertEqual(len(set(data for k, data in pictures.values() if k == kind)), 1, kind)

    def test_a_figure_for_a_journal_column(self):
        work = self.meadow()
        column = ["--width", "85mm", "--font-size", "7", "--no-title", "--no-caption"]
        runs = {"svg": ["--plot", "fig.svg"], "pdf": ["--plot", "fig.pdf"], "png": ["--plot", "fig.png"],
                "png 150": ["--plot", "fig150.png", "--resolution", "150"],
                "pdf 1 thread": ["--plot", "again.pdf", "--threads", "1"],
                "png 4 threads": ["--plot", "again.png", "--threads", "4"]}
        for what, args in runs.items():
            proc = self.run_in(work, "kadris-batch", ["--iterations", "2000", "--format", "csv", "--output",
                                                      "s.csv"] + args + column + ["meadow.csv"])
            self.assertEqual((proc.returncode, proc.stderr), (0, b""), what)

        root = ET.parse(os.path.join(work, "fig.svg")).getroot()
        width, unit = svg_length(root.get("width"))
        height, height_unit = svg_length(root.get("height"))
        self.assertEqual((width, unit, height_unit), (85, "mm", "mm"))
        box = [float(v) for v in root.get("viewBox").split()]
        # The drawing units at 7 pt for the axes' numbers (11 units).
        self.assertAlmostEqual(box[2] * 7 / 11, 85 * POINTS_PER["mm"], delta=0.01)
        self.assertAlmostEqual(box[3] * 7 / 11, height * POINTS_PER["mm"], delta=0.01)
        texts = ["".join(t.itertext()) for t in root.iter(SVG + "text")]
        self.assertFalse([t for t in texts if t.startswith(("kadris-batch", "Bars:", "Left out"))], texts)
        self.assertEqual(len(list(root.iter(SVG + "g"))), 4)
        self.assertIn("M = 14, P = 0.0004998", texts)
        # One panel a row: every panel at the same left edge.
        self.assertEqual(len(set(g.get("transform").split(",")[0] for g in root.iter(SVG + "g"))), 1)
        # librsvg takes the size in millimetres: 85 mm at 96 pixels an inch.
        png = os.path.join(work, "rsvg.png")
        subprocess.run(["rsvg-convert", "-f", "png", "-o", png, os.path.join(work, "fig.svg")], check=True,
                       timeout=120)
        self.assertLessEqual(abs(png_size(read_file(png))[0] - 85 / 25.4 * 96), 1)

        # The PDF's page is the figure's size, the PNG's pixels its size at the resolution.
        page = pdf_page_size(read_file(os.path.join(work, "fig.pdf")))
        self.assertAlmostEqual(page[0], 85 * POINTS_PER["mm"], delta=0.01)
        self.assertAlmostEqual(page[1], height * POINTS_PER["mm"], delta=0.01)
        for name, ppi in (("fig.png", 300), ("fig150.png", 150)):
            pixels_wide, pixels_high, per_metre = png_size(read_file(os.path.join(work, name)))
            self.assertLessEqual(abs(pixels_wide - 85 / 25.4 * ppi), 1, name)
            self.assertLessEqual(abs(pixels_high - height / 25.4 * ppi), 1, name)
            self.assertEqual(per_metre, round(ppi / 0.0254), name)
        # The same run gives the same bytes, whatever the threads.
        self.assertEqual(read_file(os.path.join(work, "again.pdf")), read_file(os.path.join(work, "fig.pdf")))
        self.assertEqual(read_file(os.path.join(work, "again.png")), read_file(os.path.join(work, "fig.png")))

    def test_a_wide_figure_in_columns(self):
        work = self.meadow()
        for width, font, columns in (("174mm", [], 3), ("17.4cm", ["--font-size", "8pt"], 2), ("6.85in", [], 3)):
            proc = self.run_in(work, "kadris-batch", ["--iterations", "500", "--format", "csv", "--output", "s.csv",
                                                      "--plot", "w.svg", "--width", width] + font + ["meadow.csv"])
            self.assertEqual((proc.returncode, proc.stderr), (0, b""), width)
            root = ET.parse(os.path.join(work, "w.svg")).getroot()
            self.assertEqual(svg_length(root.get("width")), (float(width[:-2]), width[-2:]))
            lefts = set(g.get("transform").split(",")[0] for g in root.iter(SVG + "g"))
            self.assertEqual(len(lefts), columns, width)
            texts = ["".join(t.itertext()) for t in root.iter(SVG + "text")]
            self.assertTrue(texts[0].startswith("kadris-batch: meadow.csv"), texts[0])

    def test_a_folder_of_pictures_in_one_form(self):
        work = self.meadow()
        for form, extra, signature in (("svg", [], b"<?xml"), ("png", ["--plot-format", "png"], b"\x89PNG"),
                                       ("pdf", ["--plot-format", "pdf", "--width", "85mm"], b"%PDF-")):
            folder = os.path.join(work, form)
            os.mkdir(folder)
            proc = self.run_in(work, "kadris-batch", ["--iterations", "200", "--format", "csv", "--output", "s.csv",
                                                      "--plot", form] + extra + ["meadow.csv", "coin_flips.csv"])
            self.assertEqual((proc.returncode, proc.stderr), (0, b""), form)
            self.assertEqual(sorted(os.listdir(folder)), ["coin_flips." + form, "meadow." + form])
            for name in os.listdir(folder):
                self.assertTrue(read_file(os.path.join(folder, name)).startswith(signature), (form, name))
        # With --output-dir too, and the PNGs at their resolution.
        for folder in ("results", "small"):
            os.mkdir(os.path.join(work, folder))
        proc = self.run_in(work, "kadris-batch", ["--iterations", "200", "--output-dir", "results", "--plot", "small",
                                                  "--plot-format", "png", "--resolution", "72", "meadow.csv"])
        self.assertEqual((proc.returncode, proc.stderr), (0, b""))
        self.assertEqual(os.listdir(os.path.join(work, "small")), ["meadow.png"])
        self.assertEqual(png_size(read_file(os.path.join(work, "small", "meadow.png")))[0], round(1052 * 0.75))

    def test_what_does_not_make_a_figure_is_refused(self):
        cases = [
            (["--plot", "p.svg", "--plot-format", "png"],
             "--plot-format png: --plot p.svg ends in .svg; expected a name ending in .png (or in none of .svg, "
             ".png and .pdf)"),
            (["--plot", "p.PDF", "--plot-format", "svg"],
             "--plot-format svg: --plot p.PDF ends in .pdf; expected a name ending in .svg (or in none of .svg, "
             ".png and .pdf)"),
            (["--plot", "p.svg", "--plot-format", "jpeg"], "--plot-format: expected svg, png or pdf, found \"jpeg\""),
            (["--plot", "p.svg", "--width", "85"],
             "--width: expected a length with its unit, as 85mm, 8.5cm, 3.5in or 240pt, found \"85\""),
            (["--plot", "p.svg", "--width", "3px"],
             "--width: expected a length with its unit, as 85mm, 8.5cm, 3.5in or 240pt, found \"3px\""),
            (["--plot", "p.svg", "--width", "-8cm"],
             "--width: expected a length with its unit, as 85mm, 8.5cm, 3.5in or 240pt, found \"-8cm\""),
            (["--plot", "p.svg", "--width", "0mm"],
             "--width: expected a length greater than 0 and at most 1000mm, found \"0mm\""),
            (["--plot", "p.svg", "--width", "40in"],
             "--width: expected a length greater than 0 and at most 39.37in, found \"40in\""),
            (["--plot", "p.svg", "--width", "5cm"],
             "--width: 5cm is too narrow for one panel at a font size of 7 pt; expected at least 6.11cm (or a "
             "smaller font size)"),
            (["--plot", "p.svg", "--width", "85mm", "--font-size", "12"],
             "--width: 85mm is too narrow for one panel at a font size of 12 pt; expected at least 104.7mm (or a "
             "smaller font size)"),
            (["--plot", "p.svg", "--font-size", "3.5"],
             "--font-size: expected a size in points from 4 to 24, as 7 or 7.5pt, found \"3.5\""),
            (["--plot", "p.svg", "--font-size", "7 pt"],
             "--font-size: expected a size in points from 4 to 24, as 7 or 7.5pt, found \"7 pt\""),
            (["--plot", "p.svg", "--font-size", "7mm"],
             "--font-size: expected a size in points from 4 to 24, as 7 or 7.5pt, found \"7mm\""),
            (["--plot", "p.svg", "--title", "Loops", "--no-title"],
             "--no-title: expected either --title or --no-title, not both"),
            (["--plot", "p.svg", "--resolution", "300"],
             "--resolution: applies to a PNG picture (--plot FILE.png or --plot-format png); this one is SVG"),
            (["--plot", "p.pdf", "--resolution", "300"],
             "--resolution: applies to a PNG picture (--plot FILE.png or --plot-format png); this one is PDF"),
            (["--plot", "p.png", "--resolution", "35"], "--resolution: expected a whole number from 36 to 2400, "
                                                        "found \"35\""),
            (["--plot", "p.png", "--resolution", "300.5"], "--resolution: expected a whole number from 36 to 2400, "
                                                           "found \"300.5\""),
        ]
        for args, message in cases:
            with self.subTest(args=args):
                work = self.fresh_dir()
                proc = self.run_in(work, "veltor-batch", self.VELTOR + args)
                self.assertEqual((proc.returncode, proc.stderr.decode()), (2, "veltor-batch: %s\n" % message))
                self.assertEqual(os.listdir(work), [])
        # Without a picture the options are read and change nothing, as
        # --title: a value that does not read is refused all the same.
        work = self.fresh_dir()
        proc = self.run_in(work, "veltor-batch", self.VELTOR + ["--resolution", "300", "--plot-format", "pdf",
                                                                "--width", "85mm", "--no-title"])
        self.assertEqual((proc.returncode, proc.stderr), (0, b""))
        self.assertEqual(os.listdir(work), ["l.csv"])
        proc = self.run_in(work, "veltor-batch", self.VELTOR + ["--resolution", "3000"])
        self.assertEqual((proc.returncode, proc.stderr.decode()),
                         (2, "veltor-batch: --resolution: expected a whole number from 36 to 2400, found \"3000\"\n"))
        # Too many pixels for a PNG: found once the figure is laid out, and
        # nothing is written.
        work = self.fresh_dir()
        proc = self.run_in(work, "veltor-batch", self.VELTOR + ["--plot", "p.png", "--resolution", "2400"])
        self.assertEqual(proc.returncode, 1)
        self.assertRegex(proc.stderr.decode(), r"^veltor-batch: --plot p\.png: at 2400 pixels an inch the picture "
                                               r"would be \d+ x \d+ pixels, more than the 100000000 a PNG may have; "
                                               r"expected --resolution \d+ or lower, or a smaller --width\n$")
        self.assertEqual(os.listdir(work), [])


if __name__ == "__main__":
    BUILD = build_directory(sys.argv)
    if shutil.which("rsvg-convert") is None:
        sys.exit("rsvg-convert (librsvg2-bin) is needed to check the pictures")
    unittest.main(argv=sys.argv[:1])
