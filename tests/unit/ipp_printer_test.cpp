// What a job for a driverless printer is made of, from what the printer lists: the document
// format, the printer's name for the paper, the raster's resolution and colour space, and the
// status its state reasons stand for.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/printer/cups/ipp_printer.hpp"

namespace envelope::platform {
namespace {

TEST(IppDocumentFormat, PdfBeforeRasterBeforePclAndOnlyWhatThePrinterLists) {
  struct Case {
    std::vector<std::string> listed;
    std::optional<IppDocument> chosen;
    const char* mimeType;
  };
  const Case cases[] = {
      {{"application/octet-stream", "image/pwg-raster", "application/pdf"}, IppDocument::Pdf, "application/pdf"},
      {{"image/urf", "image/pwg-raster", "application/vnd.hp-PCL"}, IppDocument::PwgRaster, "image/pwg-raster"},
      {{"application/vnd.hp-PCL", "application/postscript"}, IppDocument::Pcl, "application/vnd.hp-PCL"},
      {{"application/postscript", "image/urf", "application/vnd.hp-pclxl"}, std::nullopt, ""},
      {{}, std::nullopt, ""},
  };
  for (const auto& c : cases) {
    const auto chosen = ChooseDocumentFormat(c.listed);
    ASSERT_EQ(chosen.has_value(), c.chosen.has_value()) << c.mimeType;
    if (!chosen) continue;
    EXPECT_EQ(chosen->document, *c.chosen);
    EXPECT_EQ(chosen->mimeType, c.mimeType) << "as the printer spells it";
  }
}

TEST(IppMedia, ThePrintersOwnNameForThePaperBySize) {
  struct Case {
    pcl::Paper paper;
    std::vector<std::string> supported;
    std::optional<std::string> name;
  };
  const Case cases[] = {
      {pcl::Paper::Com10, {"na_letter_8.5x11in", "na_number-10_4.125x9.5in"}, "na_number-10_4.125x9.5in"},
      {pcl::Paper::Com10, {"env_10_4.125x9.5in"}, "env_10_4.125x9.5in"},  // another name, the same size
      {pcl::Paper::DL, {"iso_dl_110x220mm"}, "iso_dl_110x220mm"},
      {pcl::Paper::Monarch, {"na_letter_8.5x11in", "iso_dl_110x220mm"}, std::nullopt},
      {pcl::Paper::C5, {"custom_min_3x5in", "custom_max_8.5x14in"}, "iso_c5_162x229mm"},  // in the printer's range
      {pcl::Paper::A4, {"custom_min_3x5in", "custom_max_8x10in"}, std::nullopt},           // beyond it
      {pcl::Paper::Letter, {}, std::nullopt},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(pcl::SizeOf(c.paper).name);
    EXPECT_EQ(MatchMedia(c.paper, c.supported), c.name);
  }
  EXPECT_EQ(EnvelopeMediaNames({"na_letter_8.5x11in", "iso_a4_210x297mm", "na_number-10_4.125x9.5in",
                                "iso_dl_110x220mm"}),
            "com10 dl");
  EXPECT_EQ(EnvelopeMediaNames({"na_letter_8.5x11in"}), "");
}

TEST(IppRaster, TheLowestResolutionOfAtLeast300ElseTheHighestAndAColourSpaceTheProgramWrites) {
  const std::pair<std::vector<int>, int> resolutions[] = {
      {{300, 600}, 300}, {{600, 1200}, 600}, {{150, 200}, 200}, {{1200}, 0}, {{}, 0}, {{600, 150, 360}, 360}};
  for (const auto& [listed, chosen] : resolutions) EXPECT_EQ(ChooseRasterResolution(listed), chosen);
  EXPECT_EQ(ChooseRasterType({"srgb_8", "sgray_8"}), "sgray_8");
  EXPECT_EQ(ChooseRasterType({"srgb_8", "black_1"}), "black_1");
  EXPECT_EQ(ChooseRasterType({"srgb_8"}), "srgb_8");
  EXPECT_EQ(ChooseRasterType({"cmyk_8", "adobe-rgb_16"}), "");
}

TEST(IppPrinterState, ThePrintersWordsAndTheStatusTheyStandFor) {
  EXPECT_EQ(PrinterStateText("  Paper jam in tray 1\n", {"media-jam-error"}), "Paper jam in tray 1 (media-jam-error)");
  EXPECT_EQ(PrinterStateText("", {"toner-low-warning", "door-open-error"}), "toner-low-warning, door-open-error");
  EXPECT_EQ(PrinterStateText("Idle.", {}), "Idle.");
  const std::pair<std::vector<std::string>, PortStatus> statuses[] = {
      {{"media-empty-error"}, PortStatus::OutOfPaper}, {{"toner-low-warning", "media-needed"}, PortStatus::OutOfPaper},
      {{"media-jam-report"}, PortStatus::Fault},       {{"cover-open-error"}, PortStatus::Fault},
      {{"aborted-by-system"}, PortStatus::IoError},    {{}, PortStatus::IoError},
  };
  for (const auto& [reasons, status] : statuses) EXPECT_EQ(StatusOfReasons(reasons), status);
}

}  // namespace
}  // namespace envelope::platform
