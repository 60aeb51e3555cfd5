// The files of the programs on this system: new files that refuse an
// existing name, replacement at once, backups as second names or moved
// files, identities that follow hard links, kept permissions, a gone
// reader told as EPIPE, and the device names of POSIX and of Windows.
#include "os/files.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "os/signals.h"
#include "tests/support/test_folder.h"

namespace os {
namespace {

namespace fs = std::filesystem;

// Gives each test a folder of its own, so names such as "absent" are sure to be missing and no
// test sees the files of another.
class Files : public ::testing::Test {
 protected:
  void SetUp() override {
    folder_ = fresh_test_folder("os-files");
  }
  void TearDown() override {
    // The backup test leaves the sticky bit set on the folder. Only that bit is taken away before
    // the folder is deleted; the other permissions stay.
    fs::permissions(folder_, fs::perms::sticky_bit, fs::perm_options::remove);
    fs::remove_all(folder_);
  }

  std::string path(const char* name) const { return (folder_ / name).string(); }
  // The stream is a temporary, closed at the end of the statement, so the text is in the file when
  // this returns. An existing file is overwritten.
  void write(const char* name, const std::string& text) const { std::ofstream(path(name), std::ios::binary) << text; }
  // A missing file reads as an empty string, so tests that expect a name to be gone ask fs::exists
  // instead.
  std::string contents(const char* name) const {
    std::ifstream in(path(name), std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  }

  fs::path folder_;
};

TEST_F(Files, ANewFileRefusesAnExistingNameAndIsNotInherited) {
  const int fd = create_new_file(path("made"));
  ASSERT_GE(fd, 0);
  // With FD_CLOEXEC set, a program started through exec does not inherit the descriptor.
  EXPECT_NE(::fcntl(fd, F_GETFD) & FD_CLOEXEC, 0);
  ASSERT_EQ(write_some(fd, "abc", 3), 3);
  EXPECT_TRUE(flush_to_disk(fd));
  ::close(fd);
  EXPECT_EQ(contents("made"), "abc");

  // Cleared before each call that should fail, so that the code checked afterwards comes from that
  // call and not from an earlier one.
  errno = 0;
  EXPECT_EQ(create_new_file(path("made")), -1);
  EXPECT_EQ(errno, EEXIST);
  EXPECT_EQ(contents("made"), "abc");
  errno = 0;
  EXPECT_EQ(open_for_reading(path("absent")), -1);
  EXPECT_EQ(errno, ENOENT);
  errno = 0;
  // The descriptor was closed above and nothing has kept its number since, so the flush must
  // report EBADF.
  EXPECT_FALSE(flush_to_disk(fd));
  EXPECT_EQ(errno, EBADF);
}

TEST_F(Files, AReplacementTakesTheTargetsNameAtOnce) {
  write("result.csv", "old");
  write("result.csv.tmp", "new");
  ASSERT_TRUE(replace_file(path("result.csv.tmp"), path("result.csv")));
  EXPECT_EQ(contents("result.csv"), "new");
  EXPECT_FALSE(fs::exists(path("result.csv.tmp")));

  errno = 0;
  EXPECT_FALSE(replace_file(path("absent"), path("result.csv")));
  EXPECT_EQ(errno, ENOENT);
  EXPECT_EQ(contents("result.csv"), "new");
}

// Having nothing to back up is an outcome of its own, Backup::none; a failure is an empty optional
// with the reason in errno.
TEST_F(Files, ABackupIsASecondNameOrInAStickyFolderTheFileMoved) {
  EXPECT_EQ(keep_as_backup(path("absent"), path("absent.bak")), Backup::none);

  write("result.csv", "old");
  ASSERT_EQ(keep_as_backup(path("result.csv"), path("result.csv.bak")), Backup::linked);
  EXPECT_EQ(contents("result.csv"), "old");
  EXPECT_EQ(contents("result.csv.bak"), "old");

  fs::create_directory(path("folder"));
  errno = 0;
  EXPECT_EQ(keep_as_backup(path("folder"), path("folder.bak")), std::nullopt);
  EXPECT_EQ(errno, EISDIR);

  // In a sticky folder a second name of another user's file could not be
  // removed again: the file is moved instead.
  write("table.csv", "kept");
  // The file belongs to the user running the test, and it is moved all the same once the folder
  // has the bit.
  fs::permissions(folder_, fs::perms::sticky_bit, fs::perm_options::add);
  ASSERT_EQ(keep_as_backup(path("table.csv"), path("table.csv.bak")), Backup::moved);
  EXPECT_FALSE(fs::exists(path("table.csv")));
  EXPECT_EQ(contents("table.csv.bak"), "kept");
}

// Two empty identities do not count as the same file, so a failed lookup cannot pass a check that
// expects a match.
bool same(const std::optional<FileIdentity>& a, const std::optional<FileIdentity>& b) {
  return a && b && a->device == b->device && a->inode == b->inode;
}

// "a" and "c" hold the same text, so telling them apart cannot rest on contents. The symbolic link
// is followed to its target.
TEST_F(Files, AnIdentityFollowsHardLinksAndTellsFilesApart) {
  write("a", "1");
  write("c", "1");
  fs::create_hard_link(path("a"), path("b"));
  fs::create_symlink(path("a"), path("s"));
  EXPECT_TRUE(same(identity_of(path("a")), identity_of(path("b"))));
  EXPECT_TRUE(same(identity_of(path("a")), identity_of(path("s"))));
  EXPECT_FALSE(same(identity_of(path("a")), identity_of(path("c"))));
  EXPECT_EQ(identity_of(path("absent")), std::nullopt);

  const int fd = open_for_reading(path("b"));
  ASSERT_GE(fd, 0);
  EXPECT_TRUE(same(identity_of_regular_file(fd), identity_of(path("a"))));
  ::close(fd);
  // A pipe can be examined through its descriptor too, but it is not a regular file and so has no
  // identity here.
  int ends[2];
  ASSERT_EQ(::pipe(ends), 0);
  EXPECT_EQ(identity_of_regular_file(ends[0]), std::nullopt);
  ::close(ends[0]);
  ::close(ends[1]);
}

TEST_F(Files, AReplacedFileKeepsThePermissionsOfTheOld) {
  write("old", "x");
  ASSERT_EQ(::chmod(path("old").c_str(), 0640), 0);
  // The absent old file is a success as well: the call returns true and the new file stays at
  // 0600.
  for (const auto& [old_file, mode] : {std::pair{"old", 0640u}, std::pair{"absent", 0600u}}) {
    SCOPED_TRACE(old_file);
    const std::string made = path("new") + std::string(old_file);
    const int fd = create_new_file(made);
    ASSERT_GE(fd, 0);
    // Sets a known start whatever the umask or the mode at creation, so that 0640 afterwards can
    // only come from the old file.
    ASSERT_EQ(::fchmod(fd, 0600), 0);
    EXPECT_TRUE(keep_permissions_of(path(old_file), fd));
    struct stat info {};
    ASSERT_EQ(::fstat(fd, &info), 0);
    // The mask drops the file type from st_mode and keeps the permission, set-id and sticky bits.
    EXPECT_EQ(info.st_mode & 07777, mode);
    ::close(fd);
  }
}

TEST_F(Files, AFolderTakesNewFilesOnlyWhereItIsThere) {
  EXPECT_TRUE(folder_takes_new_files(folder_.string()));
  errno = 0;
  EXPECT_FALSE(folder_takes_new_files(path("absent")));
  EXPECT_EQ(errno, ENOENT);
  EXPECT_GE(longest_name_in(folder_.string()), 255u);
}

TEST(Pipes, AWriteToAPipeWhoseReaderHasGoneFailsWithEpipe) {
  // Must come before the second write: the default action of SIGPIPE would end the test process
  // before write_some could return -1.
  ignore_write_signals();
  int ends[2];
  ASSERT_EQ(::pipe(ends), 0);
  ASSERT_EQ(write_some(ends[1], "ab", 2), 2);
  ::close(ends[0]);
  errno = 0;
  EXPECT_EQ(write_some(ends[1], "cd", 2), -1);
  EXPECT_EQ(errno, EPIPE);
  ::close(ends[1]);
}

TEST(StandardStreams, AClosedStandardInputIsSeenAndReadsAsEmptyOnceTheNullDeviceTakesIt) {
  EXPECT_TRUE(descriptor_open(STDERR_FILENO));
  // Runs in a child process, so the test program keeps its own standard input. The child exits
  // with 0 only if the closed descriptor was noticed, the null device opened, descriptor 0 is open
  // again and a read from it gives 0 bytes.
  EXPECT_EXIT(
      {
        ::close(STDIN_FILENO);
        const bool seen_closed = !descriptor_open(STDIN_FILENO);
        const bool opened = open_null_as_standard_input();
        char byte = 0;
        std::_Exit(seen_closed && opened && descriptor_open(STDIN_FILENO) && ::read(STDIN_FILENO, &byte, 1) == 0 ? 0
                                                                                                              : 1);
      },
      ::testing::ExitedWithCode(0), "");
}

// The name must begin with "/dev/": the relative "dev/null" and a dev folder further down the path
// are ordinary files, and so is "NUL" on this system.
TEST(DeviceNames, OnThisSystemDevicesAreTheNamesUnderDev) {
  for (const auto& [name, device] : {std::pair{"/dev/null", true}, std::pair{"/dev/tty", true},
                                     std::pair{"dev/null", false}, std::pair{"/home/dev/null", false},
                                     std::pair{"NUL", false}, std::pair{"result.csv", false}}) {
    EXPECT_EQ(is_device_name(name), device) << name;
  }
  EXPECT_STREQ(kNullDeviceName, "/dev/null");
}

// Letter case, folder, drive and everything from the first dot on are disregarded, as are blanks
// before that dot: "a/aux.tar.gz" comes down to "aux" and "NUL .csv" to "NUL". "x.nul" comes down
// to "x" and is a file. COM10 alone is no reserved name, but "//./COM10" is a device through its
// prefix.
TEST(DeviceNames, OnWindowsTheReservedNamesAreDevicesInEveryFolderWithAnyExtension) {
  for (const auto& [name, device] : {
           std::pair{"NUL", true},          std::pair{"nul.txt", true},          std::pair{"Nul.svg", true},
           std::pair{"out\\con", true},     std::pair{"C:prn.csv", true},        std::pair{"a/aux.tar.gz", true},
           std::pair{"NUL .csv", true},     std::pair{"conin$", true},           std::pair{"CONOUT$", true},
           std::pair{"COM1", true},         std::pair{"lpt9.txt", true},         std::pair{"\\\\.\\pipe\\x", true},
           std::pair{"\\\\?\\C:\\x", true}, std::pair{"//./COM10", true},        std::pair{"COM0", false},
           std::pair{"COM10", false},       std::pair{"LPT", false},             std::pair{"nullable.csv", false},
           std::pair{"connect", false},     std::pair{"x.nul", false},           std::pair{"result.csv", false},
           std::pair{"", false},
       }) {
    EXPECT_EQ(is_windows_device_name(name), device) << name;
  }
}

}  // namespace
}  // namespace os
