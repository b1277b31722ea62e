// The terminal of this run: its descriptor, its modes (raw while the program runs, put back as
// found at the end), its size, and unbuffered writing.
#pragma once

#include <termios.h>

#include <memory>
#include <optional>
#include <string_view>

#include "platform/screen_picture.hpp"

namespace envelope::platform {

struct TerminalSize {
  int rows = 0;
  int columns = 0;
};

class Terminal {
 public:
  // Standard output when it is a terminal, else the controlling terminal (/dev/tty) when one
  // can be opened; nullptr when there is none.
  static std::unique_ptr<Terminal> Open();

  // Uses `fd`, a terminal; closes it at the end when `owned`.
  Terminal(int fd, bool owned);
  ~Terminal();  // puts the modes back and closes an owned descriptor
  Terminal(const Terminal&) = delete;
  Terminal& operator=(const Terminal&) = delete;

  int Fd() const { return fd_; }

  // Saves the modes found and switches to raw: no echo, not canonical, no signals from keys,
  // no flow control, no CR translation, no output processing; reads wait for one byte.
  bool EnterRawMode();
  // Puts the saved modes back (when raw mode was entered). Safe to call more than once.
  void RestoreModes();
  bool InRawMode() const { return raw_; }
  const termios& SavedModes() const { return saved_; }
  const termios& RawModes() const { return rawModes_; }

  // The window size; nothing when the terminal does not tell (or tells 0 x 0).
  std::optional<TerminalSize> Size() const;
  // A cell in pixels; nothing when the terminal does not tell its size in pixels.
  std::optional<CellPixels> CellSize() const;

  // Writes every byte, going on after interruptions. False when the terminal refuses (gone).
  bool WriteAll(std::string_view bytes) const;

 private:
  int fd_;
  bool owned_;
  bool raw_ = false;
  termios saved_{};
  termios rawModes_{};
};

// The raw form of `modes`.
termios RawModesFrom(const termios& modes);

}  // namespace envelope::platform
