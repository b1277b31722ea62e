// LPT1=cups:... as the printer target: queue, instance, format and media, or nothing valid.
#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "platform/printer/cups/cups_languages.hpp"
#include "platform/printer/printer_port_factory.hpp"
#include "platform/printer/printer_target.hpp"

namespace envelope::platform {
namespace {

using Kind = PrinterTarget::Kind;
using Format = PrinterTarget::Format;

struct CupsTargetCase {
  const char* value;
  bool valid;
  const char* queue = "";
  const char* instance = "";
  Format format = Format::Auto;
  std::optional<std::string> media = std::nullopt;
};

TEST(CupsTarget, Forms) {
  const CupsTargetCase cases[] = {
      {"cups:", true},
      {"cups:office", true, "office"},
      {"cups:office/duplex", true, "office", "duplex"},
      {"cups:Büro-2", true, "Büro-2"},
      {"cups:office?format=pcl", true, "office", "", Format::Pcl},
      {"cups:office?format=pdf&media=com10", true, "office", "", Format::Pdf, "com10"},
      {"cups:office?media=a4&format=auto", true, "office", "", Format::Auto, "a4"},
      {"cups:?format=pdf", true, "", "", Format::Pdf},
      {"cups:?media=dl", true, "", "", Format::Auto, "dl"},
      {"cups:office?media=tabloid", false},
      {"cups:office?%66ormat=p%63l", true, "office", "", Format::Pcl},
      {"cups:office?format=ps", false},
      {"cups:office?format=", false},
      {"cups:office?format=pcl&format=pdf", false},
      {"cups:office?media=a4&media=dl", false},
      {"cups:office?media=", false},
      {"cups:office?colour=red", false},
      {"cups:office?", false},
      {"cups:office?format=pcl&", false},
      {"cups:office&format=pcl", true, "office&format=pcl"},  // a name lpadmin allows
      {"cups:/duplex", false},
      {"cups:office/", false},
      {"cups:office/a/b", false},
      {"cups:my office", false},
      {"cups:office#2", false},
      {"cups:o'ffice", false},
      {"cups:office\\2", false},
      {"cups:off\tice", false},
      {"cups:office;rm -rf ~", false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.value);
    const PrinterTarget t = ParsePrinterTarget(c.value);
    if (!c.valid) {
      EXPECT_EQ(t.kind, Kind::Invalid);
      continue;
    }
    ASSERT_EQ(t.kind, Kind::Cups);
    EXPECT_EQ(t.queue, c.queue);
    EXPECT_EQ(t.instance, c.instance);
    EXPECT_EQ(t.format, c.format);
    EXPECT_EQ(t.media, c.media);
  }
}

TEST(CupsTarget, NamesUpToTheLongestAQueueMayHave) {
  const std::string longest(127, 'q');
  EXPECT_EQ(ParsePrinterTarget(("cups:" + longest).c_str()).kind, Kind::Cups);
  EXPECT_EQ(ParsePrinterTarget(("cups:" + longest + "q").c_str()).kind, Kind::Invalid);
}

TEST(CupsTarget, AnInvalidTargetIsUnavailableAtOnce) {
  EXPECT_EQ(MakePrinterPort("cups:office?format=ps")->Open(), PortStatus::Unavailable);
}

struct LanguageCase {
  const char* makeAndModel;
  const char* deviceId;
  bool pcl;
};

TEST(CupsPrinterLanguages, PclFromTheDeviceIdOrTheMakeAndModel) {
  const LanguageCase cases[] = {
      {"Local Raw Printer", "", true},
      {"HP LaserJet 4 Plus", "", true},
      {"HP LASERJET 1320", "", true},
      {"Generic PCL Laser Printer", "", true},
      {"Generic PCL 5e Printer", "", true},
      {"Kyocera ECOSYS (PCL5E)", "", true},
      {"Generic PCL 6/PCL XL Printer", "", false},
      {"HP Color LaserJet-style PCLm", "", true},  // a LaserJet
      {"Generic PCLm Printer", "", false},
      {"Generic PostScript Printer", "", false},
      {"Office Printer", "MFG:Acme;MDL:3000;CMD:PJL,PCL,POSTSCRIPT;", true},
      {"Office Printer", "MFG:Acme;CMD:PCL5E,PJL;MDL:3000;", true},
      {"Office Printer", "mfg:acme;command set: pjl, pcl5c ;", true},
      {"Office Printer", "MFG:Acme;MDL:3000;CMD:PJL,PCLXL;", false},
      {"Office Printer", "MFG:Acme;CMD:PCLM,PWGRASTER,URF;", false},
      {"Office Printer", "MFG:Acme;MDL:PCL Compatible;CMD:POSTSCRIPT;", false},  // not the command set
      {"Office Printer", "", false},
      {"", "", false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.makeAndModel) + " | " + c.deviceId);
    EXPECT_EQ(SpeaksPcl(c.makeAndModel, c.deviceId), c.pcl);
  }
}

}  // namespace
}  // namespace envelope::platform
