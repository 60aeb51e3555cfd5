// Output names followed to the files they lead to: links, folders, `..`,
// hard links and names not there yet, and the refusals.
#include "batch/output_paths.h"

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <filesystem>
#include <fstream>
#include <string>

#include "batch/failures.h"
#include "tests/support/test_folder.h"

namespace batch {
namespace {

namespace fs = std::filesystem;

// Tests how resolve_output turns a given name into an OutputPlace, and how same_place decides that
// two names lead to one file. SetUp builds a small tree of plain, hard-linked and symbolically
// linked names, including links to a file not there yet, to a missing folder and to each other in
// a loop. Tests resolve names from that tree and compare the places, or collect the UsageError
// text through refusal. The CaseFolding tests need no tree: they call the name functions or fill
// in OutputPlace fields by hand.
class OutputPaths : public ::testing::Test {
 protected:
  void SetUp() override {
    folder_ = fresh_test_folder("batch-paths");
    fs::create_directories(folder_ / "sub");
    std::ofstream(folder_ / "file.txt") << "x";
    fs::create_hard_link(folder_ / "file.txt", folder_ / "hard.txt");
    fs::create_symlink("file.txt", folder_ / "soft.txt");
    // Relative link targets are looked up from the folder that holds the link. Here sub exists and
    // new.txt does not, so the name can still be created; the next link fails one step earlier, at
    // its folder.
    fs::create_symlink("sub/new.txt", folder_ / "pending.txt");
    fs::create_symlink("missing/new.txt", folder_ / "nowhere.txt");
    fs::create_symlink("loop-b", folder_ / "loop-a");
    fs::create_symlink("loop-a", folder_ / "loop-b");
  }
  void TearDown() override { fs::remove_all(folder_); }

  std::string path(const std::string& name) const { return (folder_ / name).string(); }
  // Returns an empty string when the name is accepted, so a missing refusal shows up as a mismatch
  // with the expected message. Exceptions of other types pass through and fail the test.
  static std::string refusal(const std::string& given) {
    try {
      resolve_output(given, "--output");
    } catch (const UsageError& e) {
      return e.what();
    }
    return "";
  }

