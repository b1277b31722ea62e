#include "services/keyboard.hpp"

#include <chrono>
#include <optional>
#include <thread>

#include "services/editor_keys.hpp"
#include "services/failure.hpp"
#include "services/line_editor.hpp"
#include "services/program_end.hpp"
#include "services/redirected_text.hpp"
#include "services/type_ahead.hpp"

namespace envelope {
namespace {

using platform::Key;
using platform::KeyEvent;

constexpr std::string_view kBreakMessage = "*Break*";
constexpr std::string_view kHitAnyKey = "Hit any key to return to system";
constexpr const char* kInputEnded = "keyboard input ended in the middle of a line";

}  // namespace

Keyboard::Keyboard(TextScreen& screen, platform::KeySource& keys, KeyboardOptions options)
    : screen_(screen), keys_(keys), options_(std::move(options)) {}

Text Keyboard::ReadLine(std::string_view prompt) {
  platform::ByteSink* out = screen_.RedirectedOutput();
  if (out) {
    // The prompt goes out under the byte rules of redirected output, without the fit rule and
    // leaving the screen's output column as it was.
    Text bytes;
    RedirectedText().Append(bytes, prompt);
    out->Write(bytes);
  } else {
    screen_.PutBytes(prompt);
    if (screen_.Column() == kRowFull) {
      // The prompt ended in column 80: input starts on a blank at column 1 of the next row.
      screen_.PutBytes(" ");
      screen_.PlaceCursor(screen_.Row(), 1);
    }
  }

  LineEditor editor(screen_);
  TypeAhead typeAhead(keys_, editor);
  // Everything one key changes, the cursor shown again included, reaches the display as one
  // change: one write to the terminal per key.
  std::optional<TextScreen::Batch> keyChange;
  for (;;) {
    // The cursor shows while the editor waits for a key.
    const bool typedAhead = typeAhead.BeforeNextKey();
    if (!typedAhead) editor.ShowCursor();
    keyChange.reset();
    const KeyEvent key = NextKey(typedAhead);
    keyChange.emplace(screen_, true);

    const EditBinding binding = BindingFor(key);
    if (binding.action == EditAction::Type) {
      typeAhead.Add(static_cast<char>(key.code));
      continue;
    }
    typeAhead.Apply();
    // Leaving the line: the cursor shows only while the editor waits.
    if (binding.action == EditAction::Enter || binding.action == EditAction::EndOfInput ||
        binding.action == EditAction::Break) {
      screen_.HideCursor();
    }
    if (binding.action == EditAction::EndOfInput || binding.action == EditAction::Break) keyChange.reset();
    if (binding.action == EditAction::EndOfInput) throw Failure(FailureKind::InputPastEnd, kInputEnded);
    if (binding.action == EditAction::Break) BreakExit(editor);
    editor.SetMode(binding.mode);
    if (binding.action == EditAction::Enter) break;
    editor.Act(binding.action);
  }

  // The line end counts from where the cursor stood when Enter was pressed.
  editor.PlaceCursor();
  keyChange.reset();
  if (out) {
    out->Write(editor.GetText() + "\r\n");
  }
  screen_.PutLineEnd();
  return editor.GetText();
}

KeyEvent Keyboard::NextKey(bool keyPending) {
  if (!keyPending && options_.beforeWait) options_.beforeWait();
  return keys_.Next();
}

Text Keyboard::ReadKey() {
  for (;;) {
    const KeyEvent key = NextKey(keys_.KeyWaiting());
    switch (key.key) {
      case Key::Character:
        return Text(1, static_cast<char>(key.code));
      case Key::EndOfInput:
        EndProgram();
      case Key::Skipped:
        continue;
      case Key::Unmappable:
        screen_.Beep();
        continue;
      default:
        return Text(1, '\0');
    }
  }
}

void Keyboard::BreakExit(LineEditor& editor) {
  keys_.DiscardWaiting();
  if (platform::ByteSink* out = screen_.RedirectedOutput()) {
    out->Write(kBreakMessage);
  } else {
    editor.PlaceCursor();
    screen_.PutKeepingColours(kBreakMessage);
  }
  if (options_.closeFiles) options_.closeFiles();
  if (options_.bothConsole) {
    screen_.PutLineEnd();
    screen_.PutKeepingColours(kHitAnyKey);
    std::this_thread::sleep_for(std::chrono::milliseconds(options_.breakPauseMs));
    keys_.DiscardWaiting();
    keys_.Next();
    screen_.PutLineEnd();
  }
  EndProgram();
}

}  // namespace envelope
