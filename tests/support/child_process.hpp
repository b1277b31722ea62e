// The processes the tests start of their own (a scheduler, a printer, a DNS-SD responder): each
// with exactly the environment it is given, standard input from /dev/null and its output into
// a log, waited for and stopped by its process id.
#pragma once

#include <sys/types.h>

#include <chrono>
#include <functional>
#include <string>
#include <vector>

namespace envelope::test {

// Starts `argv` (argv[0] an absolute path) with exactly `env`; both outputs go to `output` (or
// /dev/null when it is negative). `inChild`, when given, runs in the child before the program
// is executed (only calls safe after fork); the child ends with 127 when it returns false.
// -1 when it cannot be started.
pid_t SpawnProcess(const std::vector<std::string>& argv, const std::vector<std::string>& env, int output,
                   const std::function<bool()>& inChild = {});

// Waits for the process to end, at most `timeout`; true when it has been reaped.
bool WaitForProcessEnd(pid_t pid, std::chrono::milliseconds timeout, int* status = nullptr);

// SIGTERM, SIGKILL after `grace`, and the end waited for.
void StopProcess(pid_t pid, std::chrono::milliseconds grace = std::chrono::milliseconds(5000));

// True once the process has ended (it is reaped then).
bool ProcessEnded(pid_t pid);

// A loopback TCP port nothing listens on right now.
int FreeLoopbackPort();

// Whether something takes TCP connections on 127.0.0.1:port / the local socket at `path`.
bool LoopbackPortTakesConnections(int port);
bool LocalSocketTakesConnections(const std::string& path);

// The absolute path of a program found in PATH, /usr/sbin or /sbin; empty when none.
std::string FindProgram(const std::string& name);

// Polls `condition` every `interval` until it holds or `limit` has passed; whether it held.
bool WaitUntil(const std::function<bool()>& condition, std::chrono::milliseconds limit,
               std::chrono::milliseconds interval = std::chrono::milliseconds(2));

}  // namespace envelope::test
