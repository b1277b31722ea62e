#include <algorithm>
#include <cstdlib>
#include <chrono>
#include <fstream>
#include <sstream>
#include <string>

#include "first_screen.hpp"
#include "program_measures.hpp"

namespace bench {
namespace {

using envelope::test::Duration;

constexpr std::size_t kFirstScreenBudget = 8 * 1024;
constexpr int kTypedCharacters = 40;
constexpr int kInsertedCharacters = 10;
constexpr int kLeftMoves = 20;
constexpr std::size_t kBytesPerKeyAtEnd = 4;
constexpr long kWritesPerKey = 1;
constexpr std::chrono::seconds kIdleTime{3};
constexpr Duration kQuiet{200};
constexpr Duration kQuietAfterKey{40};

// A field of /proc/PID/stat after the name (utime is field 14, stime 15); -1 when unreadable.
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
  for (int number = 3; number <= 15 && fields >> field; ++number) {
    if (number == 14) utime = std::stol(field);
    if (number == 15) stime = std::stol(field);
  }
  return utime < 0 || stime < 0 ? -1 : utime + stime;
}

// The write calls the process has made (syscw of /proc/PID/io); -1 when unreadable.
long WriteCalls(pid_t pid) {
  std::ifstream in("/proc/" + std::to_string(pid) + "/io");
  std::string name;
  long value = 0;
  while (in >> name >> value) {
    if (name == "syscw:") return value;
  }
  return -1;
}

std::string FirstLine(const ::testing::AssertionResult& result) {
  const std::string message = result.message();
  return message.substr(0, message.find('\n'));
}

// What one key cost: terminal bytes and write calls, the worst key of a series.
struct KeyCost {
  std::size_t bytes = 0;
  long writes = 0;
  double meanBytes = 0;
};

// Sends `keys` one at a time, each after the screen shows the one before as `shown(i)` says.
template <typename Send, typename Shown>
std::string TypeKeys(envelope::test::PtySession& session, int count, Send send, Shown shown, KeyCost& cost) {
  std::size_t total = 0;
  for (int i = 0; i < count; ++i) {
    const std::size_t bytesBefore = session.Output().size();
    const long writesBefore = WriteCalls(session.Pid());
    send(i);
    if (auto echoed = session.WaitUntil([&] { return shown(i); }, Duration{2000}, "the echo"); !echoed) {
      return FirstLine(echoed);
    }
    if (!session.WaitForQuiet(kQuietAfterKey)) return "the program kept writing";
    const long writesAfter = WriteCalls(session.Pid());
    if (writesBefore < 0 || writesAfter < 0) return "cannot read /proc/PID/io";
    const std::size_t bytes = session.Output().size() - bytesBefore;
    total += bytes;
    cost.bytes = std::max(cost.bytes, bytes);
    cost.writes = std::max(cost.writes, writesAfter - writesBefore);
  }
  cost.meanBytes = static_cast<double>(total) / count;
  return {};
}

// The character `index` cells after the start of the input on the prompt row (the text runs on
// into the next row).
std::string TextAtInput(const envelope::test::VtScreen& screen, int index) {
  const int linear = kInputColumn - 1 + index;
  return screen.TextAt(kPromptRow + linear / 80, linear % 80 + 1, 1);
}

std::string CostText(const KeyCost& cost) {
  return "max " + std::to_string(cost.bytes) + " B (mean " + FormatFixed(cost.meanBytes, 1) + " B), max " +
         std::to_string(cost.writes) + " write" + (cost.writes == 1 ? "" : "s");
}

}  // namespace

std::vector<BudgetRow> MeasureScreen() {
  BudgetRow screenRow{"first main screen, terminal bytes (80 x 25, 24-bit colour)", "", "-",
                      "<= " + std::to_string(kFirstScreenBudget) + " B", false};
  BudgetRow idleRow{"CPU while waiting 3 s at a prompt", "", "-", "0 ticks", false};
  BudgetRow endRow{"typing at the end of a line, overwrite mode (" + std::to_string(kTypedCharacters) + " keys)", "",
                   "-", "<= " + std::to_string(kBytesPerKeyAtEnd) + " B and 1 write per key", false};
  BudgetRow middleRow{"typing in the middle of a line, insert mode (" + std::to_string(kInsertedCharacters) + " keys)",
                      "", "-", "1 write per key", false};
  auto failed = [&](const std::string& why) {
    for (BudgetRow* row : {&screenRow, &idleRow, &endRow, &middleRow}) {
      if (row->measured.empty()) row->measured = "error: " + why;
    }
    return std::vector<BudgetRow>{screenRow, idleRow, endRow, middleRow};
  };

  envelope::test::TempDir dir;
  WriteStandardSettings(dir);
  envelope::test::PtySession session(ProgramOnTerminal(dir));
  const envelope::test::VtScreen& screen = session.Screen();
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

  // Overwrite mode (the mode of a new line), each character at the end of the text.
  auto typed = [](int i) { return static_cast<char>('a' + i % 26); };
  KeyCost atEnd;
  if (const std::string error = TypeKeys(
          session, kTypedCharacters, [&](int i) { session.Send(std::string(1, typed(i))); },
          [&](int i) {
            return screen.TextAt(kPromptRow, kInputColumn + i, 1) == std::string(1, typed(i)) &&
                   screen.CursorCol() == kInputColumn + i + 1;
          },
          atEnd);
      !error.empty()) {
    return failed(error);
  }
  endRow.measured = CostText(atEnd);
  endRow.pass = atEnd.bytes <= kBytesPerKeyAtEnd && atEnd.writes == kWritesPerKey;

  // Back into the middle of the line, insert mode on (Ctrl-R), characters inserted there.
  for (int i = 0; i < kLeftMoves; ++i) session.SendKey(VTERM_KEY_LEFT);
  session.Send("\x12");
  const int middle = kInputColumn + kTypedCharacters - kLeftMoves;
  if (!session.WaitUntil([&] { return screen.CursorCol() == middle; }, Duration{2000}) ||
      !session.WaitForQuiet(kQuiet)) {
    return failed("the cursor did not move back");
  }
  const std::string lastTyped(1, typed(kTypedCharacters - 1));
  KeyCost inMiddle;
  if (const std::string error = TypeKeys(
          session, kInsertedCharacters, [&](int i) { session.Send(std::string(1, static_cast<char>('A' + i))); },
          [&](int i) {
            return screen.TextAt(kPromptRow, middle + i, 1) == std::string(1, static_cast<char>('A' + i)) &&
                   screen.CursorCol() == middle + i + 1 &&
                   TextAtInput(screen, kTypedCharacters + i) == lastTyped;
          },
          inMiddle);
      !error.empty()) {
    return failed(error);
  }
  middleRow.measured = CostText(inMiddle);
  middleRow.pass = inMiddle.writes == kWritesPerKey;
  return {screenRow, idleRow, endRow, middleRow};
}

}  // namespace bench
