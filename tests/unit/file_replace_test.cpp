// Replacing a file in one step: who may read the new file, what a killed writer leaves, and
// which targets are refused before anything is written.
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <string>
#include <vector>

#include "platform/file_replace.hpp"
#include "platform/pdf_file.hpp"
#include "platform/printer/spooling/pdf_port.hpp"
#include "temp_dir.hpp"

namespace envelope::platform {
namespace {

namespace fs = std::filesystem;

class FileReplace : public ::testing::Test {
 protected:

  std::string Path(const std::string& name) const { return (dir_ / name).string(); }
  std::vector<std::string> Files(const fs::path& dir) const {
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(dir)) names.push_back(entry.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
  }
  std::vector<std::string> Files() const { return Files(dir_); }
  static std::string Read(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
  }
  static mode_t ModeOf(const std::string& path) {
    struct stat st {};
    return ::stat(path.c_str(), &st) == 0 ? st.st_mode & 07777 : 0;
  }
  // Runs `body` in a child process; its exit status.
  template <typename Body>
  static int InChild(Body body) {
    const pid_t pid = ::fork();
    if (pid == 0) ::_exit(body());
    int status = 0;
    ::waitpid(pid, &status, 0);
    return status;
  }

  test::TempDir temp_;  // the test's own folder, removed with all in it at the end

  const fs::path dir_ = temp_.Path();
};

// The mode of the file replaced, whatever the umask; a new file: 0666 less the umask.
TEST_F(FileReplace, TheNewFileIsReadableByWhoCouldReadTheOldOne) {
  struct Case {
    mode_t umask;
    std::optional<mode_t> existing;
    mode_t expected;
  };
  const Case cases[] = {
      {077, 0600, 0600}, {022, 0600, 0600}, {022, 0640, 0640}, {077, 0644, 0644},
      {022, std::nullopt, 0644}, {077, std::nullopt, 0600}, {027, std::nullopt, 0640}, {0, std::nullopt, 0666},
  };
  const mode_t saved = ::umask(022);
  int n = 0;
  for (const Case& c : cases) {
    const std::string path = Path("out-" + std::to_string(n++) + ".pdf");
    SCOPED_TRACE(path);
    if (c.existing) {
      std::ofstream(path) << "old";
      ASSERT_EQ(::chmod(path.c_str(), *c.existing), 0);
    }
    ::umask(c.umask);
    EXPECT_EQ(ReplaceFile(path, "new"), 0);
    ::umask(022);
    EXPECT_EQ(Read(path), "new");
    EXPECT_EQ(ModeOf(path), c.expected);
  }
  ::umask(saved);
}

TEST_F(FileReplace, TheGroupOfTheOldFileStays) {
  if (::geteuid() != 0) GTEST_SKIP() << "needs root to give the file another group";
  const std::string path = Path("out.pdf");
  std::ofstream(path) << "old";
  ASSERT_EQ(::chown(path.c_str(), static_cast<uid_t>(-1), 4242), 0);
  ASSERT_EQ(::chmod(path.c_str(), 0640), 0);
  ASSERT_EQ(ReplaceFile(path, "new"), 0);
  struct stat st {};
  ASSERT_EQ(::stat(path.c_str(), &st), 0);
  EXPECT_EQ(st.st_gid, 4242u);
  EXPECT_EQ(st.st_mode & 0777, 0640u);
}

// A writer killed in the middle of the new file leaves the old one and nothing beside it.
TEST_F(FileReplace, AKilledWriterLeavesNothing) {
  const std::string path = Path("run.pdf");
  std::ofstream(path) << "old";
  const int status = InChild([&] {
    FileReplacement file;
    if (file.Begin(path) != 0 || file.Write(std::string(100000, 'x')) != 0) return 1;
    ::raise(SIGKILL);
    return 2;
  });
  ASSERT_TRUE(WIFSIGNALED(status)) << status;
  EXPECT_EQ(Files(), std::vector<std::string>{"run.pdf"});
  EXPECT_EQ(Read(path), "old");
}

// Where a file system makes no unnamed files, the hidden ones of processes that are gone are
// removed at the next check of the same target; a running writer's, another target's and
// files of other forms stay.
TEST_F(FileReplace, LeftoversOfDeadWritersGoAtTheNextCheck) {
  pid_t dead = 0;
  for (pid_t candidate = 4000000; candidate > 3000000 && dead == 0; --candidate) {
    if (::kill(candidate, 0) != 0 && errno == ESRCH) dead = candidate;
  }
  ASSERT_NE(dead, 0);
  const std::string deadName = ".run.pdf." + std::to_string(dead) + "-0.tmp";
  const std::string liveName = ".run.pdf." + std::to_string(::getppid()) + "-3.tmp";
  const std::vector<std::string> kept = {liveName, ".other.pdf." + std::to_string(dead) + "-0.tmp",
                                         ".run.pdf." + std::to_string(dead) + "-x.tmp", "run.pdf"};
  for (const std::string& name : kept) std::ofstream(Path(name)) << "x";
  std::ofstream(Path(deadName)) << "half a file";
  EXPECT_EQ(CheckReplaceable(Path("run.pdf")), 0);
  std::vector<std::string> expected = kept;
  std::sort(expected.begin(), expected.end());
  EXPECT_EQ(Files(), expected);
}

// In a sticky folder (as /tmp) another user's file, or link, at the target cannot be renamed
// over: the check refuses it before anything is printed, with the reason the rename would give.
TEST_F(FileReplace, InAStickyFolderAnotherUsersEntryIsRefusedAtTheCheck) {
  if (::geteuid() != 0) GTEST_SKIP() << "needs root to make files of other users";
  constexpr uid_t kOther = 4242;
  constexpr uid_t kUser = 4343;
  const fs::path sticky = dir_ / "shared";
  ASSERT_EQ(::mkdir(sticky.c_str(), 0777), 0);
  ASSERT_EQ(::chmod(sticky.c_str(), 01777), 0);
  const std::string others = (sticky / "others.pdf").string();
  const std::string link = (sticky / "link.pdf").string();
  const std::string mine = (sticky / "mine.pdf").string();
  std::ofstream(others) << "theirs";
  ASSERT_EQ(::chown(others.c_str(), kOther, kOther), 0);
  ASSERT_EQ(::symlink("/nowhere", link.c_str()), 0);
  ASSERT_EQ(::lchown(link.c_str(), kOther, kOther), 0);
  std::ofstream(mine) << "mine";
  ASSERT_EQ(::chown(mine.c_str(), kUser, kUser), 0);
  ASSERT_EQ(::chmod(dir_.c_str(), 0755), 0);

  struct Case {
    std::string path;
    int error;
  };
  for (const Case& c : {Case{others, EPERM}, Case{link, EPERM}, Case{mine, 0}, Case{(sticky / "new.pdf").string(), 0}}) {
    SCOPED_TRACE(c.path);
    const int status = InChild([&] {
      if (::setgid(kUser) != 0 || ::setuid(kUser) != 0) return 100;
      const int error = CheckReplaceable(c.path);
      PdfPort port(c.path, std::nullopt);
      const bool unavailable = port.Open() == PortStatus::Unavailable;
      if (unavailable != (error != 0)) return 101;
      if (unavailable && port.Reason() != std::strerror(error)) return 102;
      return error;
    });
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), c.error);
  }
  EXPECT_EQ(Read(others), "theirs");
  EXPECT_EQ(Files(sticky), (std::vector<std::string>{"link.pdf", "mine.pdf", "others.pdf"}));
}

}  // namespace
}  // namespace envelope::platform

