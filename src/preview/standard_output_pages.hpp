// envelope-preview's OUT "-": on a terminal the pages are drawn there once the job is read (the
// caption of each names the page count); otherwise standard output gets the PDF, page by page.
#pragma once

#include <memory>

#include "preview/page_files.hpp"

namespace envelope::preview {

std::unique_ptr<PageFiles> MakeStandardOutputPages();

}  // namespace envelope::preview
