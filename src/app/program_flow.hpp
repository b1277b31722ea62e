// The program from start to end: the failure path, the settings, and the five states of one
// envelope after another.
#pragma once

#include <optional>

#include "app/job_preview.hpp"
#include "job/envelope_run.hpp"
#include "job/envelope_settings.hpp"
#include "services/keyboard.hpp"
#include "services/failure.hpp"
#include "services/text_screen.hpp"

namespace envelope {

// What the states work with for the whole run.
struct Session {
  TextScreen& screen;
  Keyboard& keyboard;
  EnvelopeRun& run;
  JobPreview* preview = nullptr;  // shown at "OK to Print Y/N" when the user asked for it
};

// Loads the settings and runs the states until the user ends the program; a failure anywhere
// ends in the failure screen. Returns at both ends: the failure that led to the failure screen,
// nothing at the normal end.
std::optional<Failure> RunProgramFlow(Session& session);

// The failure screen: the one message, whatever failed.
void FailureScreen(TextScreen& screen);

inline constexpr const char* kFailureMessage =
    "************ Data file ENV.DAT not in current directory ************";

}  // namespace envelope
