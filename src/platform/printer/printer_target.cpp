#include "platform/printer/printer_target.hpp"

#include <algorithm>
#include <string_view>
#include <utility>
#include <vector>

#include "pcl/page.hpp"
#include "platform/decimal_number.hpp"
#include "platform/printer/printer_query.hpp"

namespace envelope::platform {
namespace {

constexpr std::string_view kSocketScheme = "socket://";
constexpr std::string_view kFileScheme = "file:";
constexpr std::string_view kPdfScheme = "pdf:";
constexpr std::string_view kCupsScheme = "cups:";
constexpr std::string_view kIppScheme = "ipp://";
constexpr std::string_view kIppsScheme = "ipps://";
constexpr const char* kSocketForm = "not socket://HOST[:PORT] with a port from 1 to 65535";
constexpr const char* kCupsForm = "not cups:[QUEUE[/INSTANCE]][?format=pcl|pdf|auto][&media=NAME]";
constexpr const char* kIppForm = "not ipp://HOST[:PORT][/PATH][?media=NAME] with a port from 1 to 65535";

PrinterTarget Invalid(std::string problem) {
  PrinterTarget target;
  target.kind = PrinterTarget::Kind::Invalid;
  target.problem = std::move(problem);
  return target;
}

// 1..65535, digits only.
bool ParsePort(std::string_view text, std::uint16_t& port) {
  const std::optional<std::uint16_t> value = ParseDecimal<std::uint16_t>(text, 1, 65535);
  if (value) port = *value;
  return value.has_value();
}

// HOST, HOST:PORT, [V6ADDRESS] or [V6ADDRESS]:PORT.
PrinterTarget ParseSocket(std::string_view authority, const char* form = kSocketForm) {
  std::string_view host = authority;
  std::string_view rest;
  if (!authority.empty() && authority.front() == '[') {
    const auto close = authority.find(']');
    if (close == std::string_view::npos) return Invalid(form);
    host = authority.substr(1, close - 1);
    rest = authority.substr(close + 1);
    if (!rest.empty() && rest.front() != ':') return Invalid(form);
  } else if (const auto colon = authority.find(':'); colon != std::string_view::npos) {
    host = authority.substr(0, colon);
    rest = authority.substr(colon);
  }
  PrinterTarget target;
  if (host.empty()) return Invalid(form);
  if (!rest.empty() && !ParsePort(rest.substr(1), target.port)) return Invalid(form);
  target.kind = PrinterTarget::Kind::Socket;
  target.host = std::string(host);
  return target;
}

// One action per key a scheme's query knows; a false return is refused with `problem` set.
using KeyAction = bool (*)(const std::string& value, PrinterTarget& target, std::string& problem);

struct KnownKey {
  std::string_view key;
  KeyAction apply;
};

bool ApplyMedia(const std::string& value, PrinterTarget& target, std::string& problem) {
  if (!pcl::PaperFromName(value)) {
    problem = "unknown media " + value;
    return false;
  }
  target.media = value;
  return true;
}

constexpr std::pair<std::string_view, PrinterTarget::Format> kFormats[] = {
    {"auto", PrinterTarget::Format::Auto}, {"pcl", PrinterTarget::Format::Pcl}, {"pdf", PrinterTarget::Format::Pdf}};

bool ApplyFormat(const std::string& value, PrinterTarget& target, std::string& problem) {
  const auto* found = std::find_if(std::begin(kFormats), std::end(kFormats),
                                   [&value](const auto& entry) { return entry.first == value; });
  if (found == std::end(kFormats)) {
    problem = "unknown format " + value;
    return false;
  }
  target.format = found->second;
  return true;
}

constexpr KnownKey kPdfKeys[] = {{"media", ApplyMedia}};
constexpr KnownKey kCupsKeys[] = {{"format", ApplyFormat}, {"media", ApplyMedia}};
constexpr KnownKey kIppKeys[] = {{"media", ApplyMedia}};

// Everything after the first '?' as the query of a scheme that knows `keys`.
template <std::size_t N>
bool ApplyQuery(std::string_view query, const KnownKey (&keys)[N], PrinterTarget& target, std::string& problem) {
  std::vector<QueryItem> items;
  if (!ParsePrinterQuery(query, items, problem)) return false;
  for (const QueryItem& item : items) {
    const auto* known =
        std::find_if(std::begin(keys), std::end(keys), [&item](const KnownKey& k) { return k.key == item.key; });
    if (known == std::end(keys)) {
      problem = "unknown key " + item.key;
      return false;
    }
    if (!known->apply(item.value, target, problem)) return false;
  }
  return true;
}

// PATH[?QUERY]: the path ends at the first '?'.
PrinterTarget ParsePdf(std::string_view rest) {
  PrinterTarget target;
  target.kind = PrinterTarget::Kind::Pdf;
  const auto question = rest.find('?');
  target.path = std::string(rest.substr(0, question));
  if (target.path.empty()) return Invalid("empty path");
  std::string problem;
  if (question != std::string_view::npos && !ApplyQuery(rest.substr(question + 1), kPdfKeys, target, problem)) {
    return Invalid(problem);
  }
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

// [QUEUE[/INSTANCE]][?QUERY] with the keys format and media, in any order.
PrinterTarget ParseCups(std::string_view rest) {
  PrinterTarget target;
  const auto question = rest.find('?');
  const std::string_view destination = rest.substr(0, question);
  if (!destination.empty()) {
    const auto slash = destination.find('/');
    const std::string_view queue = destination.substr(0, slash);
    const std::string_view instance = slash == std::string_view::npos ? "" : destination.substr(slash + 1);
    if (!IsDestinationName(queue) || (slash != std::string_view::npos && !IsDestinationName(instance))) {
      return Invalid(kCupsForm);
    }
    target.queue = std::string(queue);
    target.instance = std::string(instance);
  }
  target.kind = PrinterTarget::Kind::Cups;
  std::string problem;
  if (question != std::string_view::npos && !ApplyQuery(rest.substr(question + 1), kCupsKeys, target, problem)) {
    return Invalid(problem);
  }
  return target;
}

// HOST[:PORT][/PATH][?QUERY] after ipp:// or ipps://; HOST may be a DNS-SD service name
// ("Desk%20Printer._ipp._tcp.local"), which is looked up when the printer is opened.
PrinterTarget ParseIpp(std::string_view scheme, std::string_view rest) {
  const auto question = rest.find('?');
  const std::string_view address = rest.substr(0, question);
  const auto slash = address.find('/');
  PrinterTarget target = ParseSocket(address.substr(0, slash), kIppForm);
  if (target.kind == PrinterTarget::Kind::Invalid) return target;
  if (address.substr(0, slash).find(':') == std::string_view::npos ||
      address.substr(0, slash).back() == ']') {
    target.port = kIppPort;
  }
  target.kind = PrinterTarget::Kind::Ipp;
  target.tls = scheme == kIppsScheme;
  target.resource = slash == std::string_view::npos ? "/ipp/print" : std::string(address.substr(slash));
  target.path = std::string(scheme) + std::string(address);
  std::string problem;
  if (question != std::string_view::npos && !ApplyQuery(rest.substr(question + 1), kIppKeys, target, problem)) {
    return Invalid(problem);
  }
  return target;
}

// SCHEME: as a URI starts (a letter, then letters, digits, '+', '-', '.'), for a scheme this
// program does not know; a device path has no such start ("/dev/lp0", "lp0", "./a:b").
bool StartsWithScheme(std::string_view value) {
  const auto colon = value.find(':');
  if (colon == std::string_view::npos || colon == 0) return false;
  const auto isAlpha = [](char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); };
  if (!isAlpha(value[0])) return false;
  return std::all_of(value.begin() + 1, value.begin() + static_cast<std::ptrdiff_t>(colon), [&](char c) {
    return isAlpha(c) || (c >= '0' && c <= '9') || c == '+' || c == '-' || c == '.';
  });
}

}  // namespace

PrinterTarget ParsePrinterTarget(const char* lpt1Value) {
  PrinterTarget target;
  if (lpt1Value == nullptr) return target;
  const std::string_view value = lpt1Value;
  if (value.substr(0, kSocketScheme.size()) == kSocketScheme) return ParseSocket(value.substr(kSocketScheme.size()));
  if (value.substr(0, kCupsScheme.size()) == kCupsScheme) return ParseCups(value.substr(kCupsScheme.size()));
  if (value.substr(0, kPdfScheme.size()) == kPdfScheme) return ParsePdf(value.substr(kPdfScheme.size()));
  for (const std::string_view scheme : {kIppScheme, kIppsScheme}) {
    if (value.substr(0, scheme.size()) == scheme) return ParseIpp(scheme, value.substr(scheme.size()));
  }
  if (value.substr(0, kFileScheme.size()) == kFileScheme) {
    target.kind = PrinterTarget::Kind::File;
    target.path = std::string(value.substr(kFileScheme.size()));
    if (target.path.empty()) return Invalid("empty path");
    return target;
  }
  if (value.empty()) return Invalid("empty path");
  if (StartsWithScheme(value)) return Invalid("unknown scheme " + std::string(value.substr(0, value.find(':') + 1)));
  target.kind = PrinterTarget::Kind::Device;
  target.path = std::string(value);
  return target;
}

}  // namespace envelope::platform
