#include "merge/run/journal.hpp"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <charconv>
#include <cstdio>
#include <cstring>

#include "merge/input/input_error.hpp"
#include "platform/write_all.hpp"

namespace envelope::merge {
namespace {

constexpr const char* kFolder = ".envelope-merge";
constexpr const char* kHeading = "envelope-merge journal ";

[[noreturn]] void Fail(const std::string& path, const std::string& what) { throw InputError("journal " + path + ": " + what); }

std::string ReadAll(int fd, const std::string& path) {
  std::string text;
  char buffer[1 << 14];
  for (;;) {
    const ssize_t got = ::read(fd, buffer, sizeof buffer);
    if (got < 0 && errno == EINTR) continue;
    if (got < 0) Fail(path, std::strerror(errno));
    if (got == 0) return text;
    text.append(buffer, static_cast<std::size_t>(got));
  }
}

}  // namespace

void ContentHash::Add(std::string_view bytes) {
  for (const char c : bytes) {
    value_ ^= static_cast<unsigned char>(c);
    value_ *= 0x100000001b3ULL;
  }
}

void ContentHash::Add(std::size_t number) {
  const std::string text = std::to_string(number) + ";";
  Add(text);
}

std::string ContentHash::Hex() const {
  char buffer[17];
  std::snprintf(buffer, sizeof buffer, "%016llx", static_cast<unsigned long long>(value_));
  return buffer;
}

std::string Journal::DefaultPath(const std::string& folder, const std::string& hash) {
  const std::string dir = (folder == "/" ? std::string() : folder) + "/" + kFolder;
  if (::mkdir(dir.c_str(), 0700) != 0 && errno != EEXIST) Fail(dir, std::strerror(errno) + std::string(" (--journal FILE puts it elsewhere)"));
  return dir + "/" + hash;
}

Journal::Journal(const std::string& path, const std::string& hash, bool restart) : path_(path) {
  const int flags = O_RDWR | O_CREAT | O_APPEND | O_CLOEXEC | O_NOFOLLOW | (restart ? O_TRUNC : 0);
  fd_ = platform::UniqueFd(::open(path.c_str(), flags, 0600));
  if (!fd_.IsOpen()) Fail(path, std::strerror(errno));
  const std::string text = ReadAll(fd_.Get(), path);
  const std::string heading = kHeading + hash + "\n";
  if (text.empty()) {
    Write(heading);
    return;
  }
  if (text.compare(0, heading.size(), heading) != 0)
    Fail(path, "kept for other addresses or settings (--restart forgets it)");
  // One record number per line, "-" before it for one taken back; a line cut short by a
  // crash is no record.
  std::size_t at = heading.size();
  while (at < text.size()) {
    const auto end = text.find('\n', at);
    if (end == std::string::npos) break;
    const bool forget = text[at] == '-';
    std::size_t record = 0;
    const auto [stop, error] = std::from_chars(text.data() + at + (forget ? 1 : 0), text.data() + end, record);
    if (error == std::errc() && stop == text.data() + end) Mark(record, !forget);
    at = end + 1;
  }
  // A torn last line is finished so that the next record starts on a line of its own.
  if (text.back() != '\n') Write("\n");
}

void Journal::Write(const std::string& text) {
  if (!platform::WriteAllToFd(fd_.Get(), text.data(), text.size())) Fail(path_, std::strerror(errno));
  if (::fsync(fd_.Get()) != 0) Fail(path_, std::strerror(errno));
}

void Journal::Mark(std::size_t record, bool done) {
  if (record >= done_.size()) {
    if (!done) return;
    done_.resize(record + 1);
  }
  if (done_[record] != done) count_ = done ? count_ + 1 : count_ - 1;
  done_[record] = done;
}

void Journal::Record(std::size_t record) {
  Write(std::to_string(record) + "\n");
  Mark(record, true);
}

void Journal::Forget(std::size_t record) {
  Write("-" + std::to_string(record) + "\n");
  Mark(record, false);
}

}  // namespace envelope::merge
