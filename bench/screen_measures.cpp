#include <chrono>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>

#include "first_screen.hpp"
#include "program_measures.hpp"

namespace bench {
namespace {

using e2e::Duration;

constexpr std::size_t kFirstScreenBudget = 8 * 1024;
constexpr double kPerCharacterBudget = 32;
constexpr int kTypedCharacters = 40;
constexpr std::chrono::seconds kIdleTime{3};
constexpr Duration kQuiet{200};

// utime + stime of /proc/PID/stat, in clock ticks; -1 when it cannot be read.
long CpuTicks(pid_t pid) {
  std::ifstream in("/proc/" + std::to_string(pid) + "/stat");
  std::string stat;
  std::getline(in, stat);
  const auto close = stat.rfind(')');
  if (close == std::string::npos) return -1;
  std::istringstream fields(stat.substr(close + 2));
  std::string field;
  long utime = -1;
  long stime = -1;
  // After the name: state is field 3, utime field 14, stime field 15.
  for (int number = 3; number <= 15 && fields >> field; ++number) {
    if (number == 14) utime = std::stol(field);
    if (number == 15) stime = std::stol(field);
  }
  return utime < 0 || stime < 0 ? -1 : utime + stime;
}

std::string FirstLine(const ::testing::AssertionResult& result) {
  const std::string message = result.message();
  return message.substr(0, message.find('\n'));
}

}  // namespace

std::vector<BudgetRow> MeasureScreen() {
  BudgetRow screenRow{"first main screen, terminal bytes (80 x 25, 24-bit colour)", "", "-",
                      "<= " + std::to_string(kFirstScreenBudget) + " B", false};
  BudgetRow idleRow{"CPU while waiting 3 s at a prompt", "", "-", "0 ticks", false};
  BudgetRow typingRow{"terminal bytes per typed character (" + std::to_string(kTypedCharacters) + ", one at a time)",
                      "", "-", "<= " + FormatFixed(kPerCharacterBudget, 0) + " B", false};
  auto failed = [&](const std::string& why) {
    for (BudgetRow* row : {&screenRow, &idleRow, &typingRow}) {
      if (row->measured.empty()) row->measured = "error: " + why;
    }
    return std::vector<BudgetRow>{screenRow, idleRow, typingRow};
  };

  e2e::TempDir dir;
  WriteStandardSettings(dir);
  e2e::PtySession session(ProgramOnTerminal(dir));
  const e2e::VtScreen& screen = session.Screen();
  if (auto shown = session.WaitUntil([&] { return FirstScreenShown(screen); }, Duration{5000}, "the first screen");
      !shown) {
    return failed(FirstLine(shown));
  }
  if (!session.WaitForQuiet(kQuiet)) return failed("the program kept writing");
  const std::size_t firstScreen = session.Output().size();
  screenRow.measured = std::to_string(firstScreen) + " B";
  screenRow.pass = firstScreen <= kFirstScreenBudget;

  const long before = CpuTicks(session.Pid());
  const auto idleEnd = std::chrono::steady_clock::now() + kIdleTime;
  while (std::chrono::steady_clock::now() < idleEnd) {
    const auto left = std::chrono::duration_cast<Duration>(idleEnd - std::chrono::steady_clock::now());
    session.Pump(left);
  }
  const long after = CpuTicks(session.Pid());
  if (before < 0 || after < 0) return failed("cannot read /proc/PID/stat");
  idleRow.measured = std::to_string(after - before) + " ticks";
  idleRow.pass = after == before;

  const std::size_t beforeTyping = session.Output().size();
  for (int i = 0; i < kTypedCharacters; ++i) {
    const char typed = static_cast<char>('a' + i % 26);
    session.Send(std::string(1, typed));
    const int column = kInputColumn + i;
    auto echoed = session.WaitUntil(
        [&] { return screen.TextAt(kPromptRow, column, 1) == std::string(1, typed) && screen.CursorCol() == column + 1; },
        Duration{2000}, "the echo");
    if (!echoed) return failed(FirstLine(echoed));
  }
  if (!session.WaitForQuiet(kQuiet)) return failed("the program kept writing");
  const double perCharacter = static_cast<double>(session.Output().size() - beforeTyping) / kTypedCharacters;
  typingRow.measured = FormatFixed(perCharacter, 1) + " B";
  typingRow.pass = perCharacter <= kPerCharacterBudget;
  return {screenRow, idleRow, typingRow};
}

}  // namespace bench
