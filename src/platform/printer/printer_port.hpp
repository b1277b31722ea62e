// The printer device behind the line printer channel. A port is opened once, written one byte
// per call, told where each envelope's job ends, and closed; every failure is reported as a
// status, never thrown.
#pragma once

#include <cstdint>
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

// What became of a job handed on in an earlier run, asked by its key: the printer or scheduler
// still knows it (pending, held, processing or completed), knows it not, or cannot tell.
enum class JobFate : std::uint8_t { Unknown, Kept, Gone };

// A job of this run that the printer or scheduler gave up on after taking it.
struct LostJob {
  std::string jobKey;
  std::string reason;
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

  // Where a printer keeps jobs by a key of the program's own (a print queue's job name): the
  // key the job being written will carry when the next EndJob hands it on. Asked after every
  // byte of the envelope but its last, so that a run ended while the job is handed on can ask
  // for it later. Empty for most ports.
  virtual std::string JobKey() const { return {}; }
  // After EndJob, whatever it returned: true when the printer may hold the whole envelope but
  // did not confirm it (no answer once the whole document went out, a network printer that did
  // not hang up in time), so that it is told as uncertain: neither printed nor failed.
  virtual bool LastJobUncertain() const { return false; }
  // At the start of a later run, once, for the keys of jobs whose outcome was not known.
  virtual std::vector<JobFate> FatesOf(const std::vector<std::string>& jobKeys) {
    return std::vector<JobFate>(jobKeys.size(), JobFate::Unknown);
  }
  // Before the port is closed: the jobs of this run the printer gave up on. Empty for most.
  virtual std::vector<LostJob> LostJobs() { return {}; }
};

}  // namespace envelope::platform
