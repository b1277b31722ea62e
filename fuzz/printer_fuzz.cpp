// Fuzz target for the printer side: NumericPrintForm of any single, and any bytes through the
// line printer channel. The first 4 bytes are the number (native byte order); the rest is a
// sequence of items, each a length byte (whose low two bits also choose the operation) and
// that many bytes.
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <string_view>
#include <vector>

#include "platform/printer/printer_port.hpp"
#include "services/line_printer.hpp"
#include "services/numeric_print_form.hpp"

namespace {

using envelope::LinePrinter;
using envelope::platform::PortStatus;

void Check(bool ok, const char* what) {
  if (!ok) {
    std::fprintf(stderr, "printer_fuzz: %s\n", what);
    std::abort();
  }
}

// The form reads back as a number within half a unit of its 7th significant digit of v (plus
// the little that rounding to 16 digits first can add).
void CheckNumericPrintForm(float v) {
  const std::string form = envelope::NumericPrintForm(v);
  Check(form.size() >= 3 && form.size() <= 14, "form length outside 3..14");
  Check(form.front() == (v < 0 ? '-' : ' '), "sign position");
  Check(form.back() == ' ', "trailing blank");
  std::string number = form.substr(1, form.size() - 2);
  if (form.front() == '-') number.insert(0, 1, '-');
  char* end = nullptr;
  const float asSingle = std::strtof(number.c_str(), &end);
  Check(end == number.c_str() + number.size(), "strtof does not take the whole form");
  if (!std::isfinite(v)) {
    Check(std::isnan(v) ? std::isnan(asSingle) : asSingle == v, "non-finite form");
    return;
  }
  const long double parsed = std::strtold(number.c_str(), nullptr);
  const long double magnitude = std::fabs(parsed);
  const long double exact = std::fabs(static_cast<long double>(v));
  if (magnitude == 0) {
    Check(exact == 0, "zero form for a non-zero value");
    return;
  }
  int x = static_cast<int>(std::floor(std::log10(magnitude)));
  if (std::pow(10.0L, x + 1) <= magnitude) ++x;
  if (std::pow(10.0L, x) > magnitude) --x;
  const long double unit = std::pow(10.0L, x - 6);
  Check(std::fabs(magnitude - exact) <= unit * (0.5L + 1e-8L), "form is not the value to 7 digits");
}

// Records, for every byte the channel writes, the column the channel holds at that moment.
class ColumnPort : public envelope::platform::PrinterPort {
 public:
  PortStatus Open() override { return PortStatus::Ok; }
  PortStatus WriteByte(std::uint8_t byte) override {
    bytes.push_back(byte);
    columns.push_back(printer == nullptr ? 0 : printer->Column());
    return PortStatus::Ok;
  }
  void Close() override {}
  const LinePrinter* printer = nullptr;
  std::vector<std::uint8_t> bytes;
  std::vector<int> columns;
};

void CheckChannel(const std::uint8_t* data, std::size_t size) {
  ColumnPort port;
  LinePrinter printer(port);
  port.printer = &printer;
  std::size_t at = 0;
  while (at < size) {
    const std::uint8_t header = data[at++];
    const std::size_t length = std::min<std::size_t>(header, size - at);
    const std::string_view item(reinterpret_cast<const char*>(data + at), length);
    at += length;
    switch (header & 3) {
      case 0: printer.PrinterWrite(item); break;
      case 1: printer.PrinterWriteLine(item); break;
      case 2: {
        float v = 0;
        std::memcpy(&v, item.data(), std::min<std::size_t>(length, sizeof v));
        printer.PrinterWriteNumber(v);
        break;
      }
      default: printer.PrinterWrite(item.substr(0, 1)); break;
    }
    Check(printer.Column() <= 79, "column above 79 after an operation");
  }
  for (std::size_t i = 0; i < port.bytes.size(); ++i) {
    Check(port.columns[i] <= 80, "column above 80 while writing");
    const bool cr = port.bytes[i] == '\r';
    if (cr) Check(i + 1 < port.bytes.size() && port.bytes[i + 1] == '\n', "CR without LF");
    if (port.columns[i] == 80) {
      Check(port.bytes[i] >= 32, "column 80 after a control byte");
      Check(i + 1 < port.bytes.size() && port.bytes[i + 1] == '\r', "no line end after the 80th printable byte");
    }
  }
  printer.PrinterClose();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size < 4) return 0;
  float v = 0;
  std::memcpy(&v, data, sizeof v);
  CheckNumericPrintForm(v);
  CheckChannel(data + 4, size - 4);
  return 0;
}
