#!/usr/bin/env python3
"""The pictures of kadris-batch and veltor-batch (--plot FILE.svg): a
self-contained SVG that parses as XML, holds one panel per path or loop
length with labelled axes and, for kadris, the observed M with P(=>M) beside
it, and that librsvg (rsvg-convert) draws as a picture that is not blank.

Usage: batch_plot_test.py <build directory>
"""
import csv
import io
import math
import os
import random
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


if __name__ == "__main__":
    BUILD = build_directory(sys.argv)
    if shutil.which("rsvg-convert") is None:
        sys.exit("rsvg-convert (librsvg2-bin) is needed to check the pictures")
    unittest.main(argv=sys.argv[:1])
