/*
 * Runs a callback with a terminfo entry as tinfo's current terminal, then puts the former one
 * back. An entry is loaded by setupterm when first asked for and kept in a static map under its
 * name, so later calls reuse it whatever their fd. The map's destructor frees the entries.
 */
#include "platform/terminal/terminfo_entry.hpp"

#include <curses.h>
#include <term.h>

#include <cstdlib>
#include <map>
#include <string>

namespace envelope::platform {

namespace {

// The entries loaded so far: kept for the run, given back to tinfo at its end.
struct LoadedEntries {
  std::map<std::string, TERMINAL*> byName;
  ~LoadedEntries() {
    for (auto& [name, entry] : byName) del_curterm(entry);
  }
};

}  // namespace

bool WithTerminfoEntry(const char* termName, int fd, const std::function<void()>& read) {
  static LoadedEntries entries;
  auto& loaded = entries.byName;
  const char* const name = termName != nullptr ? termName : std::getenv("TERM");
  if (name == nullptr || *name == '\0') return false;
  TERMINAL* const previous = cur_term;
  auto found = loaded.find(name);
  if (found == loaded.end()) {
    int status = 0;
    // Given a status pointer, setupterm returns its error instead of printing a message and
    // exiting.
    if (setupterm(name, fd, &status) != OK) {
      set_curterm(previous);
      return false;
    }
    found = loaded.emplace(name, cur_term).first;
  } else {
    set_curterm(found->second);
  }
  read();
  set_curterm(previous);
  return true;
}

}  // namespace envelope::platform
