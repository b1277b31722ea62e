// Drawing printed pages: the faces standing in for the printer's fonts, the PDF and PNG files.
#include <cairo.h>
#include <fontconfig/fontconfig.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <regex>
#include <string>
#include <vector>

#include "drawing/face_metrics.hpp"
#include "drawing/font_faces.hpp"
#include "drawing/page_render.hpp"
#include "drawing/pdf_document.hpp"
#include "codepage/pc8_glyphs.hpp"
#include "codepage/symbol_sets.hpp"
#include "drawing/printed_pages.hpp"
#include "pdf_words.hpp"
#include "codepage/screen_glyphs.hpp"

namespace envelope::drawing {
namespace {

using codepage::Pc8Prints;
using pcl::Font;
using pcl::Orientation;
using pcl::Page;
using pcl::Paper;
using TextRun = pcl::Run;
using pcl::Spacing;
using pcl::Typeface;
using pcl::Weight;

const Font kCourier{Typeface::Courier, Spacing::Fixed, 12.0, 10.0};
const Font kTimes{Typeface::CgTimes, Spacing::Proportional, 12.0, 10.0};

// A run as the interpreter places it: fixed fonts move by 30 dots, proportional ones by the
// substitute's advances.
TextRun MakeRun(const Font& font, int x, int y, const std::string& text) {
  TextRun run{font, x, y, text, {}};
  const FaceMetrics metrics;
  for (const char c : text) {
    run.advances.push_back(font.spacing == Spacing::Fixed ? 30 : metrics.AdvanceDots(font, static_cast<std::uint8_t>(c)));
  }
  return run;
}

Page LandscapePage(Paper paper, std::vector<TextRun> runs) {
  Page page;
  page.paper = paper;
  page.orientation = Orientation::Landscape;
  page.runs = std::move(runs);
  return page;
}

// A file removed at the end of the test.
class TempFile {
 public:
  explicit TempFile(const std::string& suffix) {
    char name[] = "/tmp/drawing_testXXXXXX";
    const int fd = mkstemp(name);
    if (fd >= 0) close(fd);
    unlink(name);
    path_ = std::string(name) + suffix;
  }
  ~TempFile() { std::remove(path_.c_str()); }
  const std::string& Path() const { return path_; }
  void Write(const std::string& bytes) const { std::ofstream(path_, std::ios::binary) << bytes; }

