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

bool& Failed() {
  static bool failed = false;
  return failed;
}

}  // namespace

void MarkProgramEndFailed() { Failed() = true; }

bool ProgramEndFailed() { return Failed(); }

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
  std::exit(ProgramEndFailed() ? 1 : 0);
}

}  // namespace envelope
