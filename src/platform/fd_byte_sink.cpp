/*
 * Forwards the caller's bytes straight to WriteAllToFd, with no result returned.
 */
#include "platform/fd_byte_sink.hpp"

#include "platform/write_all.hpp"

namespace envelope::platform {

void FdByteSink::Write(std::string_view bytes) { WriteAllToFd(fd_, bytes.data(), bytes.size()); }

}  // namespace envelope::platform
