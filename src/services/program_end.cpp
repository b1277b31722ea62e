#include "services/program_end.hpp"

#include <cstdlib>
#include <utility>
#include <vector>

namespace envelope {
namespace {

struct Entry {
  int id;
  std::function<void()> action;
};

std::vector<Entry>& Actions() {
  static std::vector<Entry> actions;
  return actions;
}

int nextId = 1;

}  // namespace

int AtProgramEnd(std::function<void()> action) {
  Actions().push_back({nextId, std::move(action)});
  return nextId++;
}

void UnregisterProgramEnd(int id) {
  auto& actions = Actions();
  for (auto it = actions.begin(); it != actions.end(); ++it) {
    if (it->id == id) {
      actions.erase(it);
      return;
    }
  }
}

void RunProgramEndActions() {
  auto& actions = Actions();
  while (!actions.empty()) {
    auto action = std::move(actions.back().action);
    actions.pop_back();
    if (action) action();
  }
}

[[noreturn]] void EndProgram() {
  RunProgramEndActions();
  std::exit(0);
}

}  // namespace envelope
