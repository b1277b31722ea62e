// Which picture protocol and how many colours a terminal gets: from the environment where it
// says, else from the terminal's answers to the kitty graphics query and DA1.
#include <gtest/gtest.h>

#include <map>
#include <string>

#include "picture/picture_protocol.hpp"

namespace envelope::picture {
namespace {

Environment Env(std::map<std::string, std::string> variables) {
  return [variables](const char* name) -> std::optional<std::string> {
    const auto it = variables.find(name);
    if (it == variables.end()) return std::nullopt;
    return it->second;
  };
}

struct EnvironmentCase {
  const char* name;
  std::map<std::string, std::string> variables;
  std::optional<PictureProtocol> protocol;
  ColorDepth colors;
};

void PrintTo(const EnvironmentCase& c, std::ostream* out) { *out << c.name; }

const EnvironmentCase kEnvironments[] = {
    {"Kitty", {{"TERM", "xterm-kitty"}}, PictureProtocol::Kitty, ColorDepth::Indexed256},
    {"KittyUnderAnotherTerm", {{"TERM", "xterm-256color"}, {"KITTY_WINDOW_ID", "1"}}, PictureProtocol::Kitty,
     ColorDepth::Indexed256},
    {"Iterm2", {{"TERM", "xterm-256color"}, {"TERM_PROGRAM", "iTerm.app"}, {"COLORTERM", "truecolor"}},
     PictureProtocol::Iterm2, ColorDepth::Direct},
    {"Foot", {{"TERM", "foot"}}, PictureProtocol::Sixels, ColorDepth::Indexed16},
    {"TmuxHidesTheOuterTerminal", {{"TERM", "xterm-kitty"}, {"TMUX", "/tmp/tmux-0/default,1,0"}},
     PictureProtocol::Symbols, ColorDepth::Indexed256},
    {"Screen", {{"TERM", "screen.xterm-256color"}, {"COLORTERM", "truecolor"}}, PictureProtocol::Symbols,
     ColorDepth::Indexed256},
    {"LinuxConsole", {{"TERM", "linux"}, {"COLORTERM", "truecolor"}}, PictureProtocol::Symbols, ColorDepth::Console16},
    {"XtermMustBeAsked", {{"TERM", "xterm"}}, std::nullopt, ColorDepth::Indexed16},
    {"XtermTruecolorMustBeAsked", {{"TERM", "xterm-256color"}, {"COLORTERM", "24bit"}}, std::nullopt,
     ColorDepth::Direct},
    {"NoTerm", {}, std::nullopt, ColorDepth::Indexed16},
};

class ProtocolFromTheEnvironment : public testing::TestWithParam<EnvironmentCase> {};

TEST_P(ProtocolFromTheEnvironment, DecidesWhereItCan) {
  const EnvironmentCase& c = GetParam();
  EXPECT_EQ(ProtocolFromEnvironment(Env(c.variables)), c.protocol);
  EXPECT_EQ(ColorDepthFromEnvironment(Env(c.variables)), c.colors);
}

INSTANTIATE_TEST_SUITE_P(Terminals, ProtocolFromTheEnvironment, testing::ValuesIn(kEnvironments),
                         [](const testing::TestParamInfo<EnvironmentCase>& info) { return info.param.name; });

struct AnswerCase {
  const char* name;
  std::string answer;
  bool complete;
  PictureProtocol protocol;
};

void PrintTo(const AnswerCase& c, std::ostream* out) { *out << c.name; }

const AnswerCase kAnswers[] = {
    {"Nothing", "", false, PictureProtocol::Symbols},
    {"KittyThenDa1", "\x1b_Gi=31;OK\x1b\\\x1b[?62;c", true, PictureProtocol::Kitty},
    {"XtermAsVt340", "\x1b[?63;1;2;4;6;9;15;22c", true, PictureProtocol::Sixels},
    {"SixelsLast", "\x1b[?62;22;4c", true, PictureProtocol::Sixels},
    {"Vt220WithoutSixels", "\x1b[?62;1;2;6;9;15;22c", true, PictureProtocol::Symbols},
    {"FortyIsNotFour", "\x1b[?62;40;44c", true, PictureProtocol::Symbols},
    {"KittyErrorIsNoKitty", "\x1b_Gi=31;ENOTSUPPORTED\x1b\\\x1b[?1;2c", true, PictureProtocol::Symbols},
    {"Da1NotFinished", "\x1b[?63;4", false, PictureProtocol::Symbols},
};

class ProtocolFromTheAnswer : public testing::TestWithParam<AnswerCase> {};

TEST_P(ProtocolFromTheAnswer, ReadsKittyAndSixels) {
  const AnswerCase& c = GetParam();
  EXPECT_EQ(AnswerComplete(c.answer), c.complete);
  EXPECT_EQ(ProtocolFromAnswer(c.answer), c.protocol);
}

INSTANTIATE_TEST_SUITE_P(Answers, ProtocolFromTheAnswer, testing::ValuesIn(kAnswers),
                         [](const testing::TestParamInfo<AnswerCase>& info) { return info.param.name; });

TEST(ProtocolNames, TheVariableNamesTheProtocols) {
  EXPECT_EQ(ProtocolFromName("sixel"), PictureProtocol::Sixels);
  EXPECT_EQ(ProtocolFromName("KITTY"), PictureProtocol::Kitty);
  EXPECT_EQ(ProtocolFromName("symbols"), PictureProtocol::Symbols);
  EXPECT_EQ(ProtocolFromName("1"), std::nullopt);
  EXPECT_EQ(ProtocolFromName(""), std::nullopt);
}

// Sextants only where the terminal draws them itself: a font such as DejaVu Sans Mono has none.
TEST(SymbolGlyphs, SextantsOnlyWhereTheTerminalDrawsThem) {
  struct Case {
    std::map<std::string, std::string> environment;
    bool sextants;
  };
  const Case cases[] = {
      {{{"TERM", "xterm-kitty"}}, true},
      {{{"TERM", "foot"}}, true},
      {{{"TERM", "xterm-256color"}, {"TERM_PROGRAM", "WezTerm"}}, true},
      {{{"TERM", "xterm-256color"}, {"KITTY_WINDOW_ID", "1"}}, true},
      {{{"TERM", "xterm-256color"}}, false},
      {{{"TERM", "xterm-256color"}, {"VTE_VERSION", "7006"}}, false},
      {{{"TERM", "tmux-256color"}, {"TMUX", "/tmp/s,1,0"}, {"KITTY_WINDOW_ID", "1"}}, false},
      {{{"TERM", "screen"}, {"STY", "1.pts"}}, false},
      {{{"TERM", "linux"}}, false},
      {{}, false},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(SextantsDrawn(Env(c.environment)), c.sextants) << (c.environment.count("TERM") ? c.environment.at("TERM") : "");
  }
}

}  // namespace
}  // namespace envelope::picture
