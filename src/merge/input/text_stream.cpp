#include "merge/input/text_stream.hpp"

#include <utility>

namespace envelope::merge {
namespace {
constexpr std::size_t kChunk = 1 << 16;
}

TextStream::TextStream(Refill refill) : refill_(std::move(refill)), buffer_(kChunk) {}

TextStream::TextStream(std::string_view text) : view_(text), ended_(true) {}

bool TextStream::Fill() {
  if (position_ < view_.size()) return true;
  if (ended_) return false;
  const std::size_t got = refill_(buffer_.data(), buffer_.size());
  if (got == 0) {
    ended_ = true;
    return false;
  }
  view_ = std::string_view(buffer_.data(), got);
  position_ = 0;
  return true;
}

int TextStream::Peek() {
  if (!Fill()) return kEnd;
  return static_cast<unsigned char>(view_[position_]);
}

int TextStream::Get() {
  if (!Fill()) return kEnd;
  const int c = static_cast<unsigned char>(view_[position_++]);
  if (c == '\n') ++line_;
  return c;
}

}  // namespace envelope::merge
