#include "platform/printer/cups_pdf.hpp"

namespace envelope::platform {

std::optional<std::string> RenderJobAsPdf(std::string_view, std::string_view) {
  return std::nullopt;  // the renderer is not part of this build yet
}

}  // namespace envelope::platform
