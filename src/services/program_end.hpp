// The ends of the program that do not return through the program flow (Ctrl-C inside a line,
// the end of redirected keyboard input at a question). Cleanup actions registered here run in
// reverse order of registration, each at most once, and then the process exits with status 0
// (1 when an action marked the end failed).
#pragma once

#include <functional>

namespace envelope {

// Registers an action to run at every end.
void AtProgramEnd(std::function<void()> action);

// Runs the registered actions (latest first). Safe to call more than once.
void RunProgramEndActions();

// An action found a failure that the end must report (a print job given up on at the end of
// the run): EndProgram then ends with status 1.
void MarkProgramEndFailed();
bool ProgramEndFailed();

// Runs the actions and ends the process with exit status 0, or 1 after MarkProgramEndFailed.
[[noreturn]] void EndProgram();

}  // namespace envelope
