// Safety: nothing typed or read from ENV.DAT reaches the terminal as a control; the printer named
// by LPT1 is opened as a name, never handed to a shell; no descriptor outlives an exec.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>
#include <string>

#include "e2e.hpp"
#include "program_on_terminal.hpp"

namespace envelope::test {
namespace {

namespace fs = std::filesystem;

// The final bytes of the control sequences the program's renderer writes: cursor moves and
// position (A B C D H), erasing (J K X), repeating the glyph just written (b), colours (m),
// modes such as the cursor's visibility (h l), the cursor's shape (q, c) and the request for a
// size (t).
constexpr std::string_view kRendererFinals = "ABCDHJKXbmhlqct";

std::string Hex(unsigned char b) {
  char text[8];
  std::snprintf(text, sizeof text, "%02X", b);
  return text;
}

// Checks every byte the program wrote to the terminal: a control byte is BEL, BS, LF or CR, or
// an ESC that begins one of the renderer's CSI sequences; everything else is UTF-8 of a
// character that is no control (no DEL, no C1 control U+0080..U+009F).
::testing::AssertionResult OnlyTheRenderersControls(std::string_view out) {
  const auto fail = [&](std::size_t at, const std::string& what) {
    const std::size_t from = at < 24 ? 0 : at - 24;
    std::string context;
    for (unsigned char b : out.substr(from, 48)) context += b >= 0x20 && b < 0x7f ? std::string(1, b) : "<" + Hex(b) + ">";
    return ::testing::AssertionFailure() << what << " at offset " << at << " of " << out.size() << ": "
                                         << context;
  };
  for (std::size_t i = 0; i < out.size();) {
    const auto b = static_cast<unsigned char>(out[i]);
    if (b == 0x1b) {
      if (i + 1 >= out.size() || out[i + 1] != '[') return fail(i, "an ESC not beginning a CSI sequence");
      std::size_t j = i + 2;
      while (j < out.size() && out[j] >= 0x30 && out[j] <= 0x3f) ++j;  // parameters
      while (j < out.size() && out[j] >= 0x20 && out[j] <= 0x2f) ++j;  // intermediates
      if (j >= out.size() || kRendererFinals.find(out[j]) == std::string_view::npos) {
        return fail(i, "a CSI sequence that the renderer does not write");
      }
      i = j + 1;
    } else if (b < 0x20) {
      if (b != 0x07 && b != 0x08 && b != 0x0a && b != 0x0d) return fail(i, "the control byte " + Hex(b));
      ++i;
    } else if (b == 0x7f) {
      return fail(i, "DEL");
    } else if (b < 0x80) {
      ++i;
    } else {
      const std::size_t length = b >= 0xf0 ? 4 : b >= 0xe0 ? 3 : b >= 0xc2 ? 2 : 0;
      if (length == 0 || i + length > out.size()) return fail(i, "a byte that is not UTF-8");
      char32_t cp = b & (0x7f >> length);
      for (std::size_t k = 1; k < length; ++k) {
        const auto c = static_cast<unsigned char>(out[i + k]);
        if ((c & 0xc0) != 0x80) return fail(i, "a broken UTF-8 character");
        cp = (cp << 6) | (c & 0x3f);
      }
      if (cp >= 0x80 && cp <= 0x9f) return fail(i, "a C1 control");
      i += length;
    }
  }
  return ::testing::AssertionSuccess();
}

TEST(ControlScan, FindsControlsThatAreNotTheRenderers) {
  EXPECT_TRUE(OnlyTheRenderersControls("\x1b[0m\x1b[12;34Habc\x1b[?25h\x1b[4 q\a\r\n\b\xe2\x96\x91"));
  for (const char* bad : {"a\x1b]0;title\a", "\x1b" "c", "\x1b[2;3r", "\x01", "\x1b", "\x7f", "\xc2\x9b" "2J",
                          "\x9b", "\xe2\x96"}) {
    EXPECT_FALSE(OnlyTheRenderersControls(bad)) << ::testing::PrintToString(std::string(bad));
  }
}

// Every character code a key can give: 1 to 255 but Ctrl-C and Enter, in one line; the editing
// keys among them come first, so that the rest shows on the screen.
std::string AllTypedBytes() {
  std::string bytes;
  for (int b = 1; b < 32; ++b) {
    if (b != 3 && b != 13) bytes += static_cast<char>(b);
  }
  for (int b = 32; b < 256; ++b) bytes += static_cast<char>(b);
  return bytes;
}

// The upper half of code page 437 as a UTF-8 terminal types it.
constexpr std::string_view kUpperHalf =
    "ÇüéâäàåçêëèïîìÄÅÉæÆôöòûùÿÖÜ¢£¥₧ƒáíóúñÑªº¿⌐¬½¼¡«»░▒▓│┤╡╢╖╕╣║╗╝╜╛┐└┴┬├─┼╞╟╚╔╩╦╠═╬╧╨╤╥╙╘╒╓╫╪┘┌█▄▌▐▀"
    "αßΓπΣσµτΦΘΩδ∞φε∩≡±≥≤⌠⌡÷≈°∙·√ⁿ²■\u00a0";

// The characters typed on the terminal: every control key (Ctrl-C aside) and every character
// of the code page. Those that are typed show as their glyphs (a smiling face for Ctrl-A).
TEST(NoControlsReachTheTerminal, FromKeysTypedOnIt) {
  ProgramOnTerminal program;
  ASSERT_TRUE(program.StartAtFirstPrompt());
  PtySession& session = program.Session();
  std::string ascii;
  for (int b = 1; b < 128; ++b) {
    if (b != 3 && b != 13) ascii += static_cast<char>(b);
  }
  session.Send(ascii + "\r");
  ASSERT_TRUE(program.WaitForPrompt(2));
  session.Send("\x01\x04\x0f\x10\x11\x13\x16\x17\x18\x19\x1a" + std::string(kUpperHalf) + "\r");
  ASSERT_TRUE(program.WaitForPrompt(3));
  ASSERT_TRUE(session.WaitForQuiet());
  EXPECT_EQ(session.Screen().TextAt(13, kInputColumn, 4), "☺♦☼►");
  EXPECT_EQ(session.Screen().TextAt(13, kInputColumn + 11, 3), "Çüé");
  session.Send("\r\r\r");
  ASSERT_TRUE(session.WaitForText(18, 5, "OK to Print Y/N"));
  session.Send("n");
  ASSERT_TRUE(program.WaitForPrompt(1));
  session.Send("\x03");
  ASSERT_TRUE(session.WaitForText(13, 1, "Hit any key to return to system"));
  EXPECT_EQ(HitAnyKey(session), Exited(0));
  EXPECT_TRUE(OnlyTheRenderersControls(session.Output()));
}

// Standard input redirected: its bytes are the keys, every one of them a character key.
TEST(NoControlsReachTheTerminal, FromRedirectedInput) {
  ProgramOnTerminal program;
  const std::string printable = [] {
    std::string s = "\x01\x04\x0f\x10\x11\x13\x16\x17\x18\x19\x1a";
    for (int b = 128; b < 256; ++b) s += static_cast<char>(b);
    return s;
  }();
  program.Options().stdinFile = program.Dir().Write("keys", AllTypedBytes() + "\r" + printable + "\r\r\r\rn");
  PtySession& session = program.Start();
  EXPECT_EQ(session.WaitForExit(), Exited(1));  // input past its end at prompt 1: the failure screen
  EXPECT_EQ(session.Screen().TextAt(11, 5, 12), "************");
  EXPECT_TRUE(OnlyTheRenderersControls(session.Output()));
}

// The font word is never shown; whatever ENV.DAT holds stays off the terminal.
TEST(NoControlsReachTheTerminal, FromTheSettingsFile) {
  std::string word = "\"\x1b]0;owned\x07\x1b[2J\x1b" "c\x9b" "31m\xc2\x9b" "5n";
  for (int b = 1; b < 256; ++b) {
    if (b != '"' && b != 0x1a) word += static_cast<char>(b);
  }
  ProgramOnTerminal program(word + "\",12,40\r\n");
  ASSERT_TRUE(program.StartAtFirstPrompt());
  program.PrintOneEnvelopeAndEnd(Font::Fixed);
  EXPECT_TRUE(OnlyTheRenderersControls(program.Session().Output()));
}

// ---- LPT1 is a name, not a command ----

struct PrinterNameCase {
  const char* name;
  const char* lpt1;
  const char* createdFile;  // the capture file the job lands in, literally named; none: no printer
  bool refusedAtStart = false;  // names no printer at all: the failure screen comes first
};

class PrinterNameWithShellSyntax : public ::testing::TestWithParam<PrinterNameCase> {};

TEST_P(PrinterNameWithShellSyntax, IsNeverRunByAShell) {
  const PrinterNameCase& c = GetParam();
  ProgramOnTerminal program;
  program.Options().environment["LPT1"] = c.lpt1;
  if (c.refusedAtStart) {
    program.Start();
  } else {
    ASSERT_TRUE(program.StartAtFirstPrompt());
    program.Session().Send("a\rb\rc\rd\re\ry");
  }
  PtySession& session = program.Session();
  if (c.createdFile != nullptr) {
    ASSERT_TRUE(session.WaitForText(12, 29, " Another Envelope Y/N "));
    EXPECT_EQ(ReadFile(program.Dir() / c.createdFile), StandardJob({"a", "b", "c", "d", "e"}));
    session.Send("n");
  } else {
    ASSERT_TRUE(session.WaitForText(11, 5, "************ Data file ENV.DAT"));
  }
  EXPECT_EQ(session.WaitForExit(), Exited(c.createdFile != nullptr ? 0 : 1));
  EXPECT_FALSE(fs::exists(program.Dir() / "pwned"));
  EXPECT_FALSE(fs::exists("pwned"));
}

INSTANTIATE_TEST_SUITE_P(
    Names, PrinterNameWithShellSyntax,
    ::testing::Values(PrinterNameCase{"Semicolon", "file:job.prn; touch pwned", "job.prn; touch pwned"},
                      PrinterNameCase{"CommandSubstitution", "file:$(touch pwned)", "$(touch pwned)"},
                      PrinterNameCase{"Backquotes", "file:`touch pwned`", "`touch pwned`"},
                      PrinterNameCase{"Pipe", "file:job.prn|touch pwned", "job.prn|touch pwned"},
                      PrinterNameCase{"Device", "/dev/null; touch pwned", nullptr},
                      PrinterNameCase{"Socket", "socket://127.0.0.1:9100;touch pwned", nullptr, true}),
    [](const auto& info) { return std::string(info.param.name); });

// ---- Close-on-exec ----

// The descriptors open in this test process without close-on-exec, by number and target:
// the program inherits them, and they are not its own.
std::map<int, std::string> InheritedDescriptors() {
  std::map<int, std::string> inherited;
  for (const auto& entry : fs::directory_iterator("/proc/self/fd")) {
    const int fd = std::stoi(entry.path().filename().string());
    const int flags = fcntl(fd, F_GETFD);
    std::error_code error;
    if (flags >= 0 && !(flags & FD_CLOEXEC)) inherited[fd] = fs::read_symlink(entry.path(), error).string();
  }
  return inherited;
}

// The flags of an open descriptor of another process, from /proc/PID/fdinfo (octal).
long DescriptorFlags(pid_t pid, int fd) {
  std::ifstream in("/proc/" + std::to_string(pid) + "/fdinfo/" + std::to_string(fd));
  std::string name;
  std::string value;
  while (in >> name >> value) {
    if (name == "flags:") return std::stol(value, nullptr, 8);
  }
  return -1;
}

struct DescriptorCase {
  const char* name;
  bool redirectOutput;  // the display then is /dev/tty, opened by the program
  bool socketPrinter;
};

class OwnDescriptors : public ::testing::TestWithParam<DescriptorCase> {};

// The printer's connection of the envelope being printed, once all of its job has arrived: the
// program then waits for the printer to hang up. Not open if nothing connects within 5 s.
UniqueFd AcceptWholeJob(int listener) {
  pollfd p{listener, POLLIN, 0};
  if (poll(&p, 1, 5000) != 1) return UniqueFd();
  UniqueFd connection(accept4(listener, nullptr, nullptr, SOCK_CLOEXEC));
  char buf[4096];
  for (;;) {
    pollfd r{connection.Get(), POLLIN, 0};
    if (poll(&r, 1, 5000) != 1 || read(connection.Get(), buf, sizeof buf) <= 0) break;
  }
  return connection;
}

// With the printer open (a capture file after a printed envelope; a network printer's
// connection while the program waits for it to hang up) every descriptor the program opened
// itself, beyond standard input, output and error, is close-on-exec.
TEST_P(OwnDescriptors, AreCloseOnExec) {
  const DescriptorCase& c = GetParam();
  ProgramOnTerminal program;
  UniqueFd listener;
  if (c.socketPrinter) {
    listener = UniqueFd(socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0));
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    ASSERT_EQ(bind(listener.Get(), reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
    ASSERT_EQ(listen(listener.Get(), 1), 0);
    socklen_t length = sizeof address;
    getsockname(listener.Get(), reinterpret_cast<sockaddr*>(&address), &length);
    program.Options().environment["LPT1"] = "socket://127.0.0.1:" + std::to_string(ntohs(address.sin_port));
  }
  if (c.redirectOutput) program.Options().stdoutFile = program.Dir() / "out.txt";
  const std::map<int, std::string> inherited = InheritedDescriptors();
  PtySession& session = program.Start();
  // With standard output redirected, the texts, prompts and questions go there.
  const auto shows = [&](int row, int col, std::string_view text) {
    if (!c.redirectOutput) return session.WaitForText(row, col, text);
    return session.WaitUntil(
        [&] { return ReadFile(program.Dir() / "out.txt").find(text) != std::string::npos; }, kDefaultTimeout,
        std::string(text) + " on standard output");
  };
  ASSERT_TRUE(shows(12, 24, "#1 -----> "));
  session.Send("a\rb\rc\rd\re\ry");
  UniqueFd connection;
  if (c.socketPrinter) {
    connection = AcceptWholeJob(listener.Get());
    ASSERT_TRUE(connection.IsOpen());
  } else {
    ASSERT_TRUE(shows(12, 29, " Another Envelope Y/N "));
    ASSERT_TRUE(session.WaitForQuiet());
  }

  const fs::path fds = "/proc/" + std::to_string(session.Pid()) + "/fd";
  int checked = 0;
  bool sawPrinter = false;
  for (const auto& entry : fs::directory_iterator(fds)) {
    const int fd = std::stoi(entry.path().filename().string());
    std::error_code error;
    const std::string target = fs::read_symlink(entry.path(), error).string();
    if (fd <= 2) continue;
    if (const auto it = inherited.find(fd); it != inherited.end() && it->second == target) continue;
    ++checked;
    sawPrinter = sawPrinter || target == program.JobFile().string() || target.rfind("socket:", 0) == 0;
    EXPECT_NE(DescriptorFlags(session.Pid(), fd) & O_CLOEXEC, 0) << "descriptor " << fd << " (" << target << ")";
  }
  EXPECT_TRUE(sawPrinter) << "the printer should be open";
  EXPECT_GT(checked, 0);
  connection.Reset();  // the printer hangs up: the envelope is done
  ASSERT_TRUE(shows(12, 29, " Another Envelope Y/N "));
  session.Send("n");
  EXPECT_EQ(session.WaitForExit(), Exited(0));
}

INSTANTIATE_TEST_SUITE_P(Setups, OwnDescriptors,
                         ::testing::Values(DescriptorCase{"FilePrinterOnTheTerminal", false, false},
                                           DescriptorCase{"SocketPrinterOutputRedirected", true, true}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace envelope::test