  fs::path folder_;
};

TEST_F(OutputPaths, SpellingsOfOneFileAreTheSamePlace) {
  const OutputPlace file = resolve_output(path("file.txt"), "--output");
  EXPECT_TRUE(file.exists);
  EXPECT_EQ(file.kind, OutputPlace::Kind::replaced);
  // hard.txt is a separate directory entry that no path clean-up could turn into file.txt, so this
  // case needs the file's identity and not its spelling.
  for (const char* other : {"hard.txt", "soft.txt", "sub/../file.txt", "./file.txt"}) {
    SCOPED_TRACE(other);
    const OutputPlace place = resolve_output(path(other), "--plot");
    EXPECT_TRUE(same_place(file, place));
  }
  // The target is the file behind the link, not the link's own name. The expected path is made
  // canonical because the test folder may itself lie behind a link.
  EXPECT_EQ(resolve_output(path("soft.txt"), "--output").target, fs::canonical(folder_ / "file.txt").string());
  EXPECT_FALSE(same_place(file, resolve_output(path("other.txt"), "--output")));
}

TEST_F(OutputPaths, NamesNotThereYetAreTheirFolderAndName) {
  const OutputPlace pending = resolve_output(path("pending.txt"), "--output");
  EXPECT_FALSE(pending.exists);
  EXPECT_EQ(pending.target, fs::canonical(folder_ / "sub").string() + "/new.txt");
  EXPECT_TRUE(same_place(pending, resolve_output(path("sub/new.txt"), "--plot")));
  EXPECT_TRUE(same_place(pending, resolve_output(path("sub/../sub/new.txt"), "--plot")));
  EXPECT_FALSE(same_place(pending, resolve_output(path("sub/other.txt"), "--plot")));
}

TEST_F(OutputPaths, DevicesAndDescriptorsAreWrittenDirectly) {
  EXPECT_EQ(resolve_output("/dev/null", "--output").kind, OutputPlace::Kind::device);
  // What standard error leads to depends on how the tests are run, so the check only rules out
  // replacement.
  EXPECT_EQ(resolve_output("/dev/stderr", "--output").kind == OutputPlace::Kind::replaced, false);
}

TEST(CaseFolding, FoldsAsciiLettersOnly) {
  EXPECT_EQ(case_folded("Meadow-2024.CSV"), "meadow-2024.csv");
  // Bytes above 127 must come through unchanged.
  EXPECT_EQ(case_folded("\xC3\x89t\xC3\xA9"), "\xC3\x89t\xC3\xA9");
  EXPECT_TRUE(same_name_in_folder("R.csv", "r.CSV", true));
  EXPECT_FALSE(same_name_in_folder("R.csv", "r.csv", false));
  // Folding does not make different extensions equal: "r.csv" and "r.svg" stay apart even with the
  // flag set.
  EXPECT_FALSE(same_name_in_folder("r.csv", "r.svg", true));
}

// The probe of a folder makes a file there and looks up its name in the
// other case, then removes it; a folder that takes no file says why.
TEST_F(OutputPaths, TheProbeOfAFolderLeavesNothing) {
  bool writable = false;
  EXPECT_FALSE(folder_folds_case(path("sub"), &writable)) << "the temporary folder keeps case apart";
  EXPECT_TRUE(writable);
  EXPECT_TRUE(fs::is_empty(folder_ / "sub"));
  // errno is cleared so that ENOENT must come from the call below. Likewise, writable is still
  // true from the first probe, so false shows that the call set it.
  errno = 0;
  EXPECT_FALSE(folder_folds_case(path("missing"), &writable));
  EXPECT_FALSE(writable);
  EXPECT_EQ(errno, ENOENT);
}

// Where a folder folds case, two spellings of one name meet whatever their
// identities (a FUSE mount numbers each spelling's lookups apart).
TEST(CaseFolding, PlacesWithOneFoldedNameAreTheSame) {
  OutputPlace upper;
  upper.device = 1, upper.inode = 10, upper.name_in_folder = "R.csv";
  upper.folder_device = 1, upper.folder_inode = 5, upper.folded_name = "r.csv";
  OutputPlace lower = upper;
  // Inodes 10 and 11 differ, so the match has to come from the shared folder (device 1, inode 5)
  // and the folded name "r.csv".
  lower.inode = 11, lower.name_in_folder = "r.csv";
  EXPECT_TRUE(same_place(upper, lower));
  OutputPlace elsewhere = lower;
  elsewhere.folder_inode = 6;
  EXPECT_FALSE(same_place(upper, elsewhere));
  OutputPlace kept_apart = lower;
  // Both folded names are now empty and thus equal, yet they must not count as a match: an empty
  // one means the folder keeps case apart. upper is changed here too, so this case has to come
  // last.
  kept_apart.folded_name.clear();
  upper.folded_name.clear();
  EXPECT_FALSE(same_place(upper, kept_apart));
}

TEST_F(OutputPaths, RefusalsNameTheOptionThePathAndTheFault) {
  EXPECT_EQ(refusal(""), "--output: expected a file name, found an empty one");
  EXPECT_EQ(refusal(path("sub")), "--output " + path("sub") + ": expected a file name, found a folder");
  EXPECT_EQ(refusal(path("sub/")), "--output " + path("sub/") + ": expected a file name, found a folder");
  // Nothing exists at this path; the trailing slash alone marks it as a folder name, hence the
  // different wording from the two refusals above.
  EXPECT_EQ(refusal(path("gone/")), "--output " + path("gone/") + ": expected a file name, found a folder name");
  EXPECT_EQ(refusal(path("loop-a")), "--output " + path("loop-a") + ": expected a file, found a loop of symbolic links");
  EXPECT_EQ(refusal(path("nowhere.txt")),
            "--output " + path("nowhere.txt") + ": the symbolic link leads to " +
                fs::canonical(folder_).string() + "/missing/new.txt, in a folder that does not exist");
  EXPECT_EQ(refusal(path("file.txt/x")), "--output " + path("file.txt/x") + ": " + path("file.txt") +
                                             " is not a folder");
  // rfind with position 0 tests for a prefix. The reason after the colon is left open, so its
  // wording may vary.
  EXPECT_EQ(refusal(path("missing/x")).rfind("--output " + path("missing/x") + ": the folder " + path("missing") +
                                              " cannot be used: ", 0),
            0u);
}

}  // namespace
}  // namespace batch
