#include "services/diagnostics.hpp"

#include <unistd.h>

#include <cstddef>
#include <cstdint>

#include "platform/write_all.hpp"

namespace envelope {
namespace {

constexpr char kShownInstead = '?';

const char* programName = "envelope";

bool IsContinuation(unsigned char byte) { return (byte & 0xC0) == 0x80; }

// The length of the well-formed UTF-8 sequence at the start of `text` and its code point;
// 0 when the bytes there are no such sequence.
std::size_t DecodeOne(std::string_view text, std::uint32_t& codePoint) {
  const auto lead = static_cast<unsigned char>(text[0]);
  std::size_t length = 0;
  std::uint32_t minimum = 0;
  if (lead < 0x80) {
    codePoint = lead;
    return 1;
  }
  if (lead >= 0xC2 && lead <= 0xDF) {
    length = 2, codePoint = lead & 0x1Fu, minimum = 0x80;
  } else if (lead >= 0xE0 && lead <= 0xEF) {
    length = 3, codePoint = lead & 0x0Fu, minimum = 0x800;
  } else if (lead >= 0xF0 && lead <= 0xF4) {
    length = 4, codePoint = lead & 0x07u, minimum = 0x10000;
  } else {
    return 0;
  }
  if (text.size() < length) return 0;
  for (std::size_t i = 1; i < length; ++i) {
    const auto byte = static_cast<unsigned char>(text[i]);
    if (!IsContinuation(byte)) return 0;
    codePoint = (codePoint << 6) | (byte & 0x3Fu);
  }
  const bool surrogate = codePoint >= 0xD800 && codePoint <= 0xDFFF;
  if (codePoint < minimum || codePoint > 0x10FFFF || surrogate) return 0;
  return length;
}

bool IsControl(std::uint32_t codePoint) { return codePoint < 0x20 || (codePoint >= 0x7F && codePoint <= 0x9F); }

void Write(const std::string& lines) { (void)platform::WriteAllToFd(STDERR_FILENO, lines.data(), lines.size()); }

}  // namespace

void NameProgram(const char* name) { programName = name; }
const char* ProgramName() { return programName; }

std::string Printable(std::string_view text) {
  std::string shown;
  shown.reserve(text.size());
  while (!text.empty()) {
    std::uint32_t codePoint = 0;
    const std::size_t length = DecodeOne(text, codePoint);
    if (length == 0 || IsControl(codePoint)) {
      shown += kShownInstead;
      text.remove_prefix(length == 0 ? 1 : length);
      continue;
    }
    shown.append(text.substr(0, length));
    text.remove_prefix(length);
  }
  return shown;
}

std::string DiagnosticLine(std::string_view text) {
  return std::string(programName) + ": " + Printable(text) + "\n";
}

void Say(std::string_view text) { Write(DiagnosticLine(text)); }

void Say(std::string_view text, std::string_view following) { Write(DiagnosticLine(text).append(following)); }

void SayLines(std::string_view lines) {
  std::string text;
  while (!lines.empty()) {
    const std::size_t end = lines.find('\n');
    text += DiagnosticLine(lines.substr(0, end));
    lines.remove_prefix(end == std::string_view::npos ? lines.size() : end + 1);
  }
  if (!text.empty()) Write(text);
}

}  // namespace envelope
