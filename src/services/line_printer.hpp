// The line printer channel: the program's only path to the printer. It opens the port on the
// first byte of the run, keeps the column of the current printer line, breaks lines after the
// 80th printable byte, starts a new line before an item that does not fit, and sends every byte
// by itself, unchanged and unbuffered. A port failure ends the operation with an
// envelope::Failure whose kind names the condition and whose detail adds the printer and the
// system's reason ("printer /dev/usb/lp0: Out of paper: No space left on device"); nothing is
// retried.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "platform/printer/descriptor_port.hpp"
#include "platform/printer/printer_port.hpp"
#include "platform/printer/printer_wait_watch.hpp"

namespace envelope {

class LinePrinter {
 public:
  static constexpr std::uint8_t kWidth = 80;

  explicit LinePrinter(platform::PrinterPort& port);
  // A port that can never work (an LPT1 value naming no printer this program can use):
  // `CheckSetting` fails at once, with the port's description and reason.
  LinePrinter(platform::PrinterPort& port, bool usable);
  ~LinePrinter();  // closes the port if it is open, sending nothing
  LinePrinter(const LinePrinter&) = delete;
  LinePrinter& operator=(const LinePrinter&) = delete;

  // The fit rule for an item of the text's length, then every byte of it.
  void PrinterWrite(std::string_view text);
  // As PrinterWrite, then a line end (CR LF).
  void PrinterWriteLine(std::string_view text);
  // A printer command inside a line (a symbol set selection): every byte, taking no column.
  void PrinterWriteCommand(std::string_view command);
  // The number's NumericPrintForm as one item, no line end.
  void PrinterWriteNumber(float value);
  // The job boundary, right after an envelope's last byte: a port that spools hands the
  // envelope on. Sends no byte; nothing happens when the printer was never opened.
  void EndJob();
  // The program is about to wait for the user: the port writes out what it keeps, if open.
  void Idle();
  // Closes the port if it was opened; sends nothing, whatever the column.
  void PrinterClose();
  // At start, before the first screen: fails as the printer being unavailable when the port
  // can never work, so that the user types no address for it.
  void CheckSetting() const;
  // The port's lines for standard error at the end of the run.
  std::string EndOfRunReport() const { return port_.EndOfRunReport(); }

  // What a port's wait for a busy printer watches: a resize or a continue of the terminal is
  // repainted at once, while the printer takes no byte.
  static platform::PrinterWaitWatch& RepaintWhileWaiting();

  bool IsOpen() const { return isOpen_; }
  int Column() const { return column_; }

 private:
  void FitItem(std::size_t length);
  void SendByte(std::uint8_t byte);
  [[gnu::cold]] void OpenPort();
  void WriteToPort(std::uint8_t byte);
  [[gnu::cold]] void ThrowUnlessOk(platform::PortStatus status) const;
  void LineEnd();

  platform::PrinterPort& port_;
  // The same port when it is one on a descriptor (null otherwise). Its write is final, so the
  // channel calls it by name and the compiler puts it inline: between two bytes' write calls
  // there is then no call and return of the channel's own, as there is none in a plain loop of
  // writes. The byte takes the same route either way: the port's WriteByte.
  platform::DescriptorPort* descriptorPort_;
  bool usable_ = true;
  bool isOpen_ = false;
  std::uint8_t column_ = 0;  // printable bytes on the current printer line
};

}  // namespace envelope
