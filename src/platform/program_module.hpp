// Where the program's own modules are (the printers that spool, the picture of a job): beside
// the program (the build tree) or in ../lib/envelope/ from it (an installed program), nowhere
// else, so that nothing on the library path or in the current folder can stand in for them.
#pragma once

#include <filesystem>
#include <optional>
#include <string>

namespace envelope::platform {

// The module file `name` ("envelope-spooling.so"); nothing when it is in neither place, and
// `reason` then says where it was looked for.
std::optional<std::filesystem::path> FindProgramModule(const std::string& name, std::string& reason);

}  // namespace envelope::platform
