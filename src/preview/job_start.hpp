// Whether the start of a job holds anything a printer would act on. A job whose first
// mebibyte is only zero bytes (what /dev/zero gives) has no page in it however long it runs,
// so it is refused there instead of being read for ever.
#pragma once

#include <cstddef>
#include <string_view>

namespace envelope::preview {

inline constexpr std::size_t kJobStartLookedAt = 1 << 20;

class JobStart {
 public:
  // Takes in the next bytes of the job; false once kJobStartLookedAt bytes have come and
  // every one of them was a zero byte.
  bool Take(std::string_view bytes);

 private:
  std::size_t seen_ = 0;
  bool something_ = false;
};

}  // namespace envelope::preview
