// What the program says when it fails: every failure still ends on the one failure screen (or,
// with standard output redirected, the same transcript), then one line on standard error names
// what failed, with the failure kind and the system's own reason, and the exit status is 1.
// At the other ends nothing goes to standard error and the status is 0.
#include <fcntl.h>
#include <netdb.h>
#include <netinet/in.h>
#include <signal.h>
#include <sys/mman.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <optional>
#include <string>

#include "e2e.hpp"
#include "program_on_terminal.hpp"

namespace envelope::test {
namespace {

namespace fs = std::filesystem;

constexpr std::string_view kMessage = "************ Data file ENV.DAT not in current directory ************";

constexpr std::string_view kFailureText = R"(
       ....+....1....+....2....+....3....+....4....+....5....+....6....+....7....+....8
 1-10 |                                                                                |
   11 |    ************ Data file ENV.DAT not in current directory ************        |
12-25 |                                                                                |
)";

constexpr std::string_view kAllBlack = R"(
       ....+....1....+....2....+....3....+....4....+....5....+....6....+....7....+....8
 1-25 |KKKKKKKKKKKKKKKKKKKKKKKKKKKKKKKKKKKKKKKKKKKKKKKKKKKKKKKKKKKKKKKKKKKKKKKKKKKKKKKK|
)";

// After the main screen the failure screen is cleared in the colours then in force: black on
// light grey, those of the questions and the entry field.
constexpr std::string_view kAllGrey = R"(
       ....+....1....+....2....+....3....+....4....+....5....+....6....+....7....+....8
 1-25 |WWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWW|
)";

constexpr const char* kFiveLinesAndYes = "a\rb\rc\rd\re\ry";

// One run being prepared: the directory, what it holds, the printer and the keys, and the line
// the program must write.
struct Scenario {
  TempDir dir;
  std::optional<std::string> settings = std::string(kStandardSettings);  // nothing: no ENV.DAT
  std::string settingsName = "ENV.DAT";
  std::optional<std::string> lpt1;
  std::string keys = kFiveLinesAndYes;  // standard input
  std::string line;                     // after "envelope: "
  std::string transcriptBefore;         // what the transcript ends with before the failure message
  std::string skip;                     // why this machine cannot show the case
  UniqueFd held;                        // kept open for the run
};

std::string Canonical(const TempDir& dir) { return fs::canonical(dir.Path()).string(); }
std::string SystemWords(int error) { return std::strerror(error); }

// A printer failure: LPT1 and the line "printer DESCRIPTION: KIND: REASON".
void Printer(Scenario& s, const std::string& lpt1, const std::string& description, const std::string& kindAndReason) {
  s.lpt1 = lpt1;
  s.line = "printer " + description + ": " + kindAndReason;
  s.transcriptBefore = "#5 -----> e\r\nOK to Print Y/N\r\n";
}

// An LPT1 value that can never print: refused at start, before the title screen, as the
// settings are.
void Setting(Scenario& s, const std::string& lpt1, const std::string& kindAndReason) {
  s.lpt1 = lpt1;
  s.line = "printer " + lpt1 + ": " + kindAndReason;
}

void Settings(Scenario& s, std::optional<std::string> content, const std::string& line) {
  s.settings = std::move(content);
  s.line = line;
  s.lpt1 = "file:" + (s.dir / "job.prn").string();
}

// A loopback port that nothing listens on (any more).
std::uint16_t ClosedPort() {
  const UniqueFd probe(socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0));
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  bind(probe.Get(), reinterpret_cast<sockaddr*>(&address), sizeof address);
  socklen_t length = sizeof address;
  getsockname(probe.Get(), reinterpret_cast<sockaddr*>(&address), &length);
  return ntohs(address.sin_port);
}

struct FailureCase {
  const char* name;
  void (*prepare)(Scenario&);
};

