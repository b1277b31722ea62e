#include "services/program_end.hpp"

#include <cstdlib>
#include <utility>
#include <vector>

namespace envelope {
namespace {

std::vector<std::function<void()>>& Actions() {
  static std::vector<std::function<void()>> actions;
  return actions;
}

}  // namespace

void AtProgramEnd(std::function<void()> action) { Actions().push_back(std::move(action)); }

void RunProgramEndActions() {
  auto& actions = Actions();
  while (!actions.empty()) {
    auto action = std::move(actions.back());
    actions.pop_back();
    if (action) action();
  }
}

[[noreturn]] void EndProgram() {
  RunProgramEndActions();
  std::exit(0);
}

}  // namespace envelope
