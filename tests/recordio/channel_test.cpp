// Record delivery: what a disk file holds back, when it writes it, and which
// statement a refused write is charged to.
#include "recordio/channel.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <string>

namespace recordio {
namespace {

// A pipe that takes `capacity` bytes and refuses the rest, as a full disk
// does: its reading end is never read while the channel writes.
class SmallPipe {
 public:
  explicit SmallPipe(int capacity) {
    EXPECT_EQ(::pipe2(fds_, O_NONBLOCK), 0);
    EXPECT_GE(::fcntl(fds_[1], F_SETPIPE_SZ, capacity), capacity);
    capacity_ = ::fcntl(fds_[1], F_GETPIPE_SZ);
  }
  ~SmallPipe() {
    ::close(fds_[0]);
    ::close(fds_[1]);
  }
  int write_end() const { return fds_[1]; }
  int capacity() const { return capacity_; }
  std::string taken() {
    std::string bytes;
    char buffer[4096];
    ssize_t n;
    while ((n = ::read(fds_[0], buffer, sizeof buffer)) > 0) bytes.append(buffer, static_cast<std::size_t>(n));
    return bytes;
  }

 private:
  int fds_[2] = {-1, -1};
  int capacity_ = 0;
};

Place statement(uint16_t step, uint16_t record = 1, uint16_t item = 0) { return Place{0x2100, step, 7, record, item}; }

TEST(ChannelTest, DiskFileHoldsItsRecordsUntilAskedOrClosed) {
  SmallPipe pipe(65536);
  Channel file(Channel::Kind::disk_file, pipe.write_end());
  file.hold_output();
  file.end_record(" first", statement(1));
  file.leave_open(" open", statement(2));
  EXPECT_TRUE(file.holds_output());
  EXPECT_EQ(pipe.taken(), "");
  file.write_held();
  EXPECT_FALSE(file.holds_output());
  EXPECT_EQ(pipe.taken(), " first\r\n open");
  file.end_record("", statement(3));
  file.close();
  EXPECT_EQ(pipe.taken(), "\r\n\x1a");
}

TEST(ChannelTest, DevicesAndUnheldFilesAreWrittenAtOnce) {
  SmallPipe pipe(65536);
  Channel device(Channel::Kind::carriage_control, pipe.write_end());
  device.hold_output();
  device.end_record(" shown", statement(1));
  EXPECT_FALSE(device.holds_output());
  EXPECT_EQ(pipe.taken(), "\r\nshown");
  Channel file(Channel::Kind::disk_file, pipe.write_end());
  file.end_record(" written", statement(2));
  EXPECT_EQ(pipe.taken(), " written\r\n");
}

TEST(ChannelTest, AFullBufferIsWrittenWithoutBeingAsked) {
  SmallPipe pipe(1 << 20);
  Channel file(Channel::Kind::disk_file, pipe.write_end());
  file.hold_output();
  const std::string record(98, 'x');  // 100 bytes with the line end
  const int records = static_cast<int>(Channel::kHeldBytes / 100) + 1;
  for (int i = 0; i < records; ++i) file.end_record(record, statement(1));
  const std::string taken = pipe.taken();
  EXPECT_GT(taken.size(), 0u);
  EXPECT_LE(taken.size(), Channel::kHeldBytes);
  EXPECT_EQ(taken.size() % 100, 0u) << "a block ends where a record ends";
  file.write_held();
  EXPECT_EQ(taken.size() + pipe.taken().size(), static_cast<std::size_t>(records) * 100);
}

TEST(ChannelTest, RefusedWriteNamesThePieceOfTheFirstRefusedByte) {
  // One long record from step 1, then records of 10 bytes (with their line
  // end) from step 10, record k; the pipe refuses from byte `capacity` on.
  struct Case {
    int refused_at;  // the first refused byte, counted from the first short record
    int expected_record;  // 0: the long record
  };
  const Case cases[] = {{0, 1}, {5, 1}, {9, 1}, {10, 2}, {25, 3}, {-1, 0}, {-30, 0}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.refused_at);
    SmallPipe pipe(4096);
    Channel file(Channel::Kind::disk_file, pipe.write_end());
    file.hold_output();
    const int long_record = pipe.capacity() - c.refused_at;  // bytes with its line end
    file.end_record(std::string(static_cast<std::size_t>(long_record - 2), 'x'), statement(1));
    for (uint16_t k = 1; k <= 4; ++k) file.end_record("abcdefgh", statement(10, k, k));
    const Place expected = c.expected_record == 0
                               ? statement(1)
                               : statement(10, static_cast<uint16_t>(c.expected_record),
                                           static_cast<uint16_t>(c.expected_record));
    try {
      file.write_held();
      FAIL() << "the pipe took more than its capacity";
    } catch (const WriteFailed& e) {
      EXPECT_EQ(e.place, expected);
    }
    EXPECT_EQ(static_cast<int>(pipe.taken().size()), pipe.capacity());
    // What was held after the refusal is dropped: nothing more is written.
    EXPECT_FALSE(file.holds_output());
    file.write_held();
    EXPECT_EQ(pipe.taken(), "");
  }
}

TEST(ChannelTest, RefusedClosingBytesAreChargedToTheClose) {
  SmallPipe pipe(4096);
  Channel file(Channel::Kind::disk_file, pipe.write_end());
  file.hold_output();
  const std::string record(static_cast<std::size_t>(pipe.capacity() - 2), 'r');
  file.end_record(record, statement(1));
  const Place closing{0x4300, 2, 7, 0, 0};
  try {
    file.close(closing);
    FAIL() << "the end-of-file byte found room";
  } catch (const WriteFailed& e) {
    EXPECT_EQ(e.place, closing);
  }
  EXPECT_EQ(pipe.taken(), record + "\r\n");
}

}  // namespace
}  // namespace recordio
