// The key sequences whose meaning is in their parameters, decoded from small tables:
//   CSI [1;m] A..D H F P..S Z  and  SS3 [m] A..D H F P..S   (xterm; m = 1 + modifier bits)
//   CSI n [;m] ~                                            (VT numbering of editing and F-keys)
//   CSI n $   CSI n ^   CSI n @                             (rxvt: Shift, Ctrl, Ctrl+Shift)
// The modifier parameter m is 1 + a bit mask: 1 Shift, 2 Alt, 4 Ctrl, 8 Meta (taken as Alt).
#pragma once

#include <optional>
#include <string_view>

#include "platform/keys/key_event.hpp"

namespace envelope::platform {

// `sequence` is a whole CSI or SS3 sequence, ESC included ("\x1b[1;5D"). Nothing when it is
// not one of the forms above or names no key.
std::optional<KeyEvent> DecodeParameterForm(std::string_view sequence);

}  // namespace envelope::platform
