// Checks of what a program leaves behind on its terminal: the modes and the cursor.
#pragma once

#include <gtest/gtest.h>
#include <termios.h>

#include <optional>
#include <string_view>

namespace envelope::test {

class PtySession;

// Every mode flag, control character and speed equal; the failure names what differs.
::testing::AssertionResult SameTermios(const termios& before, const termios& now);
// The terminal's modes now equal those it had before the program started.
::testing::AssertionResult TermiosRestored(const PtySession& session);
// No echo, no line editing, no signal keys: the program has the keyboard.
bool InRawMode(const termios& modes);

// What the last cursor visibility sequence in `output` did: true for CSI ?25h, false for
// CSI ?25l, nothing if there is none.
std::optional<bool> LastCursorVisibility(std::string_view output);

}  // namespace envelope::test
