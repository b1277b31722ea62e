// Shared pieces of the PCL interpreter tests: the program's real job bytes, glyph metrics with
// round figures, and a compact view of placed runs that prints readably when a check fails.
#pragma once

#include <cstdint>
#include <ostream>
#include <string>
#include <vector>

#include "job/print_job.hpp"
#include "fake_printer_port.hpp"
#include "pcl/interpreter.hpp"

namespace envelope::test {

inline std::string JobBytes(const char* fontMode, float blankLines, float leftMargin, const AddressLines& lines) {
  FakePrinterPort port;
  LinePrinter printer(port);
  PrintEnvelope(printer, {fontMode, blankLines, leftMargin}, lines);
  return port.bytes;
}

inline const AddressLines kAddress = {"Order Desk", "Box 42", "7 Main Street", "Rivertown", "North Region"};

// Every proportional glyph 20 dots wide, so that expected positions are easy to read.
class TwentyDotMetrics : public pcl::GlyphMetrics {
 public:
  int AdvanceDots(const pcl::Font&, std::uint8_t) const override { return 20; }
};

// A run reduced to what placement checks look at.
struct Placed {
  int x = 0;
  int y = 0;
  std::string text;
  bool operator==(const Placed&) const = default;
};

inline std::ostream& operator<<(std::ostream& out, const Placed& p) {
  out << "{" << p.x << ", " << p.y << ", \"";
  for (const char c : p.text) {
    const auto b = static_cast<unsigned char>(c);
    if (b >= 0x20 && b < 0x7F) {
      out << c;
    } else {
      static const char* const kHex = "0123456789ABCDEF";
      out << "\\x" << kHex[b >> 4] << kHex[b & 15];
    }
  }
  return out << "\"}";
}

inline std::vector<Placed> PlacedRuns(const pcl::Page& page) {
  std::vector<Placed> placed;
  for (const pcl::Run& run : page.runs) placed.push_back({run.x, run.y, run.text});
  return placed;
}

inline std::vector<std::vector<Placed>> PlacedPages(const std::vector<pcl::Page>& pages) {
  std::vector<std::vector<Placed>> placed;
  for (const pcl::Page& page : pages) placed.push_back(PlacedRuns(page));
  return placed;
}

}  // namespace envelope::test
