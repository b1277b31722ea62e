// The rendering a print queue gets when it is sent PDF: the pages a LaserJet would print from
// one envelope's job, as a PDF document.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace envelope::platform {

// `paper` is a media name ("letter", "com10", ...; empty: Letter), known to be valid. Nullopt
// when the document cannot be made.
std::optional<std::string> RenderJobAsPdf(std::string_view job, std::string_view paper);

}  // namespace envelope::platform
