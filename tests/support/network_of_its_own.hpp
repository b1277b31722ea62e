// A network namespace of the test's own, for the calling thread (and the threads and programs it
// starts from then on): nothing of it reaches the machine's network, and no test's address or
// port meets another's.
#pragma once

#include <string>

namespace envelope::test {

// Moves the calling thread into a new network namespace and brings its loopback interface up;
// the old namespace's descriptor (to go back to with setns), or -1 with `problem`.
int EnterNetworkOfItsOwn(std::string& problem);

// Gives the loopback interface of the current namespace one more IPv4 address, `address`
// (an alias, "lo:1"): an address that is not a loopback one to the programs that use it.
// Empty, or why not.
std::string AddLoopbackAlias(const std::string& address);

}  // namespace envelope::test
