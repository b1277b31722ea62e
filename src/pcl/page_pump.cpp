#include "pcl/page_pump.hpp"

#include <utility>

namespace envelope::pcl {

PagePump::PagePump(Paper media, const GlyphMetrics* metrics, Sink sink)
    : interpreter_(media, metrics), sink_(std::move(sink)) {
  interpreter_.HandPagesTo([this](Page&& page) { HandOn(std::move(page)); });
}

void PagePump::HandOn(Page&& page) {
  if (stopped_) return;
  if (envelope_ > 0) {
    warnings_.Add(page, envelope_);
  } else {
    warnings_.Add(page);
  }
  ++pages_;
  if (!sink_(page)) stopped_ = true;
}

bool PagePump::Feed(std::string_view bytes) {
  for (const char b : bytes) {
    if (stopped_) return false;
    interpreter_.Feed(static_cast<std::uint8_t>(b));
  }
  return !stopped_;
}

bool PagePump::Feed(std::uint8_t byte) {
  if (!stopped_) interpreter_.Feed(byte);
  return !stopped_;
}

bool PagePump::Finish() {
  if (!stopped_) interpreter_.Finish();
  return !stopped_;
}

}  // namespace envelope::pcl
