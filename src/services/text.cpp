/*
 * Upper-cases by plain byte range, so the locale cannot affect the result.
 */
#include "services/text.hpp"

namespace envelope {

Text UpperCase(std::string_view text) {
  Text result(text);
  for (char& c : result) {
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - ('a' - 'A'));
  }
  return result;
}

}  // namespace envelope
