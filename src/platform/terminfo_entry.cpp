/*
 * Makes a terminfo entry tinfo's current terminal for the length of one callback. The static map
 * of loaded entries is keyed by name alone: the fd counts only at the first load, and a failed
 * load is not remembered but tried again.
 */
#include "platform/terminfo_entry.hpp"

#include <curses.h>
#include <term.h>

#include <cstdlib>
#include <map>
#include <string>

namespace envelope::platform {

namespace {

// The entries loaded so far, kept for the run and given back to tinfo at its end.
class LoadedEntries {
 public:
  LoadedEntries() = default;
  // A copy would hold the same pointers and free each entry twice.
  LoadedEntries(const LoadedEntries&) = delete;
  LoadedEntries& operator=(const LoadedEntries&) = delete;
  ~LoadedEntries() {
    for (auto& [name, entry] : entries_) del_curterm(entry);
  }
  std::map<std::string, TERMINAL*>& Entries() { return entries_; }

 private:
  std::map<std::string, TERMINAL*> entries_;
};

}  // namespace

bool WithTerminfoEntry(const char* termName, int fd, const std::function<void()>& read) {
  static LoadedEntries entries;
  auto& loaded = entries.Entries();
  const char* const name = termName != nullptr ? termName : std::getenv("TERM");
  if (name == nullptr || *name == '\0') return false;
  // Saved before setupterm, which replaces cur_term; both the failure path and the normal end put
  // it back.
  TERMINAL* const previous = cur_term;
  auto found = loaded.find(name);
  if (found == loaded.end()) {
    int status = 0;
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
