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

// A job handed on in an earlier run: still there or printed (pending, held, processing,
// stopped, completed), gone (not there, canceled, aborted), or not known.
enum class JobFate : std::uint8_t { Kept, Gone, Unknown };

// A job of this run the printer will not print after all.
struct LostJob {
  std::string jobKey;
  std::string reason;  // "job office-41 was aborted by the scheduler: ..."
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

  // The key the job of the envelope being written will carry once it is handed on (cups: in
  // the job's name), and after EndJob the key of the last one; empty for a port that hands on
  // no job. The next run asks about it with FatesOf.
  virtual std::string JobKey() const { return {}; }
  // After EndJob, whatever it returned: whether the printer may hold the whole envelope without
  // having confirmed it (cups: the document went out and no answer came; a network printer
  // that neither hung up nor reset in time). Such an envelope is neither printed nor failed.
  virtual bool LastJobUncertain() const { return false; }
  // After a failure: whether it was a print queue that takes no more jobs for now (too many
  // active jobs); the same envelope goes through once some of them are printed.
  virtual bool QueueFull() const { return false; }
  // What became of jobs of earlier runs, by key, in the same order (bounded in time).
  virtual std::vector<JobFate> FatesOf(const std::vector<std::string>& jobKeys) {
    return std::vector<JobFate>(jobKeys.size(), JobFate::Unknown);
  }
  // The run is over: the jobs of this run the printer gave up on or lost, found once (waiting
  // about 2 s at most for those still on their way); EndOfRunReport then tells of each.
  virtual std::vector<LostJob> LostJobs() { return {}; }
};

}  // namespace envelope::platform
