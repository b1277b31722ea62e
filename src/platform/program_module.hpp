// The program's own modules (the printers that spool, the picture of a job), found and loaded
// one way. They are looked for beside the program (the build tree) or in ../lib/envelope/ from
// it (an installed program), nowhere else, so that nothing on the library path or in the
// current folder can stand in for them; each is opened once per run and kept to the end, its
// entry called for its table and the table's version checked against the program's. What keeps
// a module from loading is kept in words (where it was looked for, dlerror's own, a missing
// entry, another version of the seam) for whoever tells the user.
#pragma once

#include <filesystem>
#include <optional>
#include <string>

namespace envelope::platform {

// The module file `name` ("envelope-spooling.so"); nothing when it is in neither place, and
// `reason` then says where it was looked for.
std::optional<std::filesystem::path> FindProgramModule(const std::string& name, std::string& reason);

// The entry `symbol` of the module at `path`, or null with `reason`: the module cannot be
// loaded (dlerror's words) or has no such entry. One try per module, entry and run.
void* ProgramModuleEntry(const std::filesystem::path& path, const char* symbol, std::string& reason);

// The table the entry `symbol` of the module at `path` gives, when its version is `version`;
// else null with `reason`. `Table` is a seam's C table with its `version` member; `what` names
// the module in the reason ("printer module").
template <typename Table>
const Table* LoadModuleTable(const std::filesystem::path& path, const char* symbol,
                             decltype(Table::version) version, const char* what, std::string& reason) {
  using Entry = const Table* (*)();
  void* const entry = ProgramModuleEntry(path, symbol, reason);
  if (entry == nullptr) return nullptr;
  const Table* const table = reinterpret_cast<Entry>(entry)();
  if (table != nullptr && table->version == version) return table;
  reason = path.string() + ": " + what + " version " + (table == nullptr ? "none" : std::to_string(table->version)) +
           ", this program needs " + std::to_string(version);
  return nullptr;
}

}  // namespace envelope::platform
