#include "terminal_state.hpp"

#include <cstdio>
#include <string>

#include "pty_session.hpp"

namespace envelope::test {
namespace {

struct Flag {
  tcflag_t termios::*field;
  const char* fieldName;
  tcflag_t bit;
  const char* name;
};

// The flags a program taking the keyboard changes; others are reported by value only.
const Flag kFlags[] = {
    {&termios::c_lflag, "c_lflag", ECHO, "ECHO"},     {&termios::c_lflag, "c_lflag", ICANON, "ICANON"},
    {&termios::c_lflag, "c_lflag", ISIG, "ISIG"},     {&termios::c_lflag, "c_lflag", IEXTEN, "IEXTEN"},
    {&termios::c_lflag, "c_lflag", ECHOE, "ECHOE"},   {&termios::c_lflag, "c_lflag", ECHOK, "ECHOK"},
    {&termios::c_iflag, "c_iflag", IXON, "IXON"},     {&termios::c_iflag, "c_iflag", ICRNL, "ICRNL"},
    {&termios::c_iflag, "c_iflag", BRKINT, "BRKINT"}, {&termios::c_iflag, "c_iflag", ISTRIP, "ISTRIP"},
    {&termios::c_iflag, "c_iflag", INPCK, "INPCK"},   {&termios::c_oflag, "c_oflag", OPOST, "OPOST"},
    {&termios::c_oflag, "c_oflag", ONLCR, "ONLCR"},   {&termios::c_cflag, "c_cflag", PARENB, "PARENB"},
};

std::string Octal(unsigned value) {
  char text[16];
  std::snprintf(text, sizeof text, "%#o", value);
  return text;
}

}  // namespace

::testing::AssertionResult SameTermios(const termios& before, const termios& now) {
  std::string differences;
  const std::pair<tcflag_t termios::*, const char*> fields[] = {
      {&termios::c_iflag, "c_iflag"}, {&termios::c_oflag, "c_oflag"},
      {&termios::c_cflag, "c_cflag"}, {&termios::c_lflag, "c_lflag"}};
  for (const auto& [field, name] : fields) {
    if (before.*field != now.*field) {
      differences += std::string(" ") + name + " was " + Octal(before.*field) + ", is " + Octal(now.*field) + ";";
    }
  }
  for (const Flag& flag : kFlags) {
    const bool was = (before.*flag.field & flag.bit) != 0;
    const bool is = (now.*flag.field & flag.bit) != 0;
    if (was != is) differences += std::string(" ") + flag.name + (is ? " now on;" : " now off;");
  }
  for (int i = 0; i < NCCS; ++i) {
    if (before.c_cc[i] != now.c_cc[i]) {
      differences += " c_cc[" + std::to_string(i) + "] was " + std::to_string(before.c_cc[i]) + ", is " +
                     std::to_string(now.c_cc[i]) + ";";
    }
  }
  if (cfgetispeed(&before) != cfgetispeed(&now) || cfgetospeed(&before) != cfgetospeed(&now)) {
    differences += " the speeds differ;";
  }
  if (differences.empty()) return ::testing::AssertionSuccess();
  return ::testing::AssertionFailure() << "the terminal modes differ from those before the start:" << differences;
}

::testing::AssertionResult TermiosRestored(const PtySession& session) {
  return SameTermios(session.TermiosAtStart(), session.TermiosNow());
}

bool InRawMode(const termios& modes) { return (modes.c_lflag & (ECHO | ICANON | ISIG)) == 0; }

std::optional<bool> LastCursorVisibility(std::string_view output) {
  const auto shown = output.rfind("\x1b[?25h");
  const auto hidden = output.rfind("\x1b[?25l");
  if (shown == std::string_view::npos && hidden == std::string_view::npos) return std::nullopt;
  if (hidden == std::string_view::npos) return true;
  if (shown == std::string_view::npos) return false;
  return shown > hidden;
}

}  // namespace envelope::test
