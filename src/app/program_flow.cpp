#include "app/program_flow.hpp"

#include "app/address_entry.hpp"
#include "app/main_screen.hpp"
#include "job/settings/settings_file.hpp"
#include "services/failure.hpp"
#include "services/text.hpp"

namespace envelope {
namespace {

enum class State { TitleScreen, AddressEntry, ConfirmPrint, PrintEnvelope, AnotherEnvelope, End };

// One single-key question: where it stands, its colours, and where each answer leads.
struct Question {
  int row, column;
  const char* text;
  bool setsColours;  // light grey on black before each showing
  bool showsJob;     // the job's preview while it is asked, when there is one
  State onYes, onNo;
};

constexpr Question kConfirmPrint{18, 5, "OK to Print Y/N", false, true, State::PrintEnvelope, State::AddressEntry};
constexpr Question kAnotherEnvelope{12, 29, " Another Envelope Y/N ", true, false, State::TitleScreen, State::End};

// The envelope the questions are about.
struct AskedAbout {
  const EnvelopeSettings& settings;
  const AddressLines& lines;
};

State Ask(Session& s, const Question& q, const AskedAbout& envelope) {
  JobPreview* const preview = q.showsJob ? s.preview : nullptr;
  for (;;) {
    s.screen.MoveCursor(q.row, q.column);
    if (q.setsColours) s.screen.SetColors(7, 0);
    s.screen.WriteLine(q.text);
    if (preview != nullptr) preview->Show(s.screen, envelope.settings, envelope.lines);
    const Text answer = UpperCase(s.keyboard.ReadKey());
    if (preview != nullptr) preview->Remove(s.screen);
    if (answer == "Y") return q.onYes;
    if (answer == "N") return q.onNo;
  }
}

void RunStates(Session& s, const EnvelopeSettings& settings) {
  AddressLines lines;
  State state = State::TitleScreen;
  while (state != State::End) {
    switch (state) {
      case State::TitleScreen:
        DrawTitleScreen(s.screen);
        state = State::AddressEntry;
        break;
      case State::AddressEntry:
        RepaintEntryField(s.screen);
        lines = ReadAddressLines(s.screen, s.keyboard);
        state = State::ConfirmPrint;
        break;
      case State::ConfirmPrint:
        state = Ask(s, kConfirmPrint, {settings, lines});
        break;
      case State::PrintEnvelope:
        s.run.Print(settings, lines);
        s.screen.ClearScreen();
        state = State::AnotherEnvelope;
        break;
      case State::AnotherEnvelope:
        state = Ask(s, kAnotherEnvelope, {settings, lines});
        if (state == State::End) s.screen.ClearScreen();
        break;
      case State::End:
        break;
    }
  }
  s.run.Idle();  // a printer that keeps the run's envelopes writes them out before the end
}

}  // namespace

void FailureScreen(TextScreen& screen) {
  screen.ClearScreen();
  screen.Beep();
  screen.MoveCursor(11, 5);
  screen.WriteLine(kFailureMessage);
}

std::optional<Failure> RunProgramFlow(Session& session) {
  try {
    const EnvelopeSettings settings = LoadSettings();
    session.run.Check();  // an LPT1 that can never print fails before any screen
    RunStates(session, settings);
  } catch (const Failure& failure) {
    FailureScreen(session.screen);
    return failure;
  }
  return std::nullopt;
}

}  // namespace envelope
