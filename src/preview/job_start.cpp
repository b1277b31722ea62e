#include "preview/job_start.hpp"

namespace envelope::preview {

bool JobStart::Take(std::string_view bytes) {
  if (something_ || seen_ >= kJobStartLookedAt) return true;
  something_ = bytes.find_first_not_of('\0') != std::string_view::npos;
  seen_ += bytes.size();
  return something_ || seen_ < kJobStartLookedAt;
}

}  // namespace envelope::preview
