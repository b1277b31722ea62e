// Batch printing without any terminal: keys from a file, screen texts to a file, no
// controlling terminal at all (as under cron or CI).
#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <thread>

#include "e2e.hpp"

namespace envelope::test {
namespace {

// Runs the program in `dir` with standard input and output redirected and no controlling
// terminal; returns its wait status.
int RunDetached(const TempDir& dir, const std::string& keys) {
  dir.Write("keys.txt", keys);
  const std::string in = (dir / "keys.txt").string();
  const std::string out = (dir / "out.txt").string();
  const std::string lpt = "LPT1=file:" + (dir / "job.prn").string();
  const std::string cwd = dir.Path().string();
  const pid_t pid = fork();
  if (pid == 0) {
    setsid();  // no controlling terminal
    const int inFd = open(in.c_str(), O_RDONLY);
    const int outFd = open(out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    const int nullFd = open("/dev/null", O_WRONLY);
    if (inFd < 0 || outFd < 0 || nullFd < 0 || chdir(cwd.c_str()) != 0) _exit(127);
    dup2(inFd, 0);
    dup2(outFd, 1);
    dup2(nullFd, 2);
    char* const argv[] = {const_cast<char*>(ENVELOPE_BINARY), nullptr};
    char* const envp[] = {const_cast<char*>(lpt.c_str()), const_cast<char*>("TERM=xterm"), nullptr};
    execve(ENVELOPE_BINARY, argv, envp);
    _exit(127);
  }
  int status = 0;
  for (int i = 0; i < 500; ++i) {
    if (waitpid(pid, &status, WNOHANG) == pid) return status;
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  kill(pid, SIGKILL);
  waitpid(pid, &status, 0);
  return -1;
}

TEST(Batch, TwoEnvelopesWithoutATerminal) {
  TempDir dir;
  dir.Write("ENV.DAT", "FIXED,0,10\r\n");
  const int status = RunDetached(dir, "A\rB\rC\rD\rE\ryyF\rG\rH\rI\rJ\ryn");
  ASSERT_TRUE(WIFEXITED(status)) << status;
  EXPECT_EQ(WEXITSTATUS(status), 0);
  const std::string one = "\x1b(s0P\r\n\x1b(s3T\r\n\x1b&l1O\r\n\x1b&a 10 L\r\n";
  EXPECT_EQ(ReadFile(dir / "job.prn"), one + "A\r\nB\r\nC\r\nD\r\nE\r\n\x1b&l0H\r\n\x1b" "E\r\n" + one +
                                           "F\r\nG\r\nH\r\nI\r\nJ\r\n\x1b&l0H\r\n\x1b" "E\r\n");
  const std::string out = ReadFile(dir / "out.txt");
  EXPECT_NE(out.find("#5 -----> E\r\nOK to Print Y/N\r\n Another Envelope Y/N \r\nHP Laser Jet"), std::string::npos);
  EXPECT_EQ(out.substr(out.size() - 26), "\r\n Another Envelope Y/N \r\n");
}

TEST(Batch, EndOfInputAtAQuestionEndsQuietly) {
  TempDir dir;
  dir.Write("ENV.DAT", std::string(kStandardSettings));
  const int status = RunDetached(dir, "\r\r\r\r\r");
  ASSERT_TRUE(WIFEXITED(status)) << status;
  EXPECT_EQ(WEXITSTATUS(status), 0);
  const std::string out = ReadFile(dir / "out.txt");
  EXPECT_EQ(out.substr(out.size() - 17), "OK to Print Y/N\r\n");
  EXPECT_EQ(ReadFile(dir / "job.prn"), "");
}

TEST(Batch, CtrlCByteInALineBreaksWithoutWaiting) {
  TempDir dir;
  dir.Write("ENV.DAT", std::string(kStandardSettings));
  const int status = RunDetached(dir, "AB\x03more");
  ASSERT_TRUE(WIFEXITED(status)) << status;
  EXPECT_EQ(WEXITSTATUS(status), 0);
  const std::string out = ReadFile(dir / "out.txt");
  EXPECT_EQ(out.substr(out.size() - 17), "#1 -----> *Break*");
}

}  // namespace
}  // namespace envelope::test
