#include "network_of_its_own.hpp"

#include <arpa/inet.h>
#include <fcntl.h>
#include <net/if.h>
#include <netinet/in.h>
#include <sched.h>
#include <sys/ioctl.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "platform/unique_fd.hpp"

namespace envelope::test {

using envelope::platform::UniqueFd;

int EnterNetworkOfItsOwn(std::string& problem) {
  const int original = ::open("/proc/thread-self/ns/net", O_RDONLY | O_CLOEXEC);
  if (original < 0 || ::unshare(CLONE_NEWNET) != 0) {
    problem = std::string("no network namespace of the test's own: ") + std::strerror(errno);
    if (original >= 0) ::close(original);
    return -1;
  }
  UniqueFd control(::socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0));
  ifreq request{};
  std::strncpy(request.ifr_name, "lo", IFNAMSIZ - 1);
  if (!control.IsOpen() || ::ioctl(control.Get(), SIOCGIFFLAGS, &request) != 0 ||
      (request.ifr_flags |= IFF_UP, ::ioctl(control.Get(), SIOCSIFFLAGS, &request)) != 0) {
    problem = std::string("the test's own loopback interface does not come up: ") + std::strerror(errno);
  }
  return original;
}

std::string AddLoopbackAlias(const std::string& address) {
  UniqueFd control(::socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0));
  ifreq alias{};
  std::strncpy(alias.ifr_name, "lo:1", IFNAMSIZ - 1);
  auto* in = reinterpret_cast<sockaddr_in*>(&alias.ifr_addr);
  in->sin_family = AF_INET;
  if (::inet_pton(AF_INET, address.c_str(), &in->sin_addr) != 1) return "not an IPv4 address: " + address;
  if (!control.IsOpen() || ::ioctl(control.Get(), SIOCSIFADDR, &alias) != 0) {
    return "no address " + address + ": " + std::strerror(errno);
  }
  return {};
}

}  // namespace envelope::test
