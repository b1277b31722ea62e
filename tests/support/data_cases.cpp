#include "data_cases.hpp"

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

namespace envelope::test {
namespace {

int HexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

std::string_view TrimLeft(std::string_view text) {
  while (!text.empty() && (text.front() == ' ' || text.front() == '\t')) text.remove_prefix(1);
  return text;
}

}  // namespace

std::vector<DataCase> ReadDataCases(const std::filesystem::path& file) {
  std::vector<DataCase> cases;
  std::ifstream in(file);
  if (!in) {
    ADD_FAILURE() << "cannot read " << file;
    return cases;
  }
  std::string text;
  for (int line = 1; std::getline(in, text); ++line) {
    const std::string_view rest = TrimLeft(text);
    if (rest.empty() || text.front() == '#') continue;
    if (rest.size() != text.size()) {
      if (cases.empty()) {
        ADD_FAILURE() << file << ":" << line << ": an expectation before any case";
        continue;
      }
      cases.back().expected.emplace_back(rest);
      continue;
    }
    DataCase c;
    c.line = line;
    const std::size_t space = rest.find(' ');
    c.kind = std::string(rest.substr(0, space));
    if (space != std::string_view::npos) c.argument = std::string(TrimLeft(rest.substr(space)));
    cases.push_back(std::move(c));
  }
  return cases;
}

std::filesystem::path DataFile(std::string_view name) {
  return std::filesystem::path(ENVELOPE_SOURCE_DIR) / "tests" / "data" / name;
}

std::filesystem::path CorpusFile(std::string_view target, std::string_view name) {
  return std::filesystem::path(ENVELOPE_SOURCE_DIR) / "fuzz" / "corpus" / target / name;
}

std::string FileBytes(const std::filesystem::path& file) {
  std::ifstream in(file, std::ios::binary);
  std::ostringstream bytes;
  bytes << in.rdbuf();
  return bytes.str();
}

std::string Unescape(std::string_view text) {
  std::string out;
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] != '\\' || i + 1 == text.size()) {
      out += text[i];
      continue;
    }
    const char c = text[++i];
    switch (c) {
      case 'e': out += '\x1b'; break;
      case 'r': out += '\r'; break;
      case 'n': out += '\n'; break;
      case 't': out += '\t'; break;
      case 'f': out += '\f'; break;
      case 'b': out += '\b'; break;
      case '0': out += '\0'; break;
      case 'x':
        if (i + 2 < text.size() && HexDigit(text[i + 1]) >= 0 && HexDigit(text[i + 2]) >= 0) {
          out += static_cast<char>(HexDigit(text[i + 1]) * 16 + HexDigit(text[i + 2]));
          i += 2;
          break;
        }
        out += "\\x";
        break;
      default: out += c; break;
    }
  }
  return out;
}

std::string Escape(std::string_view bytes) {
  static const char* const kHex = "0123456789ABCDEF";
  std::string out;
  for (const char c : bytes) {
    const auto b = static_cast<unsigned char>(c);
    if (b == '\\') {
      out += "\\\\";
    } else if (b == 0x1B) {
      out += "\\e";
    } else if (b >= 0x20 && b < 0x7F) {
      out += c;
    } else {
      out += "\\x";
      out += kHex[b >> 4];
      out += kHex[b & 15];
    }
  }
  return out;
}

}  // namespace envelope::test
