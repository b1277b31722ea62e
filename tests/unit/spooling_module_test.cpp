// The printer module as the program loads it: the real envelope-spooling.so through dlopen and
// its plain C table, loaded at the first open and not before, and the modules it must refuse.
#include <dlfcn.h>
#include <stdlib.h>

#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "platform/printer/module_port.hpp"
#include "platform/printer/spooling_module_loader.hpp"
#include "temp_dir.hpp"

namespace envelope::platform {
namespace {

namespace fs = std::filesystem;

class SpoolingModule : public ::testing::Test {
 protected:

  static PrinterTarget Pdf(const fs::path& path) {
    PrinterTarget target;
    target.kind = PrinterTarget::Kind::Pdf;
    target.path = path.string();
    return target;
  }
  static bool Loaded(const char* path) {
    void* handle = ::dlopen(path, RTLD_NOW | RTLD_NOLOAD);
    if (handle != nullptr) ::dlclose(handle);  // only the reference just taken
    return handle != nullptr;
  }

  test::TempDir temp_;  // the test's own folder, removed with all in it at the end

  const fs::path dir_ = temp_.Path();
};

TEST_F(SpoolingModule, IsLoadedAtTheFirstOpenAndPrintsThroughItsTable) {
  const bool loadedBefore = Loaded(ENVELOPE_SPOOLING_MODULE);
  ModulePort port(fs::path(ENVELOPE_SPOOLING_MODULE), Pdf(dir_ / "run.pdf"), {});
  EXPECT_EQ(port.Describe(), "pdf:" + (dir_ / "run.pdf").string()) << "the program's words before the load";
  if (!loadedBefore) {
    EXPECT_FALSE(Loaded(ENVELOPE_SPOOLING_MODULE)) << "making the port loads nothing";
  }

  ASSERT_EQ(port.Open(), PortStatus::Ok) << port.Reason();
  EXPECT_TRUE(Loaded(ENVELOPE_SPOOLING_MODULE));
  for (const char c : std::string("\x1b&l1OBox 42\r\n\f")) {
    ASSERT_EQ(port.WriteByte(static_cast<std::uint8_t>(c)), PortStatus::Ok);
  }
  ASSERT_EQ(port.EndJob(), PortStatus::Ok) << port.Reason();
  EXPECT_EQ(port.Idle(), PortStatus::Ok);
  std::ifstream in(dir_ / "run.pdf", std::ios::binary);
  EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}).substr(0, 5), "%PDF-");
  EXPECT_EQ(port.Describe(), "pdf:" + (dir_ / "run.pdf").string()) << "now the module's words";
  EXPECT_EQ(port.EndOfRunReport(), "");
  port.Close();
}

// Statuses and texts come back across the seam, a text longer than any first guess whole.
TEST_F(SpoolingModule, StatusesAndTextsCrossTheSeam) {
  const fs::path deep = dir_ / std::string(150, 'd') / std::string(150, 'e') / "run.pdf";
  ModulePort port(fs::path(ENVELOPE_SPOOLING_MODULE), Pdf(deep), {});
  EXPECT_EQ(port.Open(), PortStatus::Unavailable);
  EXPECT_EQ(port.Reason(), std::strerror(ENOENT));
  EXPECT_EQ(port.Describe(), "pdf:" + deep.string());
}

TEST_F(SpoolingModule, ModulesThatCannotServeAreRefusedSayingWhy) {
  struct Case {
    fs::path module;
    std::string reason;  // how the reason begins or ends
    bool atEnd;
  };
  const Case cases[] = {
      {OTHER_VERSION_MODULE,
       ": printer module version " + std::to_string(ENVELOPE_SPOOLING_VERSION + 1) + ", this program needs " +
           std::to_string(ENVELOPE_SPOOLING_VERSION),
       true},
      {NO_ENTRY_MODULE, std::string(": no ") + ENVELOPE_SPOOLING_SYMBOL, true},
      {dir_ / "envelope-spooling.so", (dir_ / "envelope-spooling.so").string(), false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.module.string());
    std::string reason;
    EXPECT_EQ(LoadSpoolingModule(c.module, reason), nullptr);
    ASSERT_GE(reason.size(), c.reason.size());
    if (c.atEnd) {
      EXPECT_EQ(reason.substr(reason.size() - c.reason.size()), c.reason);
    } else {
      EXPECT_EQ(reason.rfind(c.reason, 0), 0u) << reason;
    }
    ModulePort port(c.module, Pdf(dir_ / "run.pdf"), {});
    EXPECT_EQ(port.Open(), PortStatus::Unavailable);
    EXPECT_EQ(port.Reason(), reason);
    EXPECT_EQ(port.Describe(), "pdf:" + (dir_ / "run.pdf").string());
    EXPECT_FALSE(fs::exists(dir_ / "run.pdf"));
  }
}

TEST(SpoolingModuleFile, ExportsItsEntriesAndNothingElseOfCxx) {
  struct Case {
    const char* module;
    std::vector<const char*> entries;
    const char* hidden;  // a function of the ports, linked in from the static parts
  };
  const Case cases[] = {
      {ENVELOPE_SPOOLING_MODULE, {ENVELOPE_SPOOLING_SYMBOL, ENVELOPE_DRAWING_SYMBOL}, "_ZN8envelope8platform7PdfPort4OpenEv"},
      {ENVELOPE_CUPS_MODULE, {ENVELOPE_CUPS_SYMBOL, ENVELOPE_PRINTERS_SYMBOL}, "_ZN8envelope8platform8CupsPort4OpenEv"},
      {ENVELOPE_IPP_MODULE, {ENVELOPE_IPP_SYMBOL}, "_ZN8envelope8platform7IppPort4OpenEv"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.module);
    void* module = ::dlopen(c.module, RTLD_NOW | RTLD_LOCAL);
    ASSERT_NE(module, nullptr) << ::dlerror();
    for (const char* entry : c.entries) EXPECT_NE(::dlsym(module, entry), nullptr) << entry;
    EXPECT_EQ(::dlsym(module, c.hidden), nullptr);
    ::dlclose(module);
  }
}

}  // namespace
}  // namespace envelope::platform
