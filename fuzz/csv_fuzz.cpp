// Fuzz target: any bytes read as a CSV file give records whose values line up with the
// header, whose lines lie inside the text, and each of which makes an envelope or names why
// not, with the address rules the first byte chooses; the format and the check of the first
// bytes decide on them too; nothing crashes, and no field grows past the longest one kept.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>

#include "merge/input/csv_reader.hpp"
#include "merge/envelopes/envelope_builder.hpp"
#include "merge/input/input_records.hpp"
#include "merge/input/input_start.hpp"

namespace {

void Check(bool ok, const char* what) {
  if (!ok) {
    std::fprintf(stderr, "csv_fuzz: %s\n", what);
    std::abort();
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace envelope::merge;
  const std::string_view bytes(reinterpret_cast<const char*>(data), size);
  (void)DetectFormat("in.txt", bytes);
  (void)StartProblem(bytes, true, {});
  const std::string wide = Utf16ByItsZeroBytes(bytes);
  // UTF-16 is guessed only where no two zero bytes meet in the part looked at.
  Check(wide.empty() || bytes.substr(0, 8192).find(std::string_view("\0\0", 2)) == std::string_view::npos,
        "UTF-16 guessed from a text with a zero code unit");
  AddressRules rules;
  const unsigned first = size > 0 ? data[0] : 0;
  rules.joinExtended = (first & 1) != 0;
  rules.joinStreets = (first & 2) != 0;
  if ((first & 4) != 0) rules.homeCountry = "DE";
  const AddressChoice choice = (first & 8) != 0 ? AddressChoice::Work : (first & 16) != 0 ? AddressChoice::Home : AddressChoice::Preferred;
  TextStream text(bytes);
  CsvReader csv(text);
  EnvelopeBuilder builder({}, choice, true, rules);
  (void)builder.UseFields(csv.Header(), RecordKind::Columns);
  AddressRecord record;
  std::size_t lastLine = 0;
  while (csv.Next(record)) {
    Check(record.values.size() == csv.Header().size(), "values not one per column");
    Check(record.line > lastLine && record.line <= size + 1, "a record's line out of order or past the text");
    lastLine = record.line;
    for (const auto& value : record.values) Check(value.size() <= kLongestField, "a field past the longest kept");
    const Envelope e = builder.Build(record);
    if (e.state == Envelope::State::Ready) {
      for (const auto& line : e.lines) Check(line.size() <= kLongestLine, "an envelope line over 255 characters");
    }
  }
  return 0;
}
