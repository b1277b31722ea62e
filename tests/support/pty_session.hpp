// Runs a program on a pseudo-terminal of its own, as the foreground job of the terminal's
// session, and keeps the emulated screen up to date.
// Nothing runs in the background: output is read only inside the Wait* and Pump calls, so a test
// sees the screen exactly as it was when its last wait returned.
#pragma once

#include <gtest/gtest.h>
#include <sys/types.h>
#include <termios.h>

#include <chrono>
#include <filesystem>
#include <functional>
#include <map>
#include <optional>
#include <ostream>
#include <string>
#include <string_view>
#include <vector>

#include "platform/unique_fd.hpp"
#include "pty_pair.hpp"
#include "vt_screen.hpp"

namespace envelope::test {

using envelope::platform::UniqueFd;

using Duration = std::chrono::milliseconds;
inline constexpr Duration kDefaultTimeout{5000};

struct PtyOptions {
  int rows = 25;
  int cols = 80;
  std::vector<std::string> argv;            // empty: the program under test
  std::filesystem::path workingDirectory;  // empty: the test's own
  // Added to the clean environment (PATH, HOME, TERM=xterm-256color, COLORTERM=truecolor,
  // LANG=C.UTF-8);
  // nullopt removes a variable.
  std::map<std::string, std::optional<std::string>> environment;
  std::filesystem::path stdinFile;   // standard input read from this file instead of the terminal
  std::filesystem::path stdoutFile;  // standard output written (created, truncated) to this file
  int stdinFd = -1;                  // or an open descriptor (e.g. a pipe end); the caller keeps it
  int stdoutFd = -1;
  // Standard error written (created, truncated) to this file; the terminal stays the keeper's.
  std::filesystem::path stderrFile;
  // Standard descriptors (0, 1, 2) the program starts with closed, as after "<&-" or ">&-".
  std::vector<int> closedDescriptors;
  long fileSizeLimit = -1;  // RLIMIT_FSIZE of the program in bytes; negative: unlimited
  // Whether the terminal answers the program's queries (DA1, cursor position, ...) at once;
  // without, a test sends the answers it wants, when it wants, with Send().
  bool answersQueries = true;
};

struct ProcessEnd {
  enum class Kind { Running, Exited, Signalled };
  Kind kind = Kind::Running;
  int value = 0;  // exit status or signal number
  friend bool operator==(const ProcessEnd&, const ProcessEnd&) = default;
};
ProcessEnd Exited(int status);
ProcessEnd KilledBy(int signal);
inline constexpr ProcessEnd kStillRunning{};
void PrintTo(const ProcessEnd& end, std::ostream* out);  // "exited with 0", "killed by SIGTERM"

class PtySession {
 public:
  explicit PtySession(PtyOptions options = {});
  ~PtySession();
  PtySession(const PtySession&) = delete;
  PtySession& operator=(const PtySession&) = delete;

  // Keyboard input as raw bytes, e.g. Send("Smith\r"), or as keys the way the terminal encodes
  // them: SendKey(VTERM_KEY_UP), SendKey(FunctionKey(1), VTERM_MOD_SHIFT),
  // SendChar('c', VTERM_MOD_CTRL).
  void Send(std::string_view bytes);
  void SendKey(VTermKey key, VTermModifier modifiers = VTERM_MOD_NONE) { screen_.Key(key, modifiers); }
  void SendChar(char32_t character, VTermModifier modifiers = VTERM_MOD_NONE) { screen_.Char(character, modifiers); }
  // Changes the terminal's size; the program gets SIGWINCH.
  void Resize(int rows, int cols);
  void Signal(int signal);
  // Closes the terminal, as when its window is closed: the terminal hangs up and its session
  // gets SIGHUP. Nothing can be sent or read afterwards.
  void HangUp();
  // Writes on the terminal the way another program of the session (a shell, while the program
  // is stopped) would; the bytes show on the screen like the program's own.
  void WriteOnTerminal(std::string_view bytes);

  bool IsRunning();
  bool IsStopped() const;  // stopped by SIGTSTP or SIGSTOP, waiting for SIGCONT
  // Waits for the program to end and reads all it wrote; kStillRunning on timeout.
  ProcessEnd WaitForExit(Duration timeout = kDefaultTimeout);

  // Each returns success as soon as its condition holds, or a failure with the screen on
  // timeout or when the program ended without the condition coming true.
  ::testing::AssertionResult WaitUntil(const std::function<bool()>& done, Duration timeout = kDefaultTimeout,
                                       std::string_view what = "the condition");
  ::testing::AssertionResult WaitForText(int row, int col, std::string_view text,
                                         Duration timeout = kDefaultTimeout);
  // Succeeds once the program has written nothing for `quiet`.
  ::testing::AssertionResult WaitForQuiet(Duration quiet = Duration{150}, Duration timeout = kDefaultTimeout);

  // Reads what the program wrote, waiting up to `wait` for the first byte; true if it read any.
  bool Pump(Duration wait);

  const VtScreen& Screen() const { return screen_; }
  const std::string& Output() const { return output_; }  // every byte written to the terminal
  const termios& TermiosAtStart() const { return termiosAtStart_; }
  termios TermiosNow() const;  // the terminal's modes now, also after the program ended
  pid_t Pid() const { return pid_; }  // the program's; it leads its own process group

 private:
  void WriteToTerminal(std::string_view bytes, bool pumpWhileFull);

  // The slave side is kept open so the modes can be read after the program ended.
  envelope::test::PtyPair pty_;
  pid_t keeper_ = -1;  // leads the terminal's session, as a shell would; ends as the program ended
  pid_t pid_ = -1;
  ProcessEnd end_;
  termios termiosAtStart_{};
  std::string output_;
  VtScreen screen_;
};

}  // namespace envelope::test
