#include "platform/terminal/terminal_caps.hpp"

#include <curses.h>
#include <term.h>

#include <cstdlib>
#include <string_view>

#include "platform/terminal/terminfo_entry.hpp"

namespace envelope::platform {
namespace {

std::string Env(const char* name) {
  const char* value = std::getenv(name);
  return value ? value : "";
}

bool HasString(const char* name) {
  const char* value = tigetstr(name);
  return value != nullptr && value != reinterpret_cast<const char*>(-1);
}

bool HasFlag(const char* name) { return tigetflag(name) > 0; }

// REP as ECMA-48 has it: the character, then CSI (count - 1) b.
bool HasEcmaRepeat() {
  if (!HasString("rep")) return false;
  const std::string_view rep = tigetstr("rep");
  return rep.starts_with("%p1%c\x1b[") && rep.ends_with("%db");
}

bool IsLinuxConsole(const std::string& term) { return term == "linux" || term.rfind("linux-", 0) == 0; }

}  // namespace

TerminalFacts ReadTerminalFacts(int fd) {
  TerminalFacts facts;
  facts.term = Env("TERM");
  facts.colorTerm = Env("COLORTERM");
  facts.insideTmux = !Env("TMUX").empty();
  if (facts.term.empty()) return facts;
  facts.entryFound = WithTerminfoEntry(facts.term.c_str(), fd, [&facts] {
    facts.colors = tigetnum("colors");
    facts.rgb = HasFlag("RGB") || HasFlag("Tc") || tigetnum("RGB") > 0 || HasString("RGB");
    facts.hasSs = HasString("Ss");
    facts.autoMargins = HasFlag("am");
    facts.lateWrap = HasFlag("xenl");
    facts.backColorErase = HasFlag("bce");
    facts.eraseChars = HasString("ech");
    facts.repeatChar = HasEcmaRepeat();
  });
  return facts;
}

RenderCaps DecideRenderCaps(const TerminalFacts& facts) {
  RenderCaps caps;  // xterm's
  const bool onLinuxConsole = IsLinuxConsole(facts.term);
  if (facts.entryFound) {
    caps.autoMargins = facts.autoMargins;
    caps.lateWrap = facts.lateWrap;
    caps.backColorErase = facts.backColorErase;
    caps.eraseChars = facts.eraseChars;
    caps.repeatChar = facts.repeatChar;
  }
  if (facts.colorTerm == "truecolor" || facts.colorTerm == "24bit" || facts.rgb) {
    caps.colors = ColorDepth::TrueColor;
  } else if (!facts.entryFound) {
    caps.colors = onLinuxConsole ? ColorDepth::Ansi8 : ColorDepth::Ansi16;
  } else if (facts.colors >= 256) {
    caps.colors = ColorDepth::Palette256;
  } else if (facts.colors >= 16) {
    caps.colors = ColorDepth::Ansi16;
  } else {
    caps.colors = ColorDepth::Ansi8;
  }
  if (onLinuxConsole) {
    caps.shapes = CursorShapes::LinuxConsole;
  } else if (facts.entryFound) {
    caps.shapes = facts.hasSs || facts.insideTmux ? CursorShapes::Decscusr : CursorShapes::None;
  } else {
    caps.shapes = CursorShapes::Decscusr;
  }
  // The console cannot change its size on request.
  caps.mayRequestResize = !onLinuxConsole;
  return caps;
}

}  // namespace envelope::platform
