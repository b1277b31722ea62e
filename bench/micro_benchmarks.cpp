// Micro-benchmarks of the program's inner steps: the printer's number text, reading the
// settings, one group of typed characters, one row of screen text, one full-screen redraw.
#include <benchmark/benchmark.h>

#include <array>
#include <string>

#include "job/settings/settings_file.hpp"
#include "platform/display.hpp"
#include "platform/terminal/terminal_renderer.hpp"
#include "services/line_editor.hpp"
#include "services/numeric_print_form.hpp"
#include "services/text_screen.hpp"

namespace {

using envelope::platform::kColumns;
using envelope::platform::kRows;

// Plain and exponent forms, both signs, the usual margin and some awkward roundings.
constexpr std::array<float, 8> kNumbers = {40.0f, -3.0f, 1234567.0f, 0.1f, 16777216.0f, 1.5e-20f, -2.5e30f, 99.99999f};

void BM_NumericPrintForm(benchmark::State& state) {
  std::size_t i = 0;
  for (auto _ : state) {
    benchmark::DoNotOptimize(envelope::NumericPrintForm(kNumbers[i]));
    i = (i + 1) % kNumbers.size();
  }
}
BENCHMARK(BM_NumericPrintForm);

void BM_ParseSettingsLongFirstField(benchmark::State& state) {
  const std::string file = std::string(1 << 20, 'P') + "\r\n12\r\n40\r\n";
  for (auto _ : state) benchmark::DoNotOptimize(envelope::ParseSettings(file));
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * file.size()));
}
BENCHMARK(BM_ParseSettingsLongFirstField)->Unit(benchmark::kMicrosecond);

// 16 characters inserted at the start of a 239-character line at the first prompt's input
// cell: the whole line, 255 characters over four rows, is echoed again.
void BM_ApplyGroupOf16To239(benchmark::State& state) {
  const std::string line(239, 'x');
  const std::string group = "ABCDEFGHIJKLMNOP";
  envelope::platform::NullDisplay display;
  for (auto _ : state) {
    state.PauseTiming();
    envelope::TextScreen screen(display);
    screen.MoveCursor(12, 34);
    envelope::LineEditor editor(screen);
    editor.ApplyGroup(line);
    editor.Act(envelope::EditAction::Home);
    editor.SetMode(envelope::ModeAfter::Toggled);  // insert mode
    state.ResumeTiming();
    editor.ApplyGroup(group);
    benchmark::DoNotOptimize(editor.GetText().data());
  }
}
BENCHMARK(BM_ApplyGroupOf16To239);

void BM_WriteFullRow(benchmark::State& state) {
  const std::string row(kColumns, '\xdb');
  envelope::platform::NullDisplay display;
  envelope::TextScreen screen(display);
  for (auto _ : state) {
    screen.MoveCursor(5, 1);
    screen.WriteText(row);
    benchmark::DoNotOptimize(screen.At(5, kColumns));
  }
}
BENCHMARK(BM_WriteFullRow);

// Two images that differ in every cell, in glyph and in colours; each render is the change
// from one to the other on an 80 x 25 terminal with 24-bit colour.
void BM_RenderFullScreenChange(benchmark::State& state) {
  envelope::platform::ScreenImage images[2];
  for (int r = 1; r <= kRows; ++r) {
    for (int c = 1; c <= kColumns; ++c) {
      images[0].At(r, c) = {static_cast<std::uint8_t>(0xdb), static_cast<std::uint8_t>(0x17)};
      images[1].At(r, c) = {static_cast<std::uint8_t>('A' + (r + c) % 26), static_cast<std::uint8_t>(0x70 + c % 8)};
    }
  }
  images[0].cursor = envelope::platform::CursorShape::Underline;
  images[1].cursorRow = 12;
  images[1].cursorColumn = 34;
  images[1].cursor = envelope::platform::CursorShape::HalfBlock;
  envelope::platform::TerminalRenderer renderer{envelope::platform::RenderCaps{}};
  renderer.Render(images[1], kRows, kColumns);
  std::size_t bytes = 0;
  int next = 0;
  for (auto _ : state) {
    const std::string out = renderer.Render(images[next], kRows, kColumns);
    bytes += out.size();
    next ^= 1;
  }
  state.counters["bytes"] = benchmark::Counter(static_cast<double>(bytes), benchmark::Counter::kAvgIterations);
}
BENCHMARK(BM_RenderFullScreenChange)->Unit(benchmark::kMicrosecond);

}  // namespace
