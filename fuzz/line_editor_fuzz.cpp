// Any key script through the line editor: the text never passes 255 bytes, the cursor stays
// inside it, and the screen shows exactly the text from the first input cell on.
#include <cstddef>
#include <cstdint>
#include <cstdlib>

#include "platform/keys/key_event.hpp"
#include "services/editor_keys.hpp"
#include "services/line_editor.hpp"
#include "services/text_screen.hpp"

namespace {

using envelope::EditAction;
using envelope::platform::Key;
using envelope::platform::KeyEvent;

class NoDisplay : public envelope::platform::Display {
 public:
  void Present(const envelope::platform::ScreenImage&) override {}
  void Bell() override {}
};

// Bytes below 0xE0 are character keys; the rest pick a key without a character.
KeyEvent KeyOf(std::uint8_t byte) {
  static const KeyEvent kNamed[] = {
      KeyEvent::Named(Key::Left), KeyEvent::Named(Key::Right), KeyEvent::Named(Key::Home),
      KeyEvent::Named(Key::End), KeyEvent::Named(Key::Insert), KeyEvent::Named(Key::Delete),
      KeyEvent::Named(Key::Left, 4), KeyEvent::Named(Key::Right, 4), KeyEvent::Named(Key::End, 4),
      KeyEvent::Named(Key::Up), KeyEvent::Fn(1), KeyEvent::Named(Key::Skipped),
  };
  if (byte < 0xE0) return KeyEvent::Char(byte);
  return kNamed[(byte - 0xE0) % (sizeof kNamed / sizeof kNamed[0])];
}

void Check(bool ok) {
  if (!ok) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  NoDisplay display;
  envelope::TextScreen screen(display);
  screen.SetColors(0, 7);
  screen.MoveCursor(12, 34);
  envelope::LineEditor editor(screen);
  envelope::Text group;
  for (std::size_t i = 0; i < size; ++i) {
    const std::uint8_t byte = data[i];
    if (byte == 0xFF) {  // no key waiting: the pending group is applied
      editor.ApplyGroup(group);
      group.clear();
      continue;
    }
    const auto binding = envelope::BindingFor(KeyOf(byte));
    if (binding.action == EditAction::Type) {
      if (group.size() == envelope::kMaxGroup) {
        editor.ApplyGroup(group);
        group.clear();
      }
      group += static_cast<char>(byte);
      continue;
    }
    editor.ApplyGroup(group);
    group.clear();
    if (binding.action == EditAction::Break || binding.action == EditAction::Enter ||
        binding.action == EditAction::EndOfInput || binding.action == EditAction::ToggleLabels) {
      continue;
    }
    editor.SetMode(binding.mode);
    editor.Act(binding.action);

    const auto& text = editor.GetText();
    Check(text.size() <= envelope::kMaxLineLength);
    Check(editor.CursorIndex() <= text.size());
    for (std::size_t k = 0; k < text.size(); ++k) {
      const long linear = 11 * 80 + 33 + static_cast<long>(k);
      Check(screen.At(static_cast<int>(linear / 80) + 1, static_cast<int>(linear % 80) + 1).code ==
            static_cast<std::uint8_t>(text[k]));
    }
  }
  return 0;
}
