// The standard (PWG) media names of the papers a media option may name, as IPP jobs carry them.
#pragma once

#include "pcl/page.hpp"

namespace envelope::platform {

// "na_number-10_4.125x9.5in" for Com10.
const char* PwgMediaName(pcl::Paper paper);

}  // namespace envelope::platform
