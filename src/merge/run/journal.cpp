#include "merge/run/journal.hpp"

#include <fcntl.h>
#include <limits.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "merge/input/input_error.hpp"
#include "platform/path_folder.hpp"
#include "platform/write_all.hpp"

namespace envelope::merge {
namespace {

constexpr const char* kFolder = ".envelope-merge";
constexpr const char* kElsewhere = " (--journal FILE puts it elsewhere)";
constexpr const char* kTooLarge = "larger than 256 MiB (--restart begins it anew)";
constexpr off_t kLargestJournal = off_t{256} << 20;
constexpr std::size_t kReservedPerLine = 64;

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

std::vector<FileIdentity> InputIdentities(const std::vector<std::string>& names) {
  std::vector<FileIdentity> identities;
  for (const auto& name : names) {
    struct stat st {};
    const int got = name == "-" ? ::fstat(STDIN_FILENO, &st) : ::stat(name.c_str(), &st);
    if (got == 0) identities.push_back({st.st_dev, st.st_ino, name});
  }
  return identities;
}

std::vector<std::string> BookNames(const std::vector<std::string>& names) {
  std::vector<std::string> book;
  for (const auto& name : names) {
    char* real = name == "-" ? nullptr : ::realpath(name.c_str(), nullptr);
    book.push_back(real != nullptr ? real : name);
    std::free(real);
  }
  return book;
}

std::string Journal::DefaultPath(const std::string& folder, const std::vector<std::string>& book, Use use) {
  const std::string dir = (folder == "/" ? std::string() : folder) + "/" + kFolder;
  if (use == Use::Run && ::mkdir(dir.c_str(), 0700) != 0 && errno != EEXIST)
    throw InputError("journal folder " + dir + ": " + std::strerror(errno) + kElsewhere);
  ContentHash hash;
  for (const auto& name : book) {
    hash.Add(name);
    hash.Add(std::string_view("\0", 1));
  }
  return dir + "/" + hash.Hex();
}

Journal::Journal(std::string path, bool chosen, const std::vector<std::string>& book, const std::vector<FileIdentity>& inputs,
                 Use use, bool restart)
    : path_(std::move(path)) {
  CheckFolder(chosen);
  if (use == Use::Run) {
    OpenForRun(inputs, restart, book);
  } else {
    OpenToLook(inputs);
  }
}

void Journal::Fail(const std::string& what) const { throw InputError("journal " + path_ + ": " + what); }

void Journal::FailDamaged(const JournalReading& reading) const {
  Fail("line " + std::to_string(reading.line) + ": " + reading.problem + " (--restart begins it anew)");
}

// The folder must be one nobody else can swap the journal in: the default one its owner's
// alone; a chosen one the user's or the superuser's, written by nobody else or sticky.
void Journal::CheckFolder(bool chosen) const {
  const std::string folder = platform::FolderOf(path_);
  struct stat st {};
  if (::stat(folder.c_str(), &st) != 0) return;  // the open says what is wrong
  const uid_t me = ::geteuid();
  const bool othersWrite = (st.st_mode & (S_IWGRP | S_IWOTH)) != 0;
  const bool mine = st.st_uid == me || (chosen && st.st_uid == 0);
  const bool safe = mine && (!othersWrite || (chosen && (st.st_mode & S_ISVTX) != 0));
  if (safe) return;
  const std::string why = !mine ? "belongs to another user (" + std::to_string(st.st_uid) + ")" : "can be written by other users";
  throw InputError("journal folder " + folder + " " + why + ": not used" + kElsewhere);
}

void Journal::CheckOpened(const std::vector<FileIdentity>& inputs) const {
  struct stat st {};
  if (::fstat(fd_.Get(), &st) != 0) Fail(std::strerror(errno));
  for (const auto& input : inputs) {
    if (input.device == st.st_dev && input.inode == st.st_ino)
      Fail("is the input " + input.name + ", not a journal" + kElsewhere);
  }
  if (!S_ISREG(st.st_mode)) Fail(std::string("not a regular file") + kElsewhere);
  if (st.st_uid != ::geteuid()) Fail("belongs to another user (" + std::to_string(st.st_uid) + "): not used" + kElsewhere);
  if ((st.st_mode & (S_IWGRP | S_IWOTH)) != 0) Fail(std::string("can be written by other users: not used") + kElsewhere);
  if (st.st_size > kLargestJournal) Fail(kTooLarge);
}

std::string Journal::ReadAll() const {
  std::string text;
  char buffer[1 << 16];
  if (::lseek(fd_.Get(), 0, SEEK_SET) != 0) Fail(std::strerror(errno));
  for (;;) {
    const ssize_t got = ::read(fd_.Get(), buffer, sizeof buffer);
    if (got < 0 && errno == EINTR) continue;
    if (got < 0) Fail(std::strerror(errno));
    if (got == 0) return text;
    text.append(buffer, static_cast<std::size_t>(got));
    if (static_cast<off_t>(text.size()) > kLargestJournal) Fail(kTooLarge);
  }
}

void Journal::OpenForRun(const std::vector<FileIdentity>& inputs, bool restart, const std::vector<std::string>& book) {
  struct stat st {};
  if (::lstat(path_.c_str(), &st) == 0 && S_ISLNK(st.st_mode)) Fail(std::string("a symbolic link: not used") + kElsewhere);
  // Opened without O_TRUNC: what it is must be known before anything in it changes.
  fd_ = platform::UniqueFd(::open(path_.c_str(), O_RDWR | O_CREAT | O_APPEND | O_CLOEXEC | O_NOFOLLOW | O_NOCTTY, 0600));
  if (!fd_.IsOpen()) Fail(std::strerror(errno) + std::string(kElsewhere));
  CheckOpened(inputs);
  if (::flock(fd_.Get(), LOCK_EX | LOCK_NB) != 0) {
    if (errno == EWOULDBLOCK) Fail("another envelope-merge run is using it; let that run end, or give this one another --journal");
    Fail(std::strerror(errno));
  }
  const std::string text = ReadAll();
  JournalReading reading = ReadJournalText(text);
  if (!reading.state && !restart)
    FailDamaged(reading);
  if (!reading.state || text.empty()) {
    if (::ftruncate(fd_.Get(), 0) != 0) Fail(std::strerror(errno));
    Append(JournalHeading() + BookLine(book), Durability::Now);
    return;
  }
  state_ = std::move(*reading.state);
  tornLine_ = reading.tornLine;
  if (tornLine_ != 0) {
    // The cut line goes, so that the next line starts on a line of its own.
    const auto kept = static_cast<off_t>(text.rfind('\n') + 1);
    if (::ftruncate(fd_.Get(), kept) != 0) Fail(std::strerror(errno));
  }
}

void Journal::OpenToLook(const std::vector<FileIdentity>& inputs) {
  fd_ = platform::UniqueFd(::open(path_.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW | O_NOCTTY));
  if (!fd_.IsOpen()) {
    if (errno == ENOENT) return;  // nothing printed yet
    Fail(std::strerror(errno) + std::string(kElsewhere));
  }
  CheckOpened(inputs);
  JournalReading reading = ReadJournalText(ReadAll());
  if (!reading.state) FailDamaged(reading);
  state_ = std::move(*reading.state);
  tornLine_ = reading.tornLine;
}

void Journal::Reserve(std::size_t lines) {
  struct stat st {};
  if (::fstat(fd_.Get(), &st) != 0) Fail(std::strerror(errno));
  const auto room = static_cast<off_t>((lines + 4) * kReservedPerLine);
  if (::fallocate(fd_.Get(), FALLOC_FL_KEEP_SIZE, st.st_size, room) != 0 && errno != EOPNOTSUPP && errno != ENOSYS)
    Fail(std::strerror(errno) + std::string(kElsewhere));
}

void Journal::Append(const std::string& lines, Durability durability) {
  if (!platform::WriteAllToFd(fd_.Get(), lines.data(), lines.size())) Fail(std::strerror(errno) + std::string(kElsewhere));
  const bool due = durability == Durability::Now ||
                   (durability == Durability::Soon && std::chrono::steady_clock::now() - lastSync_ >= kSyncInterval);
  if (due) Sync();
  struct stat st {};
  if (::fstat(fd_.Get(), &st) == 0 && st.st_nlink == 0) Fail("deleted during the run; what it printed from here on is recorded nowhere");
}

void Journal::Sync() {
  if (::fdatasync(fd_.Get()) != 0) Fail(std::strerror(errno));
  lastSync_ = std::chrono::steady_clock::now();
}

}  // namespace envelope::merge
