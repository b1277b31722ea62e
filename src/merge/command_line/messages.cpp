#include "merge/command_line/messages.hpp"

namespace envelope::merge {

std::string RecordPlace(const std::string& file, std::size_t line, std::size_t record, const std::string& name) {
  return Printable(file) + ":" + std::to_string(line) + ": record " + std::to_string(record) +
         (name.empty() ? std::string() : " (" + Printable(name) + ")");
}

}  // namespace envelope::merge
