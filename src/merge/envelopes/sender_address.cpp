#include "merge/envelopes/sender_address.hpp"

#include <cstdio>

#include "merge/envelopes/envelope_builder.hpp"
#include "merge/input/input_decoder.hpp"
#include "merge/input/input_error.hpp"
#include "merge/input/input_file.hpp"
#include "merge/input/paragraph_reader.hpp"
#include "merge/input/text_stream.hpp"

namespace envelope::merge {

std::vector<SetLine> ReadSenderAddress(const std::string& file, const std::string& encoding,
                                       codepage::LineEncoder& encoder) {
  InputFile input(file, kDefaultCopyLimit, encoding);
  InputDecoder decoder(input, encoding);
  TextStream text([&decoder](char* buffer, std::size_t size) { return decoder.Read(buffer, size); });
  ParagraphReader reader(text);
  AddressRecord record;
  const auto fail = [&file](std::size_t line, const std::string& what) {
    throw InputError(file + ":" + std::to_string(line) + ": the sender's address: " + what);
  };
  if (!reader.Next(record)) throw InputError(file + ": the sender's address: the file holds no line");
  if (!record.problem.empty()) fail(record.line, record.problem);
  const std::size_t first = record.line;
  if (record.values.size() > static_cast<std::size_t>(kAddressLineCount))
    fail(first, std::to_string(record.values.size()) + " lines, at most " + std::to_string(kAddressLineCount));
  std::vector<SetLine> lines;
  for (std::size_t k = 0; k < record.values.size(); ++k) {
    std::string problem;
    auto encoded = encoder.Encode(record.values[k], problem);
    if (encoded) {
      for (const char c : encoded->bytes) {
        if (static_cast<unsigned char>(c) >= 0x20) continue;
        char code[8];
        std::snprintf(code, sizeof code, "0x%02X", static_cast<unsigned char>(c));
        problem = std::string("a control character (") + code + ")";
      }
      if (problem.empty() && encoded->bytes.size() > kLongestLine)
        problem = std::to_string(encoded->bytes.size()) + " characters, at most " + std::to_string(kLongestLine);
    }
    if (!problem.empty()) fail(first + k, problem);
    lines.push_back({std::move(encoded->bytes), encoded->set});
  }
  AddressRecord more;
  if (reader.Next(more)) fail(more.line, "a second paragraph (the file holds one address)");
  return lines;
}

}  // namespace envelope::merge
