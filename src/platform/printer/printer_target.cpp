#include "platform/printer/printer_target.hpp"

#include <string_view>
#include <utility>

namespace envelope::platform {
namespace {

constexpr std::string_view kSocketScheme = "socket://";
constexpr std::string_view kFileScheme = "file:";
constexpr std::string_view kPdfScheme = "pdf:";
constexpr std::string_view kMediaQuery = "?media=";
constexpr std::string_view kCupsScheme = "cups:";

// 1..65535, digits only.
bool ParsePort(std::string_view text, std::uint16_t& port) {
  if (text.empty() || text.size() > 5) return false;
  unsigned value = 0;
  for (const char c : text) {
    if (c < '0' || c > '9') return false;
    value = value * 10 + static_cast<unsigned>(c - '0');
  }
  if (value == 0 || value > 65535) return false;
  port = static_cast<std::uint16_t>(value);
  return true;
}

// HOST, HOST:PORT, [V6ADDRESS] or [V6ADDRESS]:PORT.
PrinterTarget ParseSocket(std::string_view authority) {
  PrinterTarget target;
  target.kind = PrinterTarget::Kind::Invalid;
  target.expectedForm = "socket://HOST[:PORT] with a port from 1 to 65535";
  std::string_view host = authority;
  std::string_view rest;
  if (!authority.empty() && authority.front() == '[') {
    const auto close = authority.find(']');
    if (close == std::string_view::npos) return target;
    host = authority.substr(1, close - 1);
    rest = authority.substr(close + 1);
    if (!rest.empty() && rest.front() != ':') return target;
  } else if (const auto colon = authority.find(':'); colon != std::string_view::npos) {
    host = authority.substr(0, colon);
    rest = authority.substr(colon);
  }
  if (host.empty()) return target;
  if (!rest.empty() && !ParsePort(rest.substr(1), target.port)) return target;
  target.kind = PrinterTarget::Kind::Socket;
  target.host = std::string(host);
  return target;
}

// PATH[?media=NAME]: the last "?media=" starts the paper's name; any other '?' is the path's.
PrinterTarget ParsePdf(std::string_view rest) {
  PrinterTarget target;
  target.kind = PrinterTarget::Kind::Pdf;
  const auto query = rest.rfind(kMediaQuery);
  if (query != std::string_view::npos) {
    target.media = std::string(rest.substr(query + kMediaQuery.size()));
    rest = rest.substr(0, query);
  }
  target.path = std::string(rest);
  return target;
}

// A queue or instance name as lpadmin accepts it: 1 to 127 bytes, no blank, control character,
// '/', '\\', '?', quote or '#'. Bytes past ASCII (UTF-8) are allowed.
bool IsDestinationName(std::string_view name) {
  if (name.empty() || name.size() > 127) return false;
  for (const char c : name) {
    const auto b = static_cast<unsigned char>(c);
    if (b <= ' ' || b == 127 || std::string_view("/\\?'\"#").find(c) != std::string_view::npos) return false;
  }
  return true;
}

constexpr std::pair<std::string_view, PrinterTarget::Format> kFormats[] = {
    {"auto", PrinterTarget::Format::Auto}, {"pcl", PrinterTarget::Format::Pcl}, {"pdf", PrinterTarget::Format::Pdf}};

// One KEY=VALUE of a cups: query; false for an unknown key, an unknown format or a repeat.
bool ParseCupsOption(std::string_view option, bool& haveFormat, PrinterTarget& target) {
  const auto equals = option.find('=');
  if (equals == std::string_view::npos) return false;
  const std::string_view key = option.substr(0, equals);
  const std::string_view value = option.substr(equals + 1);
  if (key == "media" && !target.media && !value.empty()) {
    target.media = std::string(value);  // checked against the known papers when the port opens
    return true;
  }
  if (key != "format" || haveFormat) return false;
  for (const auto& [name, format] : kFormats) {
    if (value == name) {
      target.format = format;
      return haveFormat = true;
    }
  }
  return false;
}

// [QUEUE[/INSTANCE]][?KEY=VALUE[&KEY=VALUE]] with the keys format and media, in any order.
PrinterTarget ParseCups(std::string_view rest) {
  PrinterTarget target;
  target.kind = PrinterTarget::Kind::Invalid;
  target.expectedForm = "cups:[QUEUE[/INSTANCE]][?format=pcl|pdf|auto][&media=NAME]";
  const auto question = rest.find('?');
  const std::string_view destination = rest.substr(0, question);
  if (!destination.empty()) {
    const auto slash = destination.find('/');
    const std::string_view queue = destination.substr(0, slash);
    const std::string_view instance = slash == std::string_view::npos ? "" : destination.substr(slash + 1);
    if (!IsDestinationName(queue) || (slash != std::string_view::npos && !IsDestinationName(instance))) return target;
    target.queue = std::string(queue);
    target.instance = std::string(instance);
  }
  target.kind = PrinterTarget::Kind::Cups;
  bool haveFormat = false;
  for (auto query = question; query != std::string_view::npos;) {
    const auto next = rest.find('&', query + 1);
    if (!ParseCupsOption(rest.substr(query + 1, next - query - 1), haveFormat, target)) {
      target.kind = PrinterTarget::Kind::Invalid;
      return target;
    }
    query = next;
  }
  return target;
}

}  // namespace

PrinterTarget ParsePrinterTarget(const char* lpt1Value) {
  PrinterTarget target;
  if (lpt1Value == nullptr) return target;
  const std::string_view value = lpt1Value;
  if (value.substr(0, kSocketScheme.size()) == kSocketScheme) return ParseSocket(value.substr(kSocketScheme.size()));
  if (value.substr(0, kCupsScheme.size()) == kCupsScheme) return ParseCups(value.substr(kCupsScheme.size()));
  if (value.substr(0, kFileScheme.size()) == kFileScheme) {
    target.kind = PrinterTarget::Kind::File;
    target.path = std::string(value.substr(kFileScheme.size()));
    return target;
  }
  if (value.substr(0, kPdfScheme.size()) == kPdfScheme) return ParsePdf(value.substr(kPdfScheme.size()));
  target.kind = PrinterTarget::Kind::Device;
  target.path = std::string(value);
  return target;
}

}  // namespace envelope::platform
