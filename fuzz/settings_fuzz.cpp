// Fuzz target: any content of ENV.DAT either gives three settings or fails with Failure, and
// the reading holds no more memory than a small multiple of the content at any moment.
#include <sanitizer/allocator_interface.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string_view>

#include "job/settings/settings_file.hpp"
#include "services/failure.hpp"

namespace {

// Memory the reading holds: what it allocates, less what it frees again, while it runs.
bool counting = false;
std::size_t held = 0;
std::size_t peak = 0;

void Check(bool ok, const char* what) {
  if (!ok) {
    std::fprintf(stderr, "settings_fuzz: %s\n", what);
    std::abort();
  }
}

// The fuzz build has AddressSanitizer, which tells of every allocation and release.
void OnAllocation(const volatile void*, std::size_t size) {
  if (!counting) return;
  held += size;
  peak = std::max(peak, held);
}

void OnRelease(const volatile void* p) {
  if (counting) held -= std::min(held, __sanitizer_get_allocated_size(const_cast<const void*>(p)));
}

[[maybe_unused]] const int hooksInstalled = __sanitizer_install_malloc_and_free_hooks(OnAllocation, OnRelease);

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string_view bytes(reinterpret_cast<const char*>(data), size);
  held = 0;
  peak = 0;
  counting = true;
  try {
    const envelope::EnvelopeSettings settings = envelope::ParseSettings(bytes);
    counting = false;
    Check(settings.fontMode.size() <= size, "a font word longer than the file");
    Check(std::none_of(settings.fontMode.begin(), settings.fontMode.end(), [](char c) { return c >= 'a' && c <= 'z'; }),
          "a font word not upper-cased");
  } catch (const envelope::Failure&) {
  }
  counting = false;
  Check(peak <= 8 * size + 1024, "more memory held than 8 times the file");
  return 0;
}