namespace envelope::platform {
namespace {

pcl::Page OnePage(const std::string& text) {
  pcl::Page page;
  page.runs.push_back({pcl::Font{}, 300, 300, text, std::vector<int>(text.size(), 30)});
  return page;
}

// A PDF drawn into a replacement: the old file stays whole until Commit, and for good when no
// page came or the document was given up.
TEST_F(FileReplace, APdfFileReplacesTheOldOneOnlyWhenCommittedWithPages) {
  const std::string path = Path("out.pdf");
  std::ofstream(path) << "old";
  {
    PdfFile empty;
    ASSERT_EQ(empty.Begin(path), 0);
    EXPECT_EQ(empty.Commit(), EINVAL);
  }
  {
    PdfFile abandoned;
    ASSERT_EQ(abandoned.Begin(path), 0);
    ASSERT_EQ(abandoned.AddPage(OnePage("Gone")), 0);
  }
  EXPECT_EQ(Read(path), "old");
  PdfFile pdf;
  EXPECT_EQ(pdf.AddPage(OnePage("Early")), EBADF);
  ASSERT_EQ(pdf.Begin(path), 0);
  for (int i = 0; i < 300; ++i) ASSERT_EQ(pdf.AddPage(OnePage("Page " + std::to_string(i))), 0);
  EXPECT_EQ(Read(path), "old");
  EXPECT_EQ(pdf.Pages(), 300);
  ASSERT_EQ(pdf.Commit(), 0);
  const std::string written = Read(path);
  EXPECT_EQ(written.rfind("%PDF-", 0), 0u);
  EXPECT_NE(written.find("%%EOF", written.size() - 8), std::string::npos);
  EXPECT_EQ(Files(), (std::vector<std::string>{"out.pdf"}));
}

}  // namespace
}  // namespace envelope::platform