const FailureCase kFailureCases[] = {
    // ---- the printer: every kind that can be brought about for real ----
    {"MissingDevice",
     [](Scenario& s) {
       const std::string path = (s.dir / "lp9").string();
       Printer(s, path, path, "Device unavailable: " + SystemWords(ENOENT));
     }},
    {"PlainFileAsDevice",
     [](Scenario& s) {
       const std::string path = s.dir.Write("not-a-printer", "").string();
       Printer(s, path, path, "Device unavailable: not a character device");
     }},
    {"RefusedConnection",
     [](Scenario& s) {
       const std::string uri = "socket://127.0.0.1:" + std::to_string(ClosedPort());
       Printer(s, uri, uri, "Device unavailable: " + SystemWords(ECONNREFUSED));
     }},
    {"UnresolvableHost",
     [](Scenario& s) {
       addrinfo hints{};
       hints.ai_socktype = SOCK_STREAM;
       addrinfo* found = nullptr;
       const int result = getaddrinfo("printer.invalid", "9100", &hints, &found);
       if (result == 0) {
         freeaddrinfo(found);
         s.skip = "this resolver knows printer.invalid";
       }
       Printer(s, "socket://printer.invalid", "socket://printer.invalid:9100",
               std::string("Device unavailable: ") + gai_strerror(result));
     }},
    // ---- LPT1 values that name no printer, refused at start ----
    {"AddressWithoutHost",
     [](Scenario& s) {
       Setting(s, "socket://:9100", "Device unavailable: not socket://HOST[:PORT] with a port from 1 to 65535");
     }},
    {"PdfUnknownKey",
     [](Scenario& s) { Setting(s, "pdf:" + (s.dir / "x.pdf").string() + "?foo=bar", "Device unavailable: unknown key foo"); }},
    {"PdfEmptyQuery",
     [](Scenario& s) { Setting(s, "pdf:" + (s.dir / "x.pdf").string() + "?", "Device unavailable: empty query after ?"); }},
    {"PdfEmptyPath", [](Scenario& s) { Setting(s, "pdf:", "Device unavailable: empty path"); }},
    {"CupsUnknownMedia",
     [](Scenario& s) { Setting(s, "cups:raw?media=tabloid", "Device unavailable: unknown media tabloid"); }},
    {"CupsUnknownFormat",
     [](Scenario& s) { Setting(s, "cups:raw?format=ps", "Device unavailable: unknown format ps"); }},
    {"UnknownScheme", [](Scenario& s) { Setting(s, "lpd://printer/raw", "Device unavailable: unknown scheme lpd:"); }},
    {"CaptureFileInAMissingDirectory",
     [](Scenario& s) {
       const std::string uri = "file:" + (s.dir / "no" / "job.prn").string();
       Printer(s, uri, uri, "Device unavailable: " + SystemWords(ENOENT));
     }},
    {"CaptureFileAFifoWithoutReader",
     [](Scenario& s) {
       mkfifo((s.dir / "fifo").c_str(), 0644);
       const std::string uri = "file:" + (s.dir / "fifo").string();
       Printer(s, uri, uri, "Device unavailable: " + SystemWords(ENXIO));
     }},
    {"OutOfPaper", [](Scenario& s) { Printer(s, "/dev/full", "/dev/full", "Out of paper: " + SystemWords(ENOSPC)); }},
    {"DeviceFault",
     [](Scenario& s) {
       // /proc/version takes the open (for root) and refuses every write with EIO.
       if (geteuid() != 0) s.skip = "only root can open /proc/version for writing";
       Printer(s, "file:/proc/version", "file:/proc/version", "Device fault: " + SystemWords(EIO));
     }},
    {"PermissionDenied",
     [](Scenario& s) {
       // A sealed memory file: it opens for writing, and every write is refused with EPERM.
       s.held = UniqueFd(memfd_create("sealed-printer", MFD_CLOEXEC | MFD_ALLOW_SEALING));
       fcntl(s.held.Get(), F_ADD_SEALS, F_SEAL_WRITE);
       const std::string uri = "file:/proc/" + std::to_string(getpid()) + "/fd/" + std::to_string(s.held.Get());
       Printer(s, uri, uri, "Permission denied: " + SystemWords(EPERM));
     }},
    // ---- the settings file ----
    {"NoSettingsFile",
     [](Scenario& s) { Settings(s, std::nullopt, "ENV.DAT: not found in " + Canonical(s.dir)); }},
    {"EmptySettingsFile", [](Scenario& s) { Settings(s, "", "ENV.DAT: field 1: missing"); }},
    {"Field2Missing", [](Scenario& s) { Settings(s, "PROPORTIONAL\r\n", "ENV.DAT: field 2: missing"); }},
    {"Field3Missing", [](Scenario& s) { Settings(s, "PROPORTIONAL\r\n12\r\n", "ENV.DAT: field 3: missing"); }},
    {"NumberOutOfRange",
     [](Scenario& s) { Settings(s, "PROPORTIONAL\r\n1E39\r\n40\r\n", "ENV.DAT: field 2: number out of range"); }},
    {"TypeMarkOnAFraction",
     [](Scenario& s) {
       Settings(s, "PROPORTIONAL,12,4.5%",
                "ENV.DAT: field 3: the type mark % needs a whole number without point or exponent");
     }},
    {"TypeMarkRange",
     [](Scenario& s) {
       Settings(s, "PROPORTIONAL,40000%,40",
                "ENV.DAT: field 2: number out of range for the type mark % (-32768 to 32767)");
     }},
    {"LowerCaseNameNamed",
     [](Scenario& s) {
       Settings(s, "FIXED", "env.dat: field 2: missing");
       s.settingsName = "env.dat";
     }},
    // ---- the keyboard ----
    {"EndOfInputAtAPrompt",
     [](Scenario& s) {
       s.keys = "a\rb\r";
       s.line = "keyboard input ended before the address was complete";
       s.transcriptBefore = "#2 -----> b\r\n#3 -----> ";
       s.lpt1 = "file:" + (s.dir / "job.prn").string();
     }},
};

