// The printer device behind the line printer channel. A port is opened once, written one byte
// per call, told where each envelope's job ends, and closed; every failure is reported as a
// status, never thrown.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace envelope::platform {

enum class PortStatus : std::uint8_t {
  Ok,
  Unavailable,       // cannot be opened / not a printer / refused without a device condition
  Timeout,           // not ready: accepts no byte in time
  OutOfPaper,
  Fault,             // write fault / off line
  PermissionDenied,  // write protected, sharing or lock violation, busy
  IoError,           // anything else
};

class PrinterPort {
 public:
  virtual ~PrinterPort() = default;
  virtual PortStatus Open() = 0;
  // One byte to the printer; a port on a descriptor makes exactly one system call for it.
  virtual PortStatus WriteByte(std::uint8_t byte) = 0;
  // The job boundary: every byte of one envelope has been written. Ports that spool (a PDF
  // file, a print queue) hand the envelope on here; the others have nothing to do.
  virtual PortStatus EndJob() { return PortStatus::Ok; }
  // The program is about to wait for the user with no key pending: a port that keeps
  // finished envelopes to write out together (a PDF file) writes them now. Sends no byte.
  virtual PortStatus Idle() { return PortStatus::Ok; }
  virtual void Close() = 0;  // sends nothing

  // For the diagnostic line after a failure: what the printer is ("socket://host:9100",
  // "/dev/usb/lp0") and the system's reason for the last failing status ("Connection refused"),
  // empty when the port knows none.
  virtual std::string Describe() const { return {}; }
  virtual std::string Reason() const { return {}; }
  // Lines for standard error once the run is over and the terminal is handed back (each
  // ending in '\n', without the program's name, which the program puts before each), such as
  // where a spooled job went or why an envelope may print wrong; empty for most ports.
  virtual std::string EndOfRunReport() const { return {}; }

  // The run is over (called once, after the last envelope, before EndOfRunReport): a port
  // that handed jobs on asks where they are now, waiting about 2 s at most for those still on
  // their way. EndOfRunReport then tells of each one the printer gave up on or lost.
  virtual void FinishRun() {}
  // Those envelopes, numbered from 1 in the order the run began them; known after FinishRun.
  virtual std::vector<int> LostEnvelopes() const { return {}; }
  // When the last envelope went out whole but the printer did not confirm it (the scheduler
  // stopped answering after the document), the key its job carries, for a later run to ask
  // about with HasJob; empty otherwise.
  virtual std::string UncertainKey() const { return {}; }
  // Whether the printer has, or has printed, the job that carries `key` (an earlier run's
  // UncertainKey): nothing when the port cannot tell.
  virtual std::optional<bool> HasJob(const std::string& key) {
    (void)key;
    return std::nullopt;
  }
  // After EndJob, whatever it returned: true when the printer may hold the whole envelope but
  // did not confirm it: as UncertainKey tells, or a network printer that did not hang up in
  // time. Such an envelope is told as uncertain, neither printed nor failed.
  virtual bool LastJobUncertain() const { return !UncertainKey().empty(); }
};

}  // namespace envelope::platform
