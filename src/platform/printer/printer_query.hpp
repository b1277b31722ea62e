// The query of the pdf: and cups: printers, the part of LPT1 after the '?'.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace envelope::platform {

// The query of pdf: and cups:, after the '?': KEY=VALUE items joined by '&', each key and value
// percent-decoded (%3F is '?'). An empty query, an empty item, an item without '=', an empty
// key, a bad escape or a key given twice is refused, with the reason in `problem`.
struct QueryItem {
  std::string key;
  std::string value;
};
bool ParsePrinterQuery(std::string_view query, std::vector<QueryItem>& items, std::string& problem);

}  // namespace envelope::platform
