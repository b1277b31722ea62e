#include "app/address_entry.hpp"

#include <string>

namespace envelope {

AddressLines ReadAddressLines(TextScreen& screen, Keyboard& keyboard) {
  AddressLines lines;
  for (int k = 1; k <= kAddressLineCount; ++k) {
    screen.MoveCursor(11 + k, 24);
    const std::string prompt = "#" + std::to_string(k) + " -----> ";
    lines[k - 1] = keyboard.ReadLine(prompt);
  }
  return lines;
}

}  // namespace envelope