 private:
  std::string path_;
};

std::string Name(Typeface typeface) { return typeface == Typeface::Courier ? "Courier" : "CgTimes"; }

// Both typefaces in both weights in every symbol set.
std::vector<Font> EveryFont() {
  std::vector<Font> fonts;
  for (const codepage::SymbolSetInfo& info : codepage::AllSymbolSets()) {
    for (const Typeface typeface : {Typeface::Courier, Typeface::CgTimes}) {
      for (const Weight weight : {Weight::Medium, Weight::Bold}) {
        Font font;
        font.typeface = typeface;
        font.weight = weight;
        font.symbolSet = info.set;
        fonts.push_back(font);
      }
    }
  }
  return fonts;
}

// Every byte that prints has a glyph to draw, in each typeface: from the substitute, or from a
// fallback face that has it (box drawing, card suits, notes).
TEST(FontFaces, EveryPrintedByteHasAGlyph) {
  const FontFaces& faces = DefaultFaces();
  for (const Typeface typeface : {Typeface::Courier, Typeface::CgTimes}) {
    for (int code = 1; code <= 0xFE; ++code) {
      if (!Pc8Prints(static_cast<std::uint8_t>(code))) continue;
      const FaceGlyph& glyph = faces.Glyph(typeface, static_cast<std::uint8_t>(code));
      EXPECT_TRUE(glyph.face != nullptr && glyph.index != 0)
          << Name(typeface) << " has no glyph for " << std::hex << code << " (U+" << std::hex
          << static_cast<unsigned>(codepage::Cp437Glyph(static_cast<std::uint8_t>(code))) << ")";
      EXPECT_GT(glyph.advanceEm, 0.0) << Name(typeface) << " " << std::hex << code;
    }
  }
}

// The same in every other symbol set: each code with ink in the set has a glyph, the set's own
// character (the substitutes' Latin 2, Greek and Cyrillic, or a fallback's), in both weights.
TEST(FontFaces, EveryPrintedCodeOfEverySymbolSetHasAGlyph) {
  const FontFaces& faces = DefaultFaces();
  for (const Font& font : EveryFont()) {
    const char* id = codepage::InfoOf(font.symbolSet).id;
    for (int code = 0x21; code <= 0xFF; ++code) {
      if (!codepage::LeavesInk(font.symbolSet, static_cast<std::uint8_t>(code))) continue;
      const FaceGlyph& glyph = faces.Glyph(font, static_cast<std::uint8_t>(code));
      EXPECT_TRUE(glyph.face != nullptr && glyph.index != 0)
          << Name(font.typeface) << " in " << id << " has no glyph for " << std::hex << code << " (U+"
          << static_cast<unsigned>(codepage::CharacterOf(font.symbolSet, static_cast<std::uint8_t>(code))) << ")";
    }
  }
  // A code PC-8 and Latin 2 give different characters draws different glyphs: F8h is ° and ř.
  Font latin2;
  latin2.symbolSet = codepage::SymbolSet::Latin2;
  EXPECT_NE(faces.Glyph(latin2, 0xF8).index, faces.Glyph(Typeface::Courier, 0xF8).index);
}

// The substitutes found through the font folders alone are the faces the system's whole
// configuration gives: every code of every symbol set, both typefaces and weights, draws the
// same glyph of the same file either way.
TEST(FontFaces, TheFontFoldersGiveTheFacesOfTheWholeConfiguration) {
  const FontFaces& quick = DefaultFaces();
  const FontFaces whole(StandardSubstitutes(), FontLookup::SystemConfiguration);
  for (const Font& font : EveryFont()) {
    for (int code = 0; code <= 0xFF; ++code) {
      const FaceGlyph& a = quick.Glyph(font, static_cast<std::uint8_t>(code));
      const FaceGlyph& b = whole.Glyph(font, static_cast<std::uint8_t>(code));
      const std::string where = Name(font.typeface) + (font.weight == Weight::Bold ? " bold " : " ") +
                                codepage::InfoOf(font.symbolSet).id + " " + std::to_string(code);
      ASSERT_EQ(a.faceId < 0, b.faceId < 0) << where;
      if (a.faceId < 0) continue;
      EXPECT_EQ(quick.FileOf(a.faceId), whole.FileOf(b.faceId)) << where;
      EXPECT_EQ(a.index, b.index) << where;
      EXPECT_EQ(a.advanceEm, b.advanceEm) << where;
    }
  }
}

// An installed family with letters but without the smiling face (01h), if there is one.
std::string FamilyWithoutSmilingFace() {
  FcPattern* pattern = FcPatternCreate();
  FcPatternAddBool(pattern, FC_SCALABLE, FcTrue);
  FcObjectSet* objects = FcObjectSetBuild(FC_FAMILY, FC_CHARSET, nullptr);
  FcConfig* config = FcInitLoadConfigAndFonts();  // not the process's: that one is never freed
  FcFontSet* fonts = FcFontList(config, pattern, objects);
  std::string found;
  for (int i = 0; fonts != nullptr && i < fonts->nfont && found.empty(); ++i) {
    FcCharSet* charset = nullptr;
    FcChar8* family = nullptr;
    if (FcPatternGetCharSet(fonts->fonts[i], FC_CHARSET, 0, &charset) != FcResultMatch ||
        FcPatternGetString(fonts->fonts[i], FC_FAMILY, 0, &family) != FcResultMatch) continue;
    if (FcCharSetHasChar(charset, 'A') && !FcCharSetHasChar(charset, 0x263A)) found = reinterpret_cast<const char*>(family);
  }
  if (fonts != nullptr) FcFontSetDestroy(fonts);
  FcObjectSetDestroy(objects);
  FcPatternDestroy(pattern);
  FcConfigDestroy(config);
  return found;
}

// A substitute without the PC's symbols gets them from other faces.
TEST(FontFaces, GlyphsMissingInTheSubstituteComeFromAFallbackFace) {
  const std::string family = FamilyWithoutSmilingFace();
  if (family.empty()) GTEST_SKIP() << "every installed family has U+263A";
  const FontFaces faces({{Typeface::Courier, {family.c_str()}, "monospace"}, {Typeface::CgTimes, {family.c_str()}, "serif"}});
  for (const Typeface typeface : {Typeface::Courier, Typeface::CgTimes}) {
    const int primary = faces.PrimaryFace(typeface);
    ASSERT_GE(primary, 0);
    EXPECT_EQ(faces.FamilyOf(primary), family);
    for (int code = 1; code <= 0xFE; ++code) {
      if (!Pc8Prints(static_cast<std::uint8_t>(code))) continue;
      const FaceGlyph& glyph = faces.Glyph(typeface, static_cast<std::uint8_t>(code));
      EXPECT_TRUE(glyph.face != nullptr && glyph.index != 0) << family << " " << std::hex << code;
    }
    const int smile = faces.Glyph(typeface, 0x01).faceId;
    EXPECT_NE(smile, primary) << family << " has no smiling face";
    EXPECT_NE(faces.FamilyOf(smile), family);
  }
}

TEST(FontFaces, SubstitutesHaveTheTypefacesMetrics) {
  const FontFaces& faces = DefaultFaces();
  const std::string courier = faces.FamilyOf(faces.PrimaryFace(Typeface::Courier));
  const std::string times = faces.FamilyOf(faces.PrimaryFace(Typeface::CgTimes));
  EXPECT_TRUE(courier == "Nimbus Mono PS" || courier == "Liberation Mono") << courier;
  EXPECT_TRUE(times == "Nimbus Roman" || times == "Liberation Serif") << times;
  // Courier's metric: every character 0.6 em, also the letters of code page 437's upper half.
  for (const char* text : {"AMWimw0.", "\x82\x81\x9b"}) {
    for (const char* c = text; *c != 0; ++c) {
      EXPECT_DOUBLE_EQ(faces.Glyph(Typeface::Courier, static_cast<std::uint8_t>(*c)).advanceEm, 0.6) << *c;
    }
  }
}

// Advances the interpreter places proportional text with: Times widths at 12 pt (50 dots an
// em), rounded to the dot.
TEST(FaceMetrics, TimesAdvancesAtTwelvePointRoundedToTheDot) {
  const FaceMetrics metrics;
  struct Case {
    char code;
    int dots;
  };
  for (const Case& c : {Case{'M', 44}, Case{'i', 14}, Case{'a', 22}, Case{'W', 47}}) {
    EXPECT_EQ(metrics.AdvanceDots(kTimes, static_cast<std::uint8_t>(c.code)), c.dots) << c.code;
  }
  Font big = kTimes;
  big.pointSize = 24.0;
  EXPECT_EQ(metrics.AdvanceDots(big, 'M'), 89);  // 0.889 em at 100 dots
  EXPECT_EQ(metrics.AdvanceDots(kCourier, 'M'), 30);
}

// Bold text is drawn with the substitute's bold face and advances by its widths (Times Bold:
// a 0.5 em, M 0.944 em, W 1.0 em); Courier bold keeps its fixed pitch.
TEST(FaceMetrics, BoldUsesTheBoldFaceAndItsWidths) {
  const FontFaces& faces = DefaultFaces();
  for (const Typeface typeface : {Typeface::Courier, Typeface::CgTimes}) {
    const int medium = faces.PrimaryFace(typeface);
    const int bold = faces.PrimaryFace(typeface, Weight::Bold);
    ASSERT_GE(bold, 0) << Name(typeface);
    EXPECT_NE(bold, medium) << Name(typeface);
    EXPECT_EQ(faces.FamilyOf(bold), faces.FamilyOf(medium));
    EXPECT_NE(faces.FileOf(bold).find("Bold"), std::string::npos) << faces.FileOf(bold);
  }
  const FaceMetrics metrics;
  Font times = kTimes;
  times.weight = Weight::Bold;
  for (const auto& [code, dots] : {std::pair{'a', 25}, std::pair{'M', 47}, std::pair{'W', 50}}) {
    EXPECT_EQ(metrics.AdvanceDots(times, static_cast<std::uint8_t>(code)), dots) << code;
  }
  Font courier = kCourier;
  courier.weight = Weight::Bold;
  EXPECT_EQ(metrics.AdvanceDots(courier, 'M'), 30);
}

// The page and the screen show every code that prints as the same character.
TEST(Pc8Glyphs, AgreeWithTheScreensCodePage) {
  for (int code = 1; code <= 0xFE; ++code) {
    EXPECT_EQ(codepage::Cp437Glyph(static_cast<std::uint8_t>(code)), codepage::Cp437ToUnicode(static_cast<std::uint8_t>(code)))
        << std::hex << code;
  }
  EXPECT_EQ(codepage::Cp437Glyph(0x7F), U'\u2302');
  EXPECT_EQ(codepage::Cp437Glyph(0xFE), U'\u25A0');
  EXPECT_EQ(codepage::Cp437Glyph(0x01), U'\u263A');
}

struct PaperCase {
  Paper paper;
  const char* name;
  double width, height;  // points, landscape
};

class PdfPaper : public testing::TestWithParam<PaperCase> {};

// The MediaBox of every page of a PDF as cairo writes it.
std::vector<std::pair<double, double>> MediaBoxes(const std::string& pdf) {
  std::vector<std::pair<double, double>> boxes;
  const std::string key = "/MediaBox [ ";
  for (auto at = pdf.find(key); at != std::string::npos; at = pdf.find(key, at + 1)) {
    double x0, y0, x1, y1;
    if (std::sscanf(pdf.c_str() + at + key.size(), "%lf %lf %lf %lf", &x0, &y0, &x1, &y1) == 4) boxes.push_back({x1 - x0, y1 - y0});
  }
  return boxes;
}

TEST_P(PdfPaper, PageIsThePaperInLandscape) {
  const PaperCase& c = GetParam();
  const std::string pdf = RenderPdf({LandscapePage(c.paper, {MakeRun(kCourier, 600, 300, "Box")})});
  const auto boxes = MediaBoxes(pdf);
  ASSERT_EQ(boxes.size(), 1u);
  EXPECT_NEAR(boxes[0].first, c.width, 0.01);
  EXPECT_NEAR(boxes[0].second, c.height, 0.01);
}

INSTANTIATE_TEST_SUITE_P(Papers, PdfPaper,
                         testing::Values(PaperCase{Paper::Letter, "Letter", 792, 612}, PaperCase{Paper::A4, "A4", 841.89, 595.28},
                                         PaperCase{Paper::Com10, "Com10", 684, 297}, PaperCase{Paper::Monarch, "Monarch", 540, 279},
                                         PaperCase{Paper::DL, "DL", 623.62, 311.81}, PaperCase{Paper::C5, "C5", 649.13, 459.21}),
                         [](const testing::TestParamInfo<PaperCase>& info) { return std::string(info.param.name); });

TEST(RenderPdf, PagesOfDifferentPapersKeepTheirSizes) {
  const Page portrait{Paper::A4, Orientation::Portrait, 0, 0, {MakeRun(kCourier, 300, 300, "Up")}, {}};
  const std::string pdf = RenderPdf({LandscapePage(Paper::Letter, {MakeRun(kCourier, 600, 300, "One")}), portrait,
                                     LandscapePage(Paper::Com10, {MakeRun(kCourier, 600, 300, "Three")})});
  const auto boxes = MediaBoxes(pdf);
  ASSERT_EQ(boxes.size(), 3u);
  EXPECT_NEAR(boxes[0].first, 792, 0.01);
  EXPECT_NEAR(boxes[1].first, 595.28, 0.01);
  EXPECT_NEAR(boxes[1].second, 841.89, 0.01);
  EXPECT_NEAR(boxes[2].second, 297, 0.01);
  EXPECT_TRUE(RenderPdf({}).empty());
}

TEST(RenderPdf, FontsAreEmbeddedAsSubsets) {
  const std::string pdf = RenderPdf({LandscapePage(Paper::Letter, {MakeRun(kTimes, 660, 887, "Order Desk"),
                                                                   MakeRun(kCourier, 660, 937, "Box 42 \xcd\x01")})});
  EXPECT_NE(pdf.find("/FontFile"), std::string::npos);  // FontFile, FontFile2 or FontFile3: the font program
  // A subset's name is a tag of six capitals, '+' and the font's name.
  EXPECT_TRUE(std::regex_search(pdf, std::regex("/FontName /[A-Z]{6}\\+")));
  EXPECT_NE(pdf.find("/ToUnicode"), std::string::npos);
}

// cairo writes a document in thousands of pieces of a few bytes; the sink gets them gathered
// into large ones (one write(2) each for a file), the whole document in order.
TEST(PdfDocument, HandsTheSinkLargePieces) {
  constexpr int kPages = 400;
  std::vector<std::size_t> pieces;
  std::string pdf;
  PdfDocument document([&](std::string_view bytes) {
    pieces.push_back(bytes.size());
    pdf.append(bytes);
    return 0;
  });
  for (int i = 0; i < kPages; ++i) {
    ASSERT_TRUE(document.AddPage(LandscapePage(Paper::Com10, {MakeRun(kTimes, 660, 887, "Envelope " + std::to_string(i)),
                                                               MakeRun(kTimes, 660, 937, "7 Main Street")})));
  }
  ASSERT_TRUE(document.Finish());
  ASSERT_GT(pdf.size(), 2 * PdfDocument::kSinkPiece);
  ASSERT_GE(pieces.size(), 2u);
  for (std::size_t i = 0; i + 1 < pieces.size(); ++i) EXPECT_GE(pieces[i], PdfDocument::kSinkPiece) << "piece " << i;
  EXPECT_LE(pieces.size(), pdf.size() / PdfDocument::kSinkPiece + 1);
  EXPECT_EQ(pdf.rfind("%PDF-", 0), 0u);
  EXPECT_NE(pdf.find("%%EOF", pdf.size() - 8), std::string::npos);
  EXPECT_EQ(MediaBoxes(pdf).size(), static_cast<std::size_t>(kPages));
}

// A sink that fails fails the document with the sink's reason: nothing more is handed to it.
TEST(PdfDocument, AFailingSinkFailsTheDocument) {
  int calls = 0;
  PdfDocument document([&](std::string_view) {
    ++calls;
    return ENOSPC;
  });
  EXPECT_EQ(document.Error(), 0);
  bool added = true;
  for (int i = 0; i < 200 && added; ++i) added = document.AddPage(LandscapePage(Paper::Letter, {MakeRun(kCourier, 600, 300, "Page")}));
  EXPECT_FALSE(added && document.Finish());
  EXPECT_EQ(calls, 1);
  EXPECT_EQ(document.Error(), ENOSPC);  // the sink's own reason, not cairo's
}

// The typed characters come back out of the PDF at the places the page model gives them.
TEST(RenderPdf, TextComesBackWithPdftotext) {
  ASSERT_TRUE(test::pdf_words::PdftotextInstalled()) << test::pdf_words::kPdftotextMissing;
  // é ü ═ ¢ and the others in code page 437.
  const std::string cafe = "Caf\x82";
  const std::string mueller = "M\x81ller";
  const std::string line = "\xcd\xcd\xcd";
  const std::string cents = "5\x9b";
  const std::string face = "\x01\x10\x7f\xfe";
  TextRun first = MakeRun(kTimes, 660, 887, cafe);
  TextRun second = MakeRun(kTimes, 660 + 200, 887, mueller);
  TextRun third = MakeRun(kCourier, 1260, 937, line);
  TextRun fourth = MakeRun(kCourier, 1260, 987, cents);
  TextRun fifth = MakeRun(kCourier, 1260, 1037, face);
  const TempFile file(".pdf");
  file.Write(RenderPdf({LandscapePage(Paper::Letter, {first, second, third, fourth, fifth})}));
  const test::pdf_words::Document doc = test::pdf_words::ReadWords(file.Path());
  ASSERT_EQ(doc.pages.size(), 1u);
  EXPECT_NEAR(doc.pages[0].width, 792, 0.01);
  struct Expected {
    const char* text;
    double x;  // points
    double baseline;
  };
  for (const Expected& e : {Expected{"Café", 158.4, 212.88}, Expected{"Müller", 206.4, 212.88}, Expected{"═══", 302.4, 224.88},
                            Expected{"5¢", 302.4, 236.88}, Expected{"☺►⌂■", 302.4, 248.88}}) {
    const test::pdf_words::Word* word = doc.Find(e.text);
    ASSERT_NE(word, nullptr) << e.text << " not in the PDF's text";
    EXPECT_NEAR(word->xMin, e.x, 1.0) << e.text;
    EXPECT_LT(word->yMin, e.baseline) << e.text;
    EXPECT_GT(word->yMax, e.baseline - 1) << e.text;
  }
}

// A decoded picture: its size and where the ink is.
struct Picture {
  cairo_surface_t* surface = nullptr;
  explicit Picture(const std::string& png) {
    struct Reader {
      const std::string& bytes;
      std::size_t at = 0;
    } reader{png};
    surface = cairo_image_surface_create_from_png_stream(
        [](void* closure, unsigned char* data, unsigned int length) {
          auto* r = static_cast<Reader*>(closure);
          if (r->bytes.size() - r->at < length) return CAIRO_STATUS_READ_ERROR;
          std::copy_n(r->bytes.data() + r->at, length, data);
          r->at += length;
          return CAIRO_STATUS_SUCCESS;
        },
        &reader);
  }
  ~Picture() { cairo_surface_destroy(surface); }
  int Width() const { return cairo_image_surface_get_width(surface); }
  int Height() const { return cairo_image_surface_get_height(surface); }
  bool Dark(int x, int y, int below = 128) const {
    const auto* row = cairo_image_surface_get_data(surface) + static_cast<std::ptrdiff_t>(y) * cairo_image_surface_get_stride(surface);
    std::uint32_t pixel;
    std::memcpy(&pixel, row + 4 * x, 4);
    return static_cast<int>(pixel & 0xFF) < below;  // blue channel of a grey
  }
  // The smallest box holding every dark pixel; empty (x0 > x1) when there is none.
  struct Box {
    int x0, y0, x1, y1;
  };
  Box Ink() const {
    cairo_surface_flush(surface);
    Box box{Width(), Height(), -1, -1};
    for (int y = 0; y < Height(); ++y) {
      for (int x = 0; x < Width(); ++x) {
        if (!Dark(x, y)) continue;
        box = {std::min(box.x0, x), std::min(box.y0, y), std::max(box.x1, x), std::max(box.y1, y)};
      }
    }
    return box;
  }
};

// Every byte that prints leaves ink where it stands: all of them drawn in a grid, one glyph to a
// cell, each cell checked at 100 dpi (a face listing a character with an empty glyph fails here).
TEST(RenderPng, EveryPrintedByteLeavesInk) {
  constexpr int kColumns = 32, kCellWidth = 90, kCellHeight = 150, kLeft = 150, kTop = 300;
  for (const Font& font : {kCourier, kTimes}) {
    Page page = LandscapePage(Paper::Letter, {});
    std::vector<int> codes;
    for (int code = 1; code <= 0xFE; ++code) {
      if (!Pc8Prints(static_cast<std::uint8_t>(code))) continue;
      const int cell = static_cast<int>(codes.size());
      page.runs.push_back(MakeRun(font, kLeft + cell % kColumns * kCellWidth, kTop + cell / kColumns * kCellHeight,
                                  std::string(1, static_cast<char>(code))));
      codes.push_back(code);
    }
    const Picture picture(RenderPng(page, 100));
    for (std::size_t cell = 0; cell < codes.size(); ++cell) {
      const int x0 = (kLeft + static_cast<int>(cell) % kColumns * kCellWidth) / 3;
      const int baseline = (kTop + static_cast<int>(cell) / kColumns * kCellHeight) / 3;
      bool ink = false;
      for (int y = baseline - 20; y < baseline + 8 && !ink; ++y) {
        for (int x = x0 - 2; x < x0 + kCellWidth / 3 - 2 && !ink; ++x) ink = picture.Dark(x, y, 224);
      }
      EXPECT_TRUE(ink) << (font.typeface == Typeface::Courier ? "Courier" : "CG Times") << ": nothing drawn for "
                       << std::hex << codes[cell];
    }
  }
}

struct PngCase {
  const char* name;
  Paper paper;
  Orientation orientation;
  int dpi;
  int width, height;
};

class PngSize : public testing::TestWithParam<PngCase> {};

TEST_P(PngSize, IsThePaperAtTheResolution) {
  const PngCase& c = GetParam();
  const Page page{c.paper, c.orientation, 0, 0, {}, {}};
  const Picture picture(RenderPng(page, c.dpi));
  ASSERT_EQ(cairo_surface_status(picture.surface), CAIRO_STATUS_SUCCESS);
  EXPECT_EQ(picture.Width(), c.width);
  EXPECT_EQ(picture.Height(), c.height);
  EXPECT_LT(picture.Ink().x1, 0) << "a page without runs is blank";
}

INSTANTIATE_TEST_SUITE_P(Papers, PngSize,
                         testing::Values(PngCase{"Letter100", Paper::Letter, Orientation::Landscape, 100, 1100, 850},
                                         PngCase{"Letter150", Paper::Letter, Orientation::Landscape, 150, 1650, 1275},
                                         PngCase{"LetterPortrait72", Paper::Letter, Orientation::Portrait, 72, 612, 792},
                                         PngCase{"Com10At100", Paper::Com10, Orientation::Landscape, 100, 950, 413},
                                         PngCase{"A4At300", Paper::A4, Orientation::Landscape, 300, 3508, 2480}),
                         [](const testing::TestParamInfo<PngCase>& info) { return std::string(info.param.name); });

TEST(RenderPng, ResolutionOutOfRangeGivesNothing) {
  const Page page = LandscapePage(Paper::Letter, {});
  EXPECT_TRUE(RenderPng(page, kMinDpi - 1).empty());
  EXPECT_TRUE(RenderPng(page, kMaxDpi + 1).empty());
  EXPECT_FALSE(RenderPng(page, kMinDpi).empty());
}

// The ink of a run sits on its baseline, from its x to the end of its advances: at 100 dpi one
// pixel is three dots.
TEST(RenderPng, TextPixelsWhereThePageModelPutsThem) {
  const TextRun run = MakeRun(kCourier, 1260, 887, "HHHH");  // 4.2 in from the left, 2.958 in down
  const Picture picture(RenderPng(LandscapePage(Paper::Letter, {run}), 100));
  const Picture::Box ink = picture.Ink();
  ASSERT_GE(ink.x1, 0) << "nothing drawn";
  const double left = 1260 / 3.0, right = (1260 + 4 * 30) / 3.0, baseline = 887 / 3.0;
  const double capHeight = 0.57 * 50 / 3.0;  // Courier's H: about 0.57 em, 12 pt = 50 dots
  EXPECT_NEAR(ink.x0, left, 4);
  EXPECT_GT(ink.x1, right - 10);
  EXPECT_LE(ink.x1, right);
  EXPECT_NEAR(ink.y1, baseline, 1.5);
  EXPECT_NEAR(ink.y0, baseline - capHeight, 2.5);
}

// The standard job read by the interpreter and drawn at 100 dpi (3 dots a pixel): every run
// leaves ink on its baseline between its x and the end of its advances, and there is no ink
// anywhere else (a band of one line around the runs' boxes allows for ascenders and descenders).
TEST(RenderPng, TheStandardJobsInkIsWhereItsRunsAre) {
  const std::string job = "\x1b(s1P\r\n\x1b(s4101T\r\n\x1b&l1O\r\n" + [] {
    std::string lines;
    for (int i = 0; i < 12; ++i) lines += "\r\n";
    return lines;
  }() + "\x1b&a 40 L\r\nOrder Desk\r\nBox 42\r\n7 Main Street\r\nRivertown\r\nNorth Region\r\n\x1b&l0H\r\n\x1b" "E\r\n";
  const std::vector<Page> pages = PrintedPages(job);
  ASSERT_EQ(pages.size(), 1u);
  ASSERT_FALSE(pages[0].runs.empty());
  const Picture picture(RenderPng(pages[0], 100));
  ASSERT_EQ(picture.Width(), 1100);
  int left = 1 << 30, right = 0, top = 1 << 30, bottom = 0;
  for (const TextRun& run : pages[0].runs) {
    int width = 0;
    for (const int advance : run.advances) width += advance;
    SCOPED_TRACE(run.text);
    bool ink = false;
    for (int x = run.x / 3; x <= (run.x + width) / 3 && !ink; ++x) {
      for (int y = run.y / 3 - 6; y <= run.y / 3 && !ink; ++y) ink = picture.Dark(x, y);
    }
    EXPECT_TRUE(ink) << "no ink on the run's baseline";
    left = std::min(left, run.x / 3);
    right = std::max(right, (run.x + width) / 3);
    top = std::min(top, run.y / 3 - 17);  // one line of 12 pt is 50 dots, about 17 pixels
    bottom = std::max(bottom, run.y / 3 + 6);
  }
  EXPECT_EQ(left, 220) << "2.2 in";
  EXPECT_EQ(pages[0].runs.front().y, 888) << "2.958 in, rounded half up";
  const Picture::Box ink = picture.Ink();
  EXPECT_GE(ink.x0, left - 1);
  EXPECT_LE(ink.x1, right + 1);
  EXPECT_GE(ink.y0, top);
  EXPECT_LE(ink.y1, bottom);
}

TEST(RenderPng, RunsInBothFontsAndFallbackGlyphsLeaveInk) {
  for (const TextRun& run : {MakeRun(kTimes, 660, 887, "\xcd\x01\x10"), MakeRun(kCourier, 660, 887, "\xb0\x03\x7f")}) {
    const Picture picture(RenderPng(LandscapePage(Paper::Letter, {run}), 100));
    const Picture::Box ink = picture.Ink();
    EXPECT_GE(ink.x1, 0);
    EXPECT_NEAR(ink.x0, 220, 4);
  }
}

}  // namespace
}  // namespace envelope::drawing
