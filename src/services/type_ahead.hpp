// Keys typed ahead of the editor: characters already waiting are taken at once and applied to
// the line editor in groups of up to 16, so a paste reaches the screen once per group instead
// of once per key.
#pragma once

#include "platform/keys/key_source.hpp"
#include "services/line_editor.hpp"
#include "services/text.hpp"

namespace envelope {

class TypeAhead {
 public:
  TypeAhead(platform::KeySource& keys, LineEditor& editor) : keys_(keys), editor_(editor) {}

  // Before the next key is read: applies the group unless more keys wait (redirected bytes
  // always wait). True when a key has already been typed.
  bool BeforeNextKey();
  // A typed character joins the group; a full group is applied first.
  void Add(char c);
  // Applies the characters held, before the action of a key that is not typed.
  void Apply();

 private:
  platform::KeySource& keys_;
  LineEditor& editor_;
  Text group_;
};

}  // namespace envelope
