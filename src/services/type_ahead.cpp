#include "services/type_ahead.hpp"

namespace envelope {

bool TypeAhead::BeforeNextKey() {
  // A key already typed is taken at once, its echo held back until its group is full or no
  // more keys wait.
  const bool typedAhead = keys_.KeyWaiting();
  if (!typedAhead && keys_.IsConsole()) Apply();
  return typedAhead;
}

void TypeAhead::Add(char c) {
  if (group_.size() == kMaxGroup) Apply();
  group_ += c;
}

void TypeAhead::Apply() {
  if (group_.empty()) return;
  editor_.ApplyGroup(group_);
  group_.clear();
}

}  // namespace envelope
