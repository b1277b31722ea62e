// Fuzz target for the LPT1 value: any bytes as the value, and any bytes as the query of pdf:,
// cups: and ipp:. A value names a printer or is refused with a reason; a pdf: path or an ipp:
// URI never holds the query, and an ipp: printer has a host, a port and a path; a query that parses reads back the same when its items are written out again.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

#include "pcl/page.hpp"
#include "platform/printer/printer_query.hpp"
#include "platform/printer/printer_target.hpp"

namespace {

using envelope::platform::PrinterTarget;
using envelope::platform::QueryItem;

void Check(bool ok, const char* what) {
  if (!ok) {
    std::fprintf(stderr, "printer_target_fuzz: %s\n", what);
    std::abort();
  }
}

std::string Encoded(const std::string& text) {
  static const char kHex[] = "0123456789ABCDEF";
  std::string out;
  for (const char c : text) {
    const auto b = static_cast<unsigned char>(c);
    if (b == '%' || b == '&' || b == '=' || b < 0x20 || b >= 0x7F) {
      out += '%';
      out += kHex[b >> 4];
      out += kHex[b & 15];
    } else {
      out += c;
    }
  }
  return out;
}

void CheckValue(const std::string& value) {
  const PrinterTarget target = envelope::platform::ParsePrinterTarget(value.c_str());
  if (target.kind == PrinterTarget::Kind::Invalid) {
    Check(!target.problem.empty(), "refused without a reason");
    return;
  }
  Check(target.problem.empty(), "a reason for a usable value");
  if (target.kind == PrinterTarget::Kind::Pdf) {
    Check(!target.path.empty(), "an empty pdf: path");
    Check(target.path.find('?') == std::string::npos, "the query left in the pdf: path");
  }
  if (target.kind == PrinterTarget::Kind::Ipp) {
    Check(!target.host.empty() && target.port != 0, "an ipp: printer without a host or port");
    Check(target.path.rfind(target.tls ? "ipps://" : "ipp://", 0) == 0, "an ipp: URI of another scheme");
    Check(target.path.find('?') == std::string::npos, "the query left in the ipp: URI");
    Check(!target.resource.empty() && target.resource.front() == '/', "an ipp: path not from the root");
  }
  if (target.media) Check(envelope::pcl::PaperFromName(*target.media).has_value(), "an unknown media accepted");
}

void CheckQuery(std::string_view query) {
  std::vector<QueryItem> items;
  std::string problem;
  if (!envelope::platform::ParsePrinterQuery(query, items, problem)) {
    Check(!problem.empty(), "a query refused without a reason");
    return;
  }
  Check(!items.empty(), "no item in a query that parsed");
  std::string again;
  for (const QueryItem& item : items) {
    Check(!item.key.empty(), "an empty key");
    again += (again.empty() ? "" : "&") + Encoded(item.key) + "=" + Encoded(item.value);
  }
  std::vector<QueryItem> reread;
  Check(envelope::platform::ParsePrinterQuery(again, reread, problem), "the written-out query does not parse");
  Check(reread.size() == items.size(), "the written-out query has other items");
  for (std::size_t i = 0; i < items.size(); ++i) {
    Check(reread[i].key == items[i].key && reread[i].value == items[i].value, "an item reads back otherwise");
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string bytes(reinterpret_cast<const char*>(data), size);
  CheckValue(bytes.substr(0, bytes.find('\0')));  // an environment value ends at a NUL
  CheckQuery(bytes);
  return 0;
}
