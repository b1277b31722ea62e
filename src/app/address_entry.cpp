#include "app/address_entry.hpp"

#include <string>

#include "services/failure.hpp"

namespace envelope {

AddressLines ReadAddressLines(TextScreen& screen, Keyboard& keyboard) {
  AddressLines lines;
  for (int k = 1; k <= kAddressLineCount; ++k) {
    screen.MoveCursor(11 + k, 24);
    std::string prompt = "#";
    prompt += static_cast<char>('0' + k);
    prompt += " -----> ";
    try {
      lines[k - 1] = keyboard.ReadLine(prompt);
    } catch (const Failure& failure) {
      if (failure.Kind() != FailureKind::InputPastEnd) throw;
      throw Failure(failure.Kind(), "keyboard input ended before the address was complete");
    }
  }
  return lines;
}

}  // namespace envelope
