// Fuzz target: any content of ENV.DAT either gives three settings or fails with Failure.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "app/settings_file.hpp"
#include "services/failure.hpp"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  try {
    envelope::ParseSettings(std::string_view(reinterpret_cast<const char*>(data), size));
  } catch (const envelope::Failure&) {
  }
  return 0;
}
