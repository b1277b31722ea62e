// Sequential reader over ENV.DAT: one character at a time, read in blocks of 512 bytes.
// The data ends at the physical end of the file or at the first byte 1Ah (Ctrl-Z); once the
// 1Ah has been met, every later read reports the end as well. The one character last read
// can be pushed back so that the next field begins with it.
#pragma once

#include <array>
#include <cstddef>
#include <string_view>

namespace envelope {

class SettingsReader {
 public:
  static constexpr std::size_t kBlockSize = 512;
  static constexpr int kEndOfData = -1;

  // Reads the open file `fd` (not owned, not closed). A failing read throws Failure.
  explicit SettingsReader(int fd);
  // Reads bytes held in memory, block by block, exactly as a file of that content.
  explicit SettingsReader(std::string_view bytes);

  SettingsReader(const SettingsReader&) = delete;
  SettingsReader& operator=(const SettingsReader&) = delete;

  // The next character (0..255), or kEndOfData.
  int Next();
  // Makes the next call of Next() deliver the character it returned last. Only that one
  // character can be pushed back; after end of data there is nothing to push back.
  void PushBack();

  // Which bytes end a run (Ctrl-Z always does).
  using RunStops = std::array<bool, 256>;
  // Takes the bytes from here up to the next byte in `stops`, within the current block: the
  // fast way through the body of a long field. Empty when the next character is such a byte,
  // after a PushBack and at the end of the data (Next() then tells which). The view lasts until
  // the next call; nothing can be pushed back after it.
  std::string_view TakeRun(const RunStops& stops);

 private:
  bool FillBlock();
  std::size_t ReadFromFile();
  std::size_t ReadFromMemory();

  bool fromFile_ = false;
  int fd_ = -1;
  std::string_view memory_;
  std::array<unsigned char, kBlockSize> block_{};
  std::size_t blockLength_ = 0;
  std::size_t position_ = 0;
  bool ended_ = false;
  int last_ = kEndOfData;
  bool pushedBack_ = false;
};

}  // namespace envelope