enum class Output { Screen, Transcript };

class FailureLine : public ::testing::TestWithParam<std::tuple<FailureCase, Output>> {};

TEST_P(FailureLine, OneLineOnStandardErrorAndStatusOne) {
  const auto& [c, output] = GetParam();
  Scenario s;
  c.prepare(s);
  if (!s.skip.empty()) GTEST_SKIP() << s.skip;
  if (s.settings) s.dir.Write(s.settingsName, *s.settings);

  PtyOptions options;
  options.workingDirectory = s.dir.Path();
  options.environment["LPT1"] = s.lpt1;
  options.stdinFile = s.dir.Write("keys.txt", s.keys);
  options.stderrFile = s.dir / "stderr.txt";
  if (output == Output::Transcript) options.stdoutFile = s.dir / "out.txt";
  PtySession session(options);
  ASSERT_EQ(session.WaitForExit(), Exited(1));

  EXPECT_EQ(ReadFile(s.dir / "stderr.txt"), "envelope: " + s.line + "\n");
  if (output == Output::Screen) {
    ExpectScreen(session, kFailureText, s.transcriptBefore.empty() ? kAllBlack : kAllGrey);
    EXPECT_EQ(session.Screen().BellCount(), 1);
    EXPECT_EQ(session.Screen().CursorRow(), 12);
    EXPECT_EQ(session.Screen().CursorCol(), 1);
  } else {
    const std::string transcript = ReadFile(s.dir / "out.txt");
    const std::string end = s.transcriptBefore + "\a" + std::string(kMessage) + "\r\n";
    if (s.transcriptBefore.empty()) {
      EXPECT_EQ(transcript, end);  // the settings fail before anything else is shown
    } else {
      ASSERT_GE(transcript.size(), end.size()) << transcript;
      EXPECT_EQ(transcript.substr(transcript.size() - end.size()), end);
      EXPECT_EQ(transcript.rfind("HP Laser Jet"), transcript.find("HP Laser Jet")) << "one title screen";
    }
  }
  EXPECT_TRUE(session.Screen().CursorVisible());
  EXPECT_TRUE(TermiosRestored(session));
}

