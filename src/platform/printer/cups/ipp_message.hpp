// An IPP request or response of libcups, owned by one handle that deletes it.
#pragma once

#include <cups/cups.h>

#include <memory>

namespace envelope::platform {

struct IppDelete {
  void operator()(ipp_t* ipp) const { ippDelete(ipp); }
};
using IppMessage = std::unique_ptr<ipp_t, IppDelete>;

}  // namespace envelope::platform
