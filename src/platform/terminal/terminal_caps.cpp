#include "platform/terminal/terminal_caps.hpp"

#include <curses.h>
#include <langinfo.h>
#include <linux/kd.h>
#include <sys/ioctl.h>
#include <term.h>

#include <array>
#include <clocale>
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

std::string StringOf(const char* name) { return HasString(name) ? tigetstr(name) : ""; }

bool HasFlag(const char* name) { return tigetflag(name) > 0; }

// REP as ECMA-48 has it: the character, then CSI (count - 1) b.
bool HasEcmaRepeat() {
  if (!HasString("rep")) return false;
  const std::string_view rep = tigetstr("rep");
  return rep.starts_with("%p1%c\x1b[") && rep.ends_with("%db");
}

bool IsLinuxConsoleName(const std::string& term) { return term == "linux" || term.rfind("linux-", 0) == 0; }

// A virtual console answers the keyboard-type request; a pseudo-terminal or a serial line does not.
bool IsLinuxConsoleDevice(int fd) {
  char type = 0;
  return ioctl(fd, KDGKBTYPE, &type) == 0 && (type == KB_101 || type == KB_84);
}

// The codeset of the locale the environment asks for, leaving the program's own locale as it was.
std::string CodesetOfEnvironment() {
  const char* current = std::setlocale(LC_CTYPE, nullptr);
  const std::string saved = current ? current : "C";
  std::string codeset;
  if (std::setlocale(LC_CTYPE, "") != nullptr) codeset = nl_langinfo(CODESET);
  std::setlocale(LC_CTYPE, saved.c_str());
  return codeset;
}

bool IsUtf8(std::string_view codeset) { return codeset == "UTF-8" || codeset == "utf-8" || codeset == "utf8"; }

// Terminals that honour DECSCUSR though their terminfo entries have no Ss: a whole name, or a
// prefix ending in '*'.
constexpr std::array<std::string_view, 3> kCursorShapeTerminals = {"xterm-kitty", "rxvt-unicode*", "mlterm*"};

bool NameMatches(std::string_view term, std::string_view pattern) {
  if (pattern.ends_with('*')) return term.starts_with(pattern.substr(0, pattern.size() - 1));
  return term == pattern;
}

bool KnownToHonourCursorShapes(const std::string& term) {
  for (std::string_view pattern : kCursorShapeTerminals) {
    if (NameMatches(term, pattern)) return true;
  }
  return false;
}

// GNU screen shows no 24-bit colour, whatever the terminal it was started from exported.
bool InsideScreen(const TerminalFacts& facts) { return facts.insideScreen || facts.term.starts_with("screen"); }

ColorDepth DepthOfEntry(const TerminalFacts& facts) {
  const bool wantsDirect = (facts.colorTerm == "truecolor" || facts.colorTerm == "24bit") && !InsideScreen(facts);
  if (facts.rgb || (wantsDirect && facts.colors >= 256)) return ColorDepth::TrueColor;
  if (facts.colors >= 256) return ColorDepth::Palette256;
  if (facts.colors >= 16) return ColorDepth::Ansi16;
  if (facts.colors >= 8) return ColorDepth::Ansi8;
  return ColorDepth::None;
}

}  // namespace

TerminalFacts ReadTerminalFacts(int fd) {
  TerminalFacts facts;
  facts.term = Env("TERM");
  facts.colorTerm = Env("COLORTERM");
  facts.linuxConsole = IsLinuxConsoleDevice(fd);
  facts.insideScreen = !Env("STY").empty();
  facts.codeset = CodesetOfEnvironment();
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
    facts.acsc = StringOf("acsc");
    facts.enterAcs = StringOf("smacs");
    facts.exitAcs = StringOf("rmacs");
    facts.enableAcs = StringOf("enacs");
  });
  return facts;
}

RenderCaps DecideRenderCaps(const TerminalFacts& facts) {
  RenderCaps caps;  // xterm's
  const bool onLinuxConsole = facts.linuxConsole || IsLinuxConsoleName(facts.term);
  caps.utf8 = facts.codeset.empty() || IsUtf8(facts.codeset);
  if (!caps.utf8) caps.codeset = facts.codeset;
  if (facts.entryFound) {
    caps.autoMargins = facts.autoMargins;
    caps.lateWrap = facts.lateWrap;
    // Inside GNU screen the entry may be the outer terminal's (TERM=xterm-256color set there),
    // but screen itself erases in the default colours.
    caps.backColorErase = facts.backColorErase && !InsideScreen(facts);
    caps.eraseChars = facts.eraseChars;
    caps.repeatChar = facts.repeatChar && !caps.utf8 && !onLinuxConsole;
    caps.acsc = facts.acsc;
    caps.enterAcs = facts.enterAcs;
    caps.exitAcs = facts.exitAcs;
    caps.enableAcs = facts.enableAcs;
  } else {
    caps.acsc = "``aaffggjjkkllmmnnooppqqrrssttuuvvwwxxyyzz{{||}}~~";  // the VT100's own set
    caps.enterAcs = "\x1b(0";
    caps.exitAcs = "\x1b(B";
  }
  if (onLinuxConsole) {
    caps.colors = ColorDepth::Ansi8Bold;
  } else if (!facts.entryFound) {
    caps.colors = ColorDepth::Ansi16;
  } else {
    caps.colors = DepthOfEntry(facts);
  }
  if (onLinuxConsole) {
    caps.shapes = CursorShapes::LinuxConsole;
  } else if (facts.hasSs || KnownToHonourCursorShapes(facts.term)) {
    caps.shapes = CursorShapes::Decscusr;
  } else {
    caps.shapes = CursorShapes::None;
  }
  // A run of full blocks shows seams in many fonts (a line between rows, gaps beside the glyph);
  // a blank painted in the block's colour fills its whole cell everywhere, in fewer bytes.
  caps.paintFullBlocks = true;
  // The console cannot change its size on request.
  caps.mayRequestResize = !onLinuxConsole;
  return caps;
}

}  // namespace envelope::platform
