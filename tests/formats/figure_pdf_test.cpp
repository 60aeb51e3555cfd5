/*
 * Turns small figures into PDF bytes with figure_pdf and judges the result from outside. Some
 * checks search the bytes directly; the others save them to a temporary file, run a command line
 * tool on it and parse what the tool prints. Text positions come from the word boxes of pdftotext,
 * while shapes and the direction of text come from a page rendered to grey pixels. The tests share
 * no state but the temporary directory, where a file's name comes from the test, so two tests
 * using one name would overwrite each other's file. Figures have y growing downwards, as do the
 * word boxes and the pixels, so no check has to flip an axis.
 */
#include "formats/figure_pdf.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <fstream>
#include <regex>
#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

#include "batch/embedded_fonts.h"

namespace formats {
namespace {

// The checks of the file are made by the usual tools (qpdf; pdftotext,
// pdffonts and pdftoppm of poppler-utils), as a reader of the file would.
struct ToolRun {
  // Stays at -1 when the pipe cannot be opened or the command ends by a signal, so a check for
  // status 0 fails in those cases too.
  int status = -1;
  std::string output;
};

std::string saved(const std::string& pdf, const std::string& name) {
  const std::string path = ::testing::TempDir() + "figure_pdf_" + name + ".pdf";
  // The stream is a temporary, destroyed at the end of this statement. That flushes and closes the
  // file before a tool is started on the returned path.
  std::ofstream(path, std::ios::binary) << pdf;
  return path;
}

// Runs the command through the shell and waits for it. The error stream is joined to the output,
// so a tool's complaints can be both searched and shown in a failure.
ToolRun run(const std::string& command) {
  ToolRun result;
  FILE* pipe = popen((command + " 2>&1").c_str(), "r");
  if (pipe == nullptr) return result;
  char buffer[4096];
  // Reads to the end of the output before pclose, since closing the pipe early could cut off a
  // tool that is still writing. The count from fread is used, so zero bytes in the output are
  // kept.
  for (std::size_t n; (n = std::fread(buffer, 1, sizeof buffer, pipe)) > 0;) result.output.append(buffer, n);
  const int status = pclose(pipe);
  result.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  // 127 is the shell's status for a command it cannot find. Reporting it separately keeps a tool
  // that is not installed from looking like a fault in the PDF.
  if (result.status == 127) ADD_FAILURE() << command << ": not found (tools/ensure_packages.sh installs it)";
  return result;
}

// Bold comes before upright in the parameters. The size is fixed at 12 units and the colour is
// left at its default.
FigureText text(double x, double y, TextAnchor anchor, std::string content, bool bold = false, bool upright = false) {
  FigureText t;
  t.x = x;
  t.y = y;
  t.anchor = anchor;
  t.size = 12;
  t.bold = bold;
  t.upright = upright;
  t.content = std::move(content);
  return t;
}

// A panel's worth of marks: a frame, a dashed line, labels of every anchor,
// upright and bold, in a group too.
Figure sample() {
  Figure figure;
  figure.width = 400;
  figure.height = 300;
  // Parentheses delimit strings in PDF syntax and the dash lies outside ASCII, so this title only
  // comes back intact from pdfinfo if both are written properly.
  figure.title = "Pasture (2 of 3) \xE2\x80\x94 T";
  figure.marks.push_back(FigureRect{0, 0, 400, 300, {255, 255, 255}});
  figure.marks.push_back(FigureLine{40, 250, 380, 250, {0, 0, 0}, 1.5, 4, 2});
  // Has to stay the third mark: the test of equal bytes replaces the text of marks[2].
  figure.marks.push_back(text(40, 40, TextAnchor::start, "Start here"));
  figure.marks.push_back(text(200, 80, TextAnchor::middle, "AVATAR Title", true));
  figure.marks.push_back(text(380, 120, TextAnchor::end, "P(T \xE2\x89\xA5 t)"));
  figure.marks.push_back(text(20, 200, TextAnchor::start, "Upright", false, true));
  // Marks of a group are placed relative to its corner, so the word at x = 10 in here is expected
  // at x = 110 on the page.
  FigureGroup group{100, 150, {}};
  group.marks.push_back(FigureRect{0, 0, 50, 20, {200, 30, 30}});
  group.marks.push_back(text(10, 40, TextAnchor::start, "Caf\xC3\xA9"));
  figure.groups.push_back(group);
  return figure;
}

struct Word {
  double x_min, y_min, x_max, y_max;
  std::string text;
};

// The words pdftotext finds, with their boxes in points from the top left.
std::vector<Word> words(const std::string& path) {
  const ToolRun bbox = run("pdftotext -bbox '" + path + "' -");
  // An EXPECT, because the fatal assertions of GoogleTest return without a value and cannot be
  // used in a function that returns one. After a failure the list is simply empty.
  EXPECT_EQ(bbox.status, 0) << bbox.output;
  std::vector<Word> found;
  const std::regex word(R"re(<word xMin="([-0-9.]+)" yMin="([-0-9.]+)" xMax="([-0-9.]+)" yMax="([-0-9.]+)">([^<]*)</word>)re");
  for (std::sregex_iterator m(bbox.output.begin(), bbox.output.end(), word), end; m != end; ++m) {
    found.push_back({std::stod((*m)[1]), std::stod((*m)[2]), std::stod((*m)[3]), std::stod((*m)[4]), (*m)[5]});
  }
  return found;
}

// Gives the first word with exactly this text, as a pointer into the caller's vector that is good
// only while the vector lives unchanged. A missing word is recorded as a failure here, so callers
// need only skip their own checks on null.
const Word* find(const std::vector<Word>& all, const std::string& text) {
  for (const Word& w : all) {
    if (w.text == text) return &w;
  }
  ADD_FAILURE() << "no word " << text;
  return nullptr;
}

TEST(FigurePdf, PageIsTheFiguresPhysicalSize) {
  struct Case {
    double width, height, points_per_unit;
    const char* media_box;
  };
  // Sizes are units times points per unit, written with up to three decimals and no trailing
  // zeros. 400 by 300 at 0.75 gives 300 by 225. The second scale makes 300 units 85 mm wide: 85 *
  // 72 / 25.4 is 240.945 points, and half of that is 120.472.
  for (const Case& c : {Case{400, 300, 0.75, "/MediaBox [0 0 300 225]"},
                        Case{300, 150, 85 * 72 / 25.4 / 300, "/MediaBox [0 0 240.945 120.472]"},
                        Case{10.5, 7, 1, "/MediaBox [0 0 10.5 7]"}}) {
    Figure figure;
    figure.width = c.width;
    figure.height = c.height;
    figure.points_per_unit = c.points_per_unit;
    const std::string pdf = figure_pdf(figure, batch::embedded_fonts());
    EXPECT_NE(pdf.find(c.media_box), std::string::npos) << c.media_box;
    // Searching backwards from position 0 can match only at the very start, which makes this a
    // test of the prefix.
    EXPECT_EQ(pdf.rfind("%PDF-1.4\n", 0), 0u);
    EXPECT_EQ(run("qpdf --check '" + saved(pdf, "size") + "'").status, 0);
  }
}

TEST(FigurePdf, IsAValidFileWithItsFacesEmbeddedAsSubsets) {
  const std::string pdf = figure_pdf(sample(), batch::embedded_fonts());
  const std::string path = saved(pdf, "valid");
  const ToolRun check = run("qpdf --check '" + path + "'");
  EXPECT_EQ(check.status, 0) << check.output;
  EXPECT_NE(check.output.find("No syntax or stream encoding errors found"), std::string::npos) << check.output;

  const ToolRun fonts = run("pdffonts '" + path + "'");
  EXPECT_EQ(fonts.status, 0);
  // The six capitals and the plus sign are the tag that marks a subset. The three yes columns of
  // pdffonts say that the font is embedded, is a subset and has a map to Unicode.
  const std::regex font(R"(([A-Z]{6})\+(DejaVuSans(-Bold)?) +CID TrueType +Identity-H +yes yes yes)");
  std::vector<std::string> names;
  for (std::sregex_iterator m(fonts.output.begin(), fonts.output.end(), font), end; m != end; ++m) {
    names.push_back((*m)[2]);
  }
  EXPECT_EQ(names, (std::vector<std::string>{"DejaVuSans", "DejaVuSans-Bold"})) << fonts.output;

  // The font files hold a few glyphs of faces of thousands.
  const std::regex length(R"(/Length1 (\d+))");
  int files = 0;
  for (std::sregex_iterator m(pdf.begin(), pdf.end(), length), end; m != end; ++m, ++files) {
    // Length1 is the length of the font program before compression, so it can be compared with the
    // size of the whole face. A face embedded in full would be far over a tenth.
    EXPECT_LT(std::stoul((*m)[1]), batch::embedded_fonts().bold.size() / 10);
  }
  EXPECT_EQ(files, 2);
  EXPECT_LT(pdf.size(), 40000u);

  const ToolRun info = run("pdfinfo '" + path + "'");
  EXPECT_NE(info.output.find("Title:           Pasture (2 of 3) \xE2\x80\x94 T\n"), std::string::npos) << info.output;
  EXPECT_NE(info.output.find("Producer:        kadris and veltor "), std::string::npos) << info.output;
}

TEST(FigurePdf, TextCopiesAsItsCharactersAndSitsAtItsAnchor) {
  const std::string path = saved(figure_pdf(sample(), batch::embedded_fonts()), "text");
  const std::vector<Word> all = words(path);
  constexpr double kPoint = 0.75;  // points per unit
  constexpr double kClose = 0.01;  // points
  if (const Word* w = find(all, "Start")) {
    EXPECT_NEAR(w->x_min, 40 * kPoint, kClose);
  }
  if (const Word* w = find(all, "AVATAR")) {
    const Word* title = find(all, "Title");
    ASSERT_NE(title, nullptr);
    // The title is found as two words, so its middle is taken between the left edge of the first
    // and the right edge of the last: 200 units, or 150 points.
    EXPECT_NEAR((w->x_min + title->x_max) / 2, 200 * kPoint, kClose);
  }
  if (const Word* w = find(all, "t)")) {
    EXPECT_NEAR(w->x_max, 380 * kPoint, kClose);
  }
  // The result is not needed; find itself reports a failure if the sign did not come through as
  // its own character.
  find(all, "\xE2\x89\xA5");
  if (const Word* w = find(all, "Caf\xC3\xA9")) {
    EXPECT_NEAR(w->x_min, 110 * kPoint, kClose);
  }
  // Upright text rises from its anchor, its baseline (the box's right edge) through x.
  if (const Word* w = find(all, "Upright")) {
    // Lying text would be wider than tall. Turned upright, the box ends at the bottom at the
    // anchor's y, 150 points, and reaches to the left of its x, 15 points.
    EXPECT_GT(w->y_max - w->y_min, 3 * (w->x_max - w->x_min));
    EXPECT_NEAR(w->y_max, 200 * kPoint, kClose);
    EXPECT_LT(w->x_min, 20 * kPoint);
  }
}

TEST(FigurePdf, SameFigureGivesTheSameBytesWithNothingOfTheTimeOrMachine) {
  const std::string first = figure_pdf(sample(), batch::embedded_fonts());
  EXPECT_EQ(figure_pdf(sample(), batch::embedded_fonts()), first);
  // These entries would carry the time of writing or an identifier of the file, and could make two
  // runs differ.
  for (const char* key : {"/CreationDate", "/ModDate", "/ID"}) EXPECT_EQ(first.find(key), std::string::npos) << key;
  // Another set of glyphs is another subset, under another name.
  Figure other = sample();
  // The letters z, o and n occur in no other regular text of the sample, so the set of glyphs
  // really changes. Bold text would not do, as the tag compared below is that of the regular face.
  std::get<FigureText>(other.marks[2]).content = "Start zone";
  // The space at the end keeps the pattern from matching DejaVuSans-Bold, whose tag is a different
  // one.
  const std::regex tag(R"(/BaseFont /([A-Z]{6})\+DejaVuSans )");
  std::smatch a, b;
  // Kept in a variable because the match results hold iterators into the string they searched,
  // which must still exist when the tags are compared.
  const std::string second = figure_pdf(other, batch::embedded_fonts());
  ASSERT_TRUE(std::regex_search(first, a, tag));
  ASSERT_TRUE(std::regex_search(second, b, tag));
  EXPECT_NE(a[1].str(), b[1].str());
}

TEST(FigurePdf, RefusesAFaceThatIsNotTrueType) {
  const FigureFonts fonts = batch::embedded_fonts();
  const std::vector<unsigned char> junk{'n', 'o', 't', ' ', 'a', ' ', 'f', 'o', 'n', 't', 0, 0, 0, 0, 0, 0};
  // The same tables under the mark of outlines of another kind.
  std::vector<unsigned char> other(fonts.regular.begin(), fonts.regular.end());
  std::copy_n("OTTO", 4, other.begin());
  for (const std::span<const unsigned char> wrong :
       {std::span<const unsigned char>(junk), std::span<const unsigned char>(), std::span<const unsigned char>(other)}) {
    // The bad face is tried in either place with a good one in the other. The sample has both
    // regular and bold text, so both faces are in use.
    EXPECT_THROW(figure_pdf(sample(), FigureFonts{wrong, fonts.bold}), std::invalid_argument);
    EXPECT_THROW(figure_pdf(sample(), FigureFonts{fonts.regular, wrong}), std::invalid_argument);
  }
}

TEST(FigurePdf, LeavesOutMarksThatDrawNothingAndRefusesASizeOfNoScale) {
  const double nan = std::nan(""), inf = INFINITY;
  Figure empty;
  empty.width = 100;
  empty.height = 50;
  Figure figure = empty;
  // Covers coordinates that are not finite, sides of zero or less, a line without length, a line
  // without width, and an empty text.
  for (const FigureMark& mark : std::vector<FigureMark>{
           FigureRect{nan, 0, 10, 10, {}}, FigureRect{0, 0, inf, 10, {}}, FigureRect{0, 0, 0, 10, {}},
           FigureRect{0, 0, 10, -1, {}}, FigureLine{0, 0, inf, 0, {}, 1, 0, 0}, FigureLine{5, 5, 5, 5, {}, 1, 0, 0},
           FigureLine{0, 0, 10, 0, {}, 0, 0, 0}, text(nan, 10, TextAnchor::start, "x"),
           text(10, 10, TextAnchor::start, "")}) {
    figure.marks.push_back(mark);
  }
  figure.groups.push_back(FigureGroup{inf, 0, {FigureRect{0, 0, 10, 10, {}}}});
  // Equality of the bytes is stricter than a look at the page: a skipped mark may not leave even
  // an empty drawing command behind.
  EXPECT_EQ(figure_pdf(figure, batch::embedded_fonts()), figure_pdf(empty, batch::embedded_fonts()));
  // The first pair is spelled out because the type of the list is deduced from it; the bare braces
  // after it have no type of their own. Unlike a mark that is not finite, which is dropped, a page
  // size that is not finite is an error.
  for (const auto& [width, scale] : {std::pair{100.0, 0.0}, {100.0, -1.0}, {100.0, nan}, {inf, 0.75}, {nan, 0.75}}) {
    Figure wrong = empty;
    wrong.width = width;
    wrong.points_per_unit = scale;
    EXPECT_THROW(figure_pdf(wrong, batch::embedded_fonts()), std::invalid_argument) << width << " " << scale;
  }
}

TEST(FigurePdf, CharactersTheFaceLacksLeaveTheFileWhole) {
  Figure figure;
  figure.width = 200;
  figure.height = 100;
  figure.title = "bad \xFF byte\x01";
  // The literal is cut after the hex escapes because such an escape takes in all the hex digits
  // that follow, and b, c and d are hex digits. The control character is expected back as the four
  // characters \x01.
  figure.marks.push_back(text(10, 50, TextAnchor::start, "a\xE4\xB8\xAD" "b\x01" "c\xFF" "d"));
  figure.marks.push_back(text(10, 80, TextAnchor::end, "\xF0\x9F\x90\x9C", true));
  const std::string path = saved(figure_pdf(figure, batch::embedded_fonts()), "lacks");
  const ToolRun check = run("qpdf --check '" + path + "'");
  EXPECT_EQ(check.status, 0) << check.output;
  const ToolRun extracted = run("pdftotext '" + path + "' -");
  // The face has no glyph for the ideograph (nor the bug): they show as the
  // missing-glyph box and copy as the replacement character.
  EXPECT_NE(extracted.output.find("a\xEF\xBF\xBD" "b\\x01c\xEF\xBF\xBD" "d"), std::string::npos) << extracted.output;
  EXPECT_NE(extracted.output.find("\xEF\xBF\xBD"), std::string::npos);
  const ToolRun info = run("pdfinfo '" + path + "'");
  EXPECT_NE(info.output.find("Title:           bad \xEF\xBF\xBD byte\\x01\n"), std::string::npos) << info.output;
}

// A grey image of the page at one pixel a unit (96 pixels an inch).
struct Grey {
  int width = 0, height = 0;
  std::string pixels;
  // The cast matters where char is signed: white, 255, would otherwise come out as -1 and count as
  // ink. The position is not checked against the size.
  int at(int x, int y) const { return static_cast<unsigned char>(pixels[static_cast<std::size_t>(y * width + x)]); }
};

Grey rendered(const Figure& figure, const std::string& name) {
  const std::string path = saved(figure_pdf(figure, batch::embedded_fonts()), name);
  const std::string image = ::testing::TempDir() + "figure_pdf_" + name;
  EXPECT_EQ(run("pdftoppm -r 96 -gray -singlefile '" + path + "' '" + image + "'").status, 0);
  std::ifstream in(image + ".pgm", std::ios::binary);
  Grey grey;
  std::string magic;
  int most = 0;
  in >> magic >> grey.width >> grey.height >> most;
  // Takes the single whitespace character between the header and the pixels. Left in place, it
  // would shift the image by one byte.
  in.get();
  // A stream buffer iterator copies raw bytes; formatted reading would skip pixels whose value
  // happens to be that of a space or a line break.
  grey.pixels.assign(std::istreambuf_iterator<char>(in), {});
  EXPECT_EQ(magic, "P5");
  EXPECT_EQ(grey.pixels.size(), static_cast<std::size_t>(grey.width * grey.height));
  return grey;
}

TEST(FigurePdf, DrawsTheMarksWhereTheFigurePlacesThem) {
  Figure figure;
  figure.width = 100;
  figure.height = 80;
  figure.marks.push_back(FigureRect{0, 0, 100, 80, {255, 255, 255}});
  figure.marks.push_back(FigureRect{10, 5, 30, 20, {0, 0, 0}});
  figure.marks.push_back(FigureLine{5, 70, 95, 70, {0, 0, 0}, 4, 10, 10});
  figure.groups.push_back(FigureGroup{60, 40, {FigureRect{0, 0, 20, 20, {0, 0, 0}}}});
  const Grey page = rendered(figure, "marks");
  ASSERT_EQ(page.width, 100);
  ASSERT_EQ(page.height, 80);
  struct Probe {
    int x, y;
    bool ink;
  };
  // The dashed line starts at x = 5 with 10 on and 10 off, so it has ink from 5 to 15 and from 25
  // to 35, with a gap at 20. It is 4 thick around y = 70, which leaves y = 75 clear.
  for (const Probe& p : {Probe{15, 10, true}, Probe{50, 10, false}, Probe{15, 30, false}, Probe{70, 50, true},
                         Probe{50, 50, false}, Probe{10, 70, true}, Probe{20, 70, false}, Probe{30, 70, true},
                         Probe{10, 75, false}}) {
    EXPECT_EQ(page.at(p.x, p.y) < 128, p.ink) << p.x << "," << p.y;
  }
}

TEST(FigurePdf, TextReadsTheRightWayRoundFlatAndUpright) {
  // An L: its stem to the left of the ink's middle and its foot below, the
  // ink taller than wide; turned a quarter anticlockwise, wider than tall,
  // with the stem below and the foot to the right.
  for (const bool upright : {false, true}) {
    Figure figure;
    figure.width = 120;
    figure.height = 120;
    FigureText l = text(60, 60, TextAnchor::middle, "L", false, upright);
    l.size = 80;
    figure.marks.push_back(l);
    const Grey page = rendered(figure, upright ? "upright" : "flat");
    double sum = 0, sum_x = 0, sum_y = 0;
    int x0 = page.width, y0 = page.height, x1 = -1, y1 = -1;
    for (int y = 0; y < page.height; ++y) {
      for (int x = 0; x < page.width; ++x) {
        const double ink = 255 - page.at(x, y);
        // Faint pixels at the edges of the letter are passed over, so that they cannot widen the
        // box by a pixel.
        if (ink < 128) continue;
        sum += ink, sum_x += ink * x, sum_y += ink * y;
        x0 = std::min(x0, x), x1 = std::max(x1, x), y0 = std::min(y0, y), y1 = std::max(y1, y);
      }
    }
    // Must stop the test here, because the centre of the ink is found by dividing by this sum.
    ASSERT_GT(sum, 0) << upright;
    const double mid_x = (x0 + x1) / 2.0, mid_y = (y0 + y1) / 2.0;
    // Compares the centre of the ink with the middle of its box. The heavy stem pulls it left when
    // flat and the foot pulls it right when upright; a mirrored letter would fail one of these
    // checks even with a box of the right shape.
    EXPECT_EQ(sum_x / sum > mid_x, upright) << "ink to the " << (upright ? "left" : "right");
    EXPECT_GT(sum_y / sum, mid_y);
    EXPECT_EQ(x1 - x0 > y1 - y0, upright);
    // The baseline through the anchor: below it for flat text, to its left upright.
    if (upright) {
      EXPECT_NEAR(x1, 60, 2);
    } else {
      EXPECT_NEAR(y1, 60, 2);
    }
  }
}

}  // namespace
}  // namespace formats
