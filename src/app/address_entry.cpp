#include "app/address_entry.hpp"

#include <string>

namespace envelope {

AddressLines ReadAddressLines(TextScreen& screen, Keyboard& keyboard) {
  AddressLines lines;
  for (int k = 1; k <= kAddressLineCount; ++k) {
    screen.MoveCursor(11 + k, 24);
    std::string prompt = "#";
    prompt += static_cast<char>('0' + k);
    prompt += " -----> ";
    lines[k - 1] = keyboard.ReadLine(prompt);
  }
  return lines;
}

}  // namespace envelope
