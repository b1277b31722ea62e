#include "job/settings/settings_reader.hpp"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <string>

#include <unistd.h>

#include "services/failure.hpp"

namespace envelope {

namespace {
constexpr unsigned char kCtrlZ = 0x1A;
}  // namespace

SettingsReader::SettingsReader(int fd) : fromFile_(true), fd_(fd) {}

SettingsReader::SettingsReader(std::string_view bytes) : memory_(bytes) {}

int SettingsReader::Next() {
  if (pushedBack_) {
    pushedBack_ = false;
    return last_;
  }
  last_ = kEndOfData;
  if (ended_) return kEndOfData;
  if (position_ == blockLength_ && !FillBlock()) {
    ended_ = true;
    return kEndOfData;
  }
  const unsigned char c = block_[position_++];
  if (c == kCtrlZ) {
    ended_ = true;
    return kEndOfData;
  }
  last_ = c;
  return last_;
}

void SettingsReader::PushBack() {
  if (last_ != kEndOfData) pushedBack_ = true;
}

std::string_view SettingsReader::TakeRun(const RunStops& stops) {
  if (pushedBack_ || ended_) return {};
  last_ = kEndOfData;
  if (position_ == blockLength_ && !FillBlock()) return {};  // Next() finds the end
  const std::size_t start = position_;
  while (position_ < blockLength_ && !stops[block_[position_]] && block_[position_] != kCtrlZ) ++position_;
  return {reinterpret_cast<const char*>(block_.data()) + start, position_ - start};
}

bool SettingsReader::FillBlock() {
  blockLength_ = fromFile_ ? ReadFromFile() : ReadFromMemory();
  position_ = 0;
  return blockLength_ > 0;
}

std::size_t SettingsReader::ReadFromFile() {
  for (;;) {
    const ssize_t n = ::read(fd_, block_.data(), block_.size());
    if (n >= 0) return static_cast<std::size_t>(n);
    if (const int error = errno; error != EINTR) {
      throw Failure(FailureKind::SettingsFile, std::string("read error: ") + std::strerror(error));
    }
  }
}

std::size_t SettingsReader::ReadFromMemory() {
  const std::size_t n = std::min(memory_.size(), block_.size());
  if (n > 0) std::memcpy(block_.data(), memory_.data(), n);
  memory_.remove_prefix(n);
  return n;
}

}  // namespace envelope
