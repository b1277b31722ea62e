#include "job/settings/settings_reader.hpp"

#include <fcntl.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <string>

#include <gtest/gtest.h>

#include "services/failure.hpp"

namespace envelope {
namespace {

constexpr int kEnd = SettingsReader::kEndOfData;

TEST(SettingsReader, DeliversEveryByteAsUnsignedUpToCtrlZ) {
  std::string bytes;
  for (int c = 0; c < 256; ++c) {
    if (c != 0x1A) bytes.push_back(static_cast<char>(c));
  }
  SettingsReader reader(bytes);
  for (unsigned char expected : bytes) ASSERT_EQ(reader.Next(), expected);
  EXPECT_EQ(reader.Next(), kEnd);
  EXPECT_EQ(reader.Next(), kEnd);
}

TEST(SettingsReader, CtrlZEndsTheDataForEveryLaterRead) {
  SettingsReader reader(std::string_view("a\x1A" "bc"));
  EXPECT_EQ(reader.Next(), 'a');
  EXPECT_EQ(reader.Next(), kEnd);
  reader.PushBack();  // nothing to push back after the end
  EXPECT_EQ(reader.Next(), kEnd);
  EXPECT_EQ(reader.Next(), kEnd);
}

TEST(SettingsReader, PushesBackTheLastCharacterOnce) {
  SettingsReader reader(std::string_view("xy"));
  EXPECT_EQ(reader.Next(), 'x');
  reader.PushBack();
  reader.PushBack();  // still only the one character
  EXPECT_EQ(reader.Next(), 'x');
  EXPECT_EQ(reader.Next(), 'y');
  reader.PushBack();
  EXPECT_EQ(reader.Next(), 'y');
  EXPECT_EQ(reader.Next(), kEnd);
}

TEST(SettingsReader, PushBackAcrossABlockBoundary) {
  std::string bytes(SettingsReader::kBlockSize, 'a');
  bytes += "b";
  SettingsReader reader(bytes);
  for (std::size_t i = 0; i < SettingsReader::kBlockSize; ++i) ASSERT_EQ(reader.Next(), 'a');
  reader.PushBack();
  EXPECT_EQ(reader.Next(), 'a');
  EXPECT_EQ(reader.Next(), 'b');
  reader.PushBack();
  EXPECT_EQ(reader.Next(), 'b');
  EXPECT_EQ(reader.Next(), kEnd);
}

TEST(SettingsReader, ReadsTheFileInBlocksOf512Bytes) {
  int fds[2];
  ASSERT_EQ(::pipe(fds), 0);
  const std::string bytes(1300, 'z');
  ASSERT_EQ(::write(fds[1], bytes.data(), bytes.size()), static_cast<ssize_t>(bytes.size()));
  ::close(fds[1]);
  SettingsReader reader(fds[0]);
  EXPECT_EQ(reader.Next(), 'z');
  int waiting = 0;
  ASSERT_EQ(::ioctl(fds[0], FIONREAD, &waiting), 0);
  EXPECT_EQ(waiting, 1300 - 512);
  std::size_t count = 1;
  while (reader.Next() != kEnd) ++count;
  EXPECT_EQ(count, bytes.size());
  ::close(fds[0]);
}

TEST(SettingsReader, AFailingReadThrows) {
  const int fd = ::open("/", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  ASSERT_GE(fd, 0);
  SettingsReader reader(fd);
  EXPECT_THROW(reader.Next(), Failure);  // read() on a directory fails
  ::close(fd);
}

TEST(SettingsReader, AFailingReadGivesTheSystemsReason) {
  const int fd = ::open("/", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  ASSERT_GE(fd, 0);
  SettingsReader reader(fd);
  try {
    reader.Next();
    ADD_FAILURE() << "no failure";
  } catch (const Failure& failure) {
    EXPECT_EQ(failure.Detail(), "read error: Is a directory");
  }
  ::close(fd);
}

}  // namespace
}  // namespace envelope
