// What a port watches besides the printer while it waits for a printer that takes no byte:
// the program's own events (a terminal resized or continued, to be repainted), so that the
// screen stays right however long the printer is busy. The program gives the port one; a
// port without one waits for the printer alone.
#pragma once

namespace envelope::platform {

class PrinterWaitWatch {
 public:
  virtual ~PrinterWaitWatch() = default;
  // Readable while an event is pending; -1 when there is nothing to watch.
  virtual int Descriptor() const = 0;
  // Before each new try of the byte, and after a wait a signal interrupted: handles what is
  // pending, without reading the descriptor.
  virtual void Handle() = 0;
  // The descriptor was readable: empties it and handles the events. False when the wait
  // should stop watching it (what is pending there is for someone else).
  virtual bool TakeEvents() = 0;
};

}  // namespace envelope::platform
