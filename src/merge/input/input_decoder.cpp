#include "merge/input/input_decoder.hpp"

#include <strings.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

#include "merge/input/input_error.hpp"
#include "merge/input/input_start.hpp"

namespace envelope::merge {
namespace {

constexpr std::size_t kRawChunk = 1 << 16;

struct ByteOrderMark {
  const char* bytes;
  std::size_t length;
  const char* encoding;  // empty: UTF-8, passed on
  std::size_t skip;      // bytes not handed to the converter
};

// UTF-16 keeps its mark: iconv's "UTF-16" reads the byte order from it.
constexpr ByteOrderMark kMarks[] = {
    {"\xEF\xBB\xBF", 3, "", 3},
    {"\xFF\xFE", 2, "UTF-16", 0},
    {"\xFE\xFF", 2, "UTF-16", 0},
};

}  // namespace

InputDecoder::InputDecoder(InputFile& file, const std::string& encoding)
    : file_(file), encoding_(encoding), raw_(kRawChunk) {
  file_.Rewind();
  FillRaw();
  const std::string_view start(raw_.data(), rawEnd_);
  for (const auto& mark : kMarks) {
    if (start.substr(0, mark.length) != std::string_view(mark.bytes, mark.length)) continue;
    if (encoding_.empty()) encoding_ = mark.encoding;
    const bool namedUtf8 = ::strcasecmp(encoding_.c_str(), "UTF-8") == 0 || ::strcasecmp(encoding_.c_str(), "UTF8") == 0;
    if (encoding_.empty() || encoding_ == mark.encoding || (mark.skip > 0 && namedUtf8)) rawStart_ = mark.skip;
    break;
  }
  if (encoding_.empty()) encoding_ = Utf16ByItsZeroBytes(start);
  if (encoding_.empty()) return;
  converter_ = ::iconv_open("UTF-8", encoding_.c_str());
  if (converter_ == reinterpret_cast<iconv_t>(-1)) throw InputError("unknown encoding " + encoding_);
}

InputDecoder::~InputDecoder() {
  if (converter_ != reinterpret_cast<iconv_t>(-1)) ::iconv_close(converter_);
}

std::size_t InputDecoder::FillRaw() {
  if (rawStart_ > 0) {
    std::copy(raw_.begin() + static_cast<long>(rawStart_), raw_.begin() + static_cast<long>(rawEnd_), raw_.begin());
    rawEnd_ -= rawStart_;
    rawStart_ = 0;
  }
  const std::size_t got = rawEnded_ ? 0 : file_.Read(raw_.data() + rawEnd_, raw_.size() - rawEnd_);
  if (got == 0) rawEnded_ = true;
  rawEnd_ += got;
  return got;
}

void InputDecoder::FailAt(const char* what) const {
  throw InputError(file_.Name() + ":" + std::to_string(lines_) + ": " + what + " " + encoding_ +
                   " text (--encoding NAME names the encoding it is in)");
}

std::size_t InputDecoder::Read(char* buffer, std::size_t size) {
  std::size_t produced = 0;
  for (;;) {
    if (rawStart_ == rawEnd_ && !rawEnded_) FillRaw();
    if (rawStart_ == rawEnd_) break;
    if (converter_ == reinterpret_cast<iconv_t>(-1)) {
      produced = std::min(size, rawEnd_ - rawStart_);
      std::memcpy(buffer, raw_.data() + rawStart_, produced);
      rawStart_ += produced;
      break;
    }
    char* in = raw_.data() + rawStart_;
    std::size_t inLeft = rawEnd_ - rawStart_;
    char* out = buffer;
    std::size_t outLeft = size;
    const std::size_t result = ::iconv(converter_, &in, &inLeft, &out, &outLeft);
    const int error = errno;
    rawStart_ = static_cast<std::size_t>(in - raw_.data());
    produced = size - outLeft;
    if (result != static_cast<std::size_t>(-1) || produced > 0) break;
    if (error == EILSEQ) FailAt("not");
    if (error == EINVAL) {  // a character cut by the chunk's end
      if (rawEnded_ || FillRaw() == 0) FailAt("an unfinished character at the end of the");
      continue;
    }
    if (error == E2BIG) break;  // not even one character fits: the caller's buffer is tiny
    FailAt("cannot read the");
  }
  lines_ += static_cast<std::size_t>(std::count(buffer, buffer + produced, '\n'));
  return produced;
}

}  // namespace envelope::merge
