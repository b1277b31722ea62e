// Keyboard input: ReadLine with its line editor, ReadKey, and the break exit.
#pragma once

#include <functional>
#include <string_view>

#include "platform/byte_sink.hpp"
#include "platform/keys/key_source.hpp"
#include "services/text.hpp"
#include "services/text_screen.hpp"

namespace envelope {

struct KeyboardOptions {
  // Standard input and standard output are both the console.
  bool bothConsole = true;
  // Closes open files and the printer (nothing sent) when the program ends by a break.
  std::function<void()> closeFiles;
  // The pause before "Hit any key to return to system" waits, in milliseconds.
  int breakPauseMs = 250;
  // Runs right before the keyboard blocks for a key with none pending (not when one is
  // already queued); may raise the program's failure.
  std::function<void()> beforeWait;
};

class Keyboard {
 public:
  Keyboard(TextScreen& screen, platform::KeySource& keys, KeyboardOptions options);

  // Writes the prompt at the cursor, edits one line until Enter, ends the line and returns
  // the text (0-255 bytes). Ctrl-C and Ctrl-Break end the program here; the end of
  // redirected input is a failure (FailureKind::InputPastEnd).
  Text ReadLine(std::string_view prompt);

  // Waits for one key and returns it as a one-character text: its code, or 0 for a key
  // without a character. At the end of redirected input the program ends.
  Text ReadKey();

 private:
  [[noreturn]] void BreakExit(class LineEditor& editor);
  // The next key; when none is pending, beforeWait runs first.
  platform::KeyEvent NextKey(bool keyPending);

  TextScreen& screen_;
  platform::KeySource& keys_;
  KeyboardOptions options_;
};

}  // namespace envelope
