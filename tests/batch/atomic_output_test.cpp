// Delivering outputs whole or not at all: the files appear under their
// names only once every one of them is written, and a failure or an
// interrupt leaves neither them nor a temporary behind.
#include "batch/atomic_output.h"

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "batch/failures.h"
#include "core/run_control.h"
#include "tests/support/test_folder.h"

namespace batch {
namespace {

namespace fs = std::filesystem;

// Tests that deliver and OutputSet put a group of outputs in place together or leave the folder as
// it was. Each test starts in a fresh folder whose one file, result.csv, holds "old", so both a
// lost original and a premature replacement can be seen. Tests write through deliver or drive an
// OutputSet by hand through add_file, write and commit, then compare the folder's full listing and
// the file contents. The listing matters as much as the contents, since a forgotten temporary or
// backup would appear there as an extra name.
class Delivery : public ::testing::Test {
 protected:
  void SetUp() override {
    folder_ = fresh_test_folder("batch-delivery");
    std::ofstream(folder_ / "result.csv") << "old";
  }
  void TearDown() override { fs::remove_all(folder_); }

  std::string path(const char* name) const { return (folder_ / name).string(); }
  // Sorted because directory iteration has no defined order; the expected lists must therefore be
  // in byte order too.
  std::vector<std::string> names() const {
    std::vector<std::string> found;
    for (const auto& entry : fs::directory_iterator(folder_)) found.push_back(entry.path().filename().string());
    std::sort(found.begin(), found.end());
    return found;
  }
  // A file that cannot be opened reads as an empty string, so a missing file fails a comparison
  // with non-empty text instead of throwing.
  static std::string contents(const std::string& file) {
    std::ifstream in(file, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  }

  fs::path folder_;
};

TEST_F(Delivery, ReplacesAndCreatesTheFilesWhole) {
  deliver({{path("result.csv"), "L,T\n1,3\n"}, {path("null.svg"), "<svg/>"}}, nullptr, nullptr);
  EXPECT_EQ(names(), (std::vector<std::string>{"null.svg", "result.csv"}));
  EXPECT_EQ(contents(path("result.csv")), "L,T\n1,3\n");
  EXPECT_EQ(contents(path("null.svg")), "<svg/>");
}

TEST_F(Delivery, AFailedOutputLeavesEveryOtherAsItWas) {
  // The picture's temporary is written first; the full disk then fails.
  EXPECT_THROW(deliver({{path("null.svg"), "<svg/>"}, {"/dev/full", "text"}}, nullptr, nullptr), RunFailure);
  EXPECT_EQ(names(), (std::vector<std::string>{"result.csv"}));
  EXPECT_EQ(contents(path("result.csv")), "old");
}

TEST_F(Delivery, AnInterruptBeforeTheRenamesLeavesNothing) {
  // The flag is already set when deliver starts, so the call has to notice it without any change
  // during the work.
  const std::atomic<bool> interrupted{true};
  EXPECT_THROW(deliver({{path("result.csv"), "new"}, {path("null.svg"), "<svg/>"}}, nullptr, &interrupted),
               core::Cancelled);
  EXPECT_EQ(names(), (std::vector<std::string>{"result.csv"}));
  EXPECT_EQ(contents(path("result.csv")), "old");
}

// A rename that fails at the commit (a folder made at the name meanwhile)
// undoes the ones before it, in every position, and leaves no backup.
TEST_F(Delivery, AFailedRenameUndoesTheOthers) {
  for (std::size_t failing = 0; failing < 3; ++failing) {
    SCOPED_TRACE(failing);
    std::ofstream(path("old.svg")) << "old picture";
    const std::vector<std::string> targets{path("result.csv"), path("old.svg"), path("new.txt")};
    {
      // The inner block destroys the OutputSet before the folder is listed, so whatever its
      // destructor cleans up counts as part of the result.
      OutputSet outputs(nullptr);
      for (const std::string& target : targets) outputs.add_file(target).write("new");
      // The target becomes a folder after its output was written but before the commit, and a file
      // cannot be renamed over a folder. For new.txt there is nothing to remove yet, which
      // fs::remove accepts.
      fs::remove(targets[failing]);
      fs::create_directory(targets[failing]);
      EXPECT_THROW(outputs.commit(), RunFailure);
    }
    std::vector<std::string> expected{"new.txt", "old.svg", "result.csv"};
    // The blocking folder keeps its target's name in the listing. new.txt did not exist before, so
    // it is listed only when it is itself that folder (failing == 2); in the other two rounds the
    // undo must have removed it.
    if (failing != 2) expected.erase(expected.begin());
    EXPECT_EQ(names(), expected);
    // The failing target is now a folder and has no contents to compare.
    if (failing != 0) EXPECT_EQ(contents(path("result.csv")), "old");
    if (failing != 1) EXPECT_EQ(contents(path("old.svg")), "old picture");
    // Restores the starting state for the next round; old.svg is rewritten at the top of the loop.
    fs::remove_all(targets[failing]);
    std::ofstream(path("result.csv")) << "old";
  }
}

TEST_F(Delivery, ACommitLeavesNoBackup) {
  std::ofstream(path("old.svg")) << "old picture";
  deliver({{path("result.csv"), "new"}, {path("old.svg"), "<svg/>"}}, nullptr, nullptr);
  EXPECT_EQ(names(), (std::vector<std::string>{"old.svg", "result.csv"}));
  EXPECT_EQ(contents(path("old.svg")), "<svg/>");
  // A backup kept as a second hard link, even outside this folder, would raise the count to 2.
  EXPECT_EQ(fs::hard_link_count(path("old.svg")), 1u);
}

TEST_F(Delivery, RefusesNamesThatCannotBeWritten) {
  EXPECT_THROW(check_output_path("", "--output"), UsageError);
  EXPECT_THROW(check_output_path(folder_.string(), "--output"), UsageError);
  EXPECT_THROW(check_output_path(path("missing/result.csv"), "--output"), UsageError);
  // A path under /dev gets no exemption from the folder check, although the device /dev/null
  // itself is accepted below.
  EXPECT_THROW(check_output_path("/dev/no-such-folder/result.csv", "--output"), UsageError);
  EXPECT_NO_THROW(check_output_path(path("result.csv"), "--output"));
  EXPECT_NO_THROW(check_output_path(path("new.csv"), "--output"));
  EXPECT_NO_THROW(check_output_path("/dev/null", "--output"));
}

TEST_F(Delivery, AReplacedFileKeepsItsPermissions) {
  ::chmod(path("result.csv").c_str(), 0640);
  // The replacement is a new file with its own mode, commonly 0644 under a umask of 022, so 0640
  // survives only if it is carried over.
  deliver({{path("result.csv"), "new"}}, nullptr, nullptr);
  struct stat info {};
  ASSERT_EQ(::stat(path("result.csv").c_str(), &info), 0);
  // The mask drops the file-type bits that st_mode also holds.
  EXPECT_EQ(info.st_mode & 07777, 0640u);
  EXPECT_EQ(contents(path("result.csv")), "new");
}

TEST_F(Delivery, TheTemporaryOfTheLongestNameFits) {
  // 255 bytes is the usual limit for one file name, so a temporary named as the target plus a
  // suffix would be too long to create.
  const std::string longest(255, 'r');
  deliver({{path(longest.c_str()), "whole"}}, nullptr, nullptr);
  EXPECT_EQ(contents(path(longest.c_str())), "whole");
  EXPECT_EQ(names(), (std::vector<std::string>{"result.csv", longest}));
}

TEST_F(Delivery, StreamedBytesArriveWholeAfterTheCommit) {
  OutputSet outputs(nullptr);
  OutputStream& out = outputs.add_file(path("result.csv"));
  std::string expected;
  // Rows of 6 to 10 bytes add up to 988,890 bytes, so many small writes have to be joined without
  // loss or reordering.
  for (int i = 0; i < 100000; ++i) {
    const std::string row = std::to_string(i) + ",row\n";
    out.write(row);
    expected += row;
  }
  EXPECT_EQ(contents(path("result.csv")), "old") << "nothing shows under the name before the commit";
  outputs.commit();
  EXPECT_EQ(contents(path("result.csv")), expected);
  EXPECT_EQ(names(), (std::vector<std::string>{"result.csv"}));
}

TEST_F(Delivery, AnInterruptWhileStreamingLeavesNothing) {
  std::atomic<bool> interrupted{false};
  {
    OutputSet outputs(&interrupted);
    OutputStream& out = outputs.add_file(path("result.csv"));
    out.write(std::string(100000, 'x'));
    interrupted = true;
    // The flag changes between two writes, so the second write itself must throw, without waiting
    // for a commit.
    EXPECT_THROW(out.write(std::string(100000, 'y')), core::Cancelled);
  }
  EXPECT_EQ(names(), (std::vector<std::string>{"result.csv"}));
  EXPECT_EQ(contents(path("result.csv")), "old");
}

}  // namespace
}  // namespace batch
