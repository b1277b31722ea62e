#include "picture/picture_protocol.hpp"

#include <cctype>
#include <cstdlib>

namespace envelope::picture {
namespace {

bool StartsWith(const std::string& text, std::string_view prefix) { return text.rfind(prefix, 0) == 0; }

struct EnvironmentRule {
  const char* variable;
  const char* prefix;  // of its value; "" for any value
  std::optional<PictureProtocol> protocol;  // nullopt: ask the terminal
};

// The first rule that matches decides. Multiplexers come first: a picture protocol of the
// terminal outside does not pass through them.
const EnvironmentRule kRules[] = {
    {"TMUX", "", PictureProtocol::Symbols},
    {"STY", "", PictureProtocol::Symbols},
    {"TERM", "screen", PictureProtocol::Symbols},
    {"TERM", "tmux", PictureProtocol::Symbols},
    {"TERM", "linux", PictureProtocol::Symbols},
    {"TERM", "dumb", PictureProtocol::Symbols},
    {"TERM", "vt", PictureProtocol::Symbols},
    {"TERM", "xterm-kitty", PictureProtocol::Kitty},
    {"TERM", "xterm-ghostty", PictureProtocol::Kitty},
    {"KITTY_WINDOW_ID", "", PictureProtocol::Kitty},
    {"TERM_PROGRAM", "iTerm.app", PictureProtocol::Iterm2},
    {"TERM_PROGRAM", "WezTerm", PictureProtocol::Iterm2},
    {"TERM", "foot", PictureProtocol::Sixels},
    {"TERM", "mlterm", PictureProtocol::Sixels},
};

struct ProtocolNameRow {
  PictureProtocol protocol;
  const char* name;
  const char* requested;  // as ENVELOPE_PREVIEW names it
};

const ProtocolNameRow kNames[] = {
    {PictureProtocol::Kitty, "kitty", "kitty"},
    {PictureProtocol::Sixels, "sixels", "sixel"},
    {PictureProtocol::Iterm2, "iterm2", "iterm2"},
    {PictureProtocol::Symbols, "symbols", "symbols"},
};

// The kitty graphics query (a 1x1 picture, not kept) and DA1.
constexpr std::string_view kQuery = "\x1b_Gi=31,s=1,v=1,a=q,t=d,f=24;AAAA\x1b\\\x1b[c";

}  // namespace

Environment ProcessEnvironment() {
  return [](const char* name) -> std::optional<std::string> {
    const char* value = std::getenv(name);
    if (value == nullptr) return std::nullopt;
    return std::string(value);
  };
}

namespace {

// The first rule of `rules` whose variable is set and starts with its prefix (any value for
// an empty prefix, but not an empty one); nothing when none does.
template <std::size_t N>
const EnvironmentRule* FirstMatch(const EnvironmentRule (&rules)[N], const Environment& environment) {
  for (const EnvironmentRule& rule : rules) {
    const std::optional<std::string> value = environment(rule.variable);
    if (value && StartsWith(*value, rule.prefix) && (*rule.prefix != '\0' || !value->empty())) return &rule;
  }
  return nullptr;
}

}  // namespace

std::optional<PictureProtocol> ProtocolFromEnvironment(const Environment& environment) {
  const EnvironmentRule* rule = FirstMatch(kRules, environment);
  return rule != nullptr ? rule->protocol : std::nullopt;
}

ColorDepth ColorDepthFromEnvironment(const Environment& environment) {
  const std::string term = environment("TERM").value_or("");
  if (StartsWith(term, "linux")) return ColorDepth::Console16;
  const bool multiplexed = StartsWith(term, "screen") || environment("STY").has_value();
  const std::string colorTerm = environment("COLORTERM").value_or("");
  if (!multiplexed && (colorTerm == "truecolor" || colorTerm == "24bit")) return ColorDepth::Direct;
  if (term.find("256color") != std::string::npos || term == "xterm-kitty") return ColorDepth::Indexed256;
  return ColorDepth::Indexed16;
}

// The terminals that draw the block sextants themselves; the first rule that matches decides,
// and multiplexers in between pass no such knowledge on.
namespace {
const EnvironmentRule kSextantRules[] = {
    {"TMUX", "", std::nullopt},
    {"STY", "", std::nullopt},
    {"TERM", "xterm-kitty", PictureProtocol::Symbols},
    {"TERM", "xterm-ghostty", PictureProtocol::Symbols},
    {"TERM", "foot", PictureProtocol::Symbols},
    {"KITTY_WINDOW_ID", "", PictureProtocol::Symbols},
    {"TERM_PROGRAM", "WezTerm", PictureProtocol::Symbols},
};
}  // namespace

bool SextantsDrawn(const Environment& environment) {
  const EnvironmentRule* rule = FirstMatch(kSextantRules, environment);
  return rule != nullptr && rule->protocol.has_value();
}

std::string_view ProtocolQuery() { return kQuery; }

bool AnswerComplete(std::string_view answer) {
  const std::size_t da1 = answer.find("\x1b[?");
  return da1 != std::string_view::npos && answer.find('c', da1) != std::string_view::npos;
}

PictureProtocol ProtocolFromAnswer(std::string_view answer) {
  if (answer.find("\x1b_Gi=31;OK") != std::string_view::npos) return PictureProtocol::Kitty;
  const std::size_t da1 = answer.find("\x1b[?");
  if (da1 == std::string_view::npos) return PictureProtocol::Symbols;
  const std::size_t end = answer.find('c', da1);
  if (end == std::string_view::npos) return PictureProtocol::Symbols;
  // Attributes separated by ';' after the first (the terminal class).
  const std::string_view attributes = answer.substr(da1 + 3, end - da1 - 3);
  std::size_t at = attributes.find(';');
  while (at != std::string_view::npos) {
    const std::size_t next = attributes.find(';', at + 1);
    if (attributes.substr(at + 1, next == std::string_view::npos ? next : next - at - 1) == "4") {
      return PictureProtocol::Sixels;
    }
    at = next;
  }
  return PictureProtocol::Symbols;
}

const char* ProtocolName(PictureProtocol protocol) {
  for (const ProtocolNameRow& row : kNames) {
    if (row.protocol == protocol) return row.name;
  }
  return "symbols";
}

std::optional<PictureProtocol> ProtocolFromName(std::string_view name) {
  std::string lower;
  for (const char c : name) lower.push_back(static_cast<char>(std::tolower(static_cast<unsigned char>(c))));
  for (const ProtocolNameRow& row : kNames) {
    if (lower == row.requested || lower == row.name) return row.protocol;
  }
  return std::nullopt;
}

}  // namespace envelope::picture