INSTANTIATE_TEST_SUITE_P(Failures, FailureLine,
                         ::testing::Combine(::testing::ValuesIn(kFailureCases),
                                            ::testing::Values(Output::Screen, Output::Transcript)),
                         [](const auto& info) {
                           const bool screen = std::get<1>(info.param) == Output::Screen;
                           return std::string(std::get<0>(info.param).name) + (screen ? "OnTheScreen" : "InTheTranscript");
                         });

// The timing of a failure without a terminal: the line and the status are the same.
TEST(FailureLineWithoutATerminal, SaysTheSameAndEndsAtOnce) {
  TempDir dir;
  dir.Write("ENV.DAT", std::string(kStandardSettings));
  DetachedOptions options;
  options.workingDirectory = dir.Path();
  options.environment["LPT1"] = "/dev/full";
  options.stdinFile = dir.Write("keys.txt", kFiveLinesAndYes);
  options.stdoutFile = dir / "out.txt";
  options.stderrFile = dir / "stderr.txt";
  const DetachedEnd end = RunDetached(options);
  ASSERT_EQ(end.end, Exited(1));
  EXPECT_EQ(ReadFile(dir / "stderr.txt"), "envelope: printer /dev/full: Out of paper: " + SystemWords(ENOSPC) + "\n");
  const std::string transcript = ReadFile(dir / "out.txt");
  EXPECT_EQ(transcript.substr(transcript.size() - kMessage.size() - 3), "\a" + std::string(kMessage) + "\r\n");
}

// ---- the other ends: nothing on standard error ----

struct QuietEnd {
  const char* name;
  // From the first prompt of a program on a terminal: brings the program to its end.
  ProcessEnd (*run)(ProgramOnTerminal& program);
  bool keysFromAFile;  // then `run` starts the program itself
};

const QuietEnd kQuietEnds[] = {
    {"NoAtTheSecondQuestion",
     [](ProgramOnTerminal& program) {
       PtySession& session = program.Session();
       session.Send(kFiveLinesAndYes);
       if (!session.WaitForText(12, 29, " Another Envelope Y/N ")) return kStillRunning;
       session.Send("n");
       return session.WaitForExit();
     },
     false},
    {"CtrlCAtAPrompt",
     [](ProgramOnTerminal& program) {
       PtySession& session = program.Session();
       session.Send("Smith\x03");
       if (!session.WaitForText(PromptRow(2), 1, "Hit any key to return to system")) return kStillRunning;
       return HitAnyKey(session);
     },
     false},
    {"CtrlBreakByKill",
     [](ProgramOnTerminal& program) {
       PtySession& session = program.Session();
       session.Signal(SIGINT);
       if (!session.WaitForText(PromptRow(2), 1, "Hit any key to return to system")) return kStillRunning;
       return HitAnyKey(session);
     },
     false},
    {"EndOfRedirectedInputAtAQuestion",
     [](ProgramOnTerminal& program) {
       program.Options().stdinFile = program.Dir().Write("keys.txt", "a\rb\rc\rd\re\r");
       return program.Start().WaitForExit();
     },
     true},
};

class QuietEnds : public ::testing::TestWithParam<QuietEnd> {};

TEST_P(QuietEnds, WriteNothingToStandardErrorAndEndWithZero) {
  ProgramOnTerminal program;
  program.Options().stderrFile = program.Dir() / "stderr.txt";
  if (!GetParam().keysFromAFile) {
    ASSERT_TRUE(program.StartAtFirstPrompt());
  }
  EXPECT_EQ(GetParam().run(program), Exited(0));
  EXPECT_EQ(ReadFile(program.Dir() / "stderr.txt"), "");
  EXPECT_TRUE(TermiosRestored(program.Session()));
}

INSTANTIATE_TEST_SUITE_P(Ends, QuietEnds, ::testing::ValuesIn(kQuietEnds),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace envelope::test
