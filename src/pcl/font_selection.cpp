#include "pcl/font_selection.hpp"

#include <algorithm>
#include <cmath>

namespace envelope::pcl {
namespace {

constexpr double kSmallestHeight = 0.25;  // points
constexpr double kLargestHeight = 999.75;
constexpr double kCourierPitchPoints = 120.0;  // pitch x height of Courier (0.6 em per character)
constexpr double kCgTimesSpaceEm = 0.295;
constexpr double kPointsPerInch = 72.0;

}  // namespace

Font FontOf(const FontAttributes& a) {
  Font font;
  font.weight = a.strokeWeight > 0 ? Weight::Bold : Weight::Medium;
  font.symbolSet = a.symbolSet;
  if (a.spacing == Spacing::Fixed) {
    font.typeface = Typeface::Courier;
    font.spacing = Spacing::Fixed;
    font.pitch = a.pitch;
    font.pointSize = kCourierPitchPoints / a.pitch;
  } else {
    font.typeface = Typeface::CgTimes;
    font.spacing = Spacing::Proportional;
    font.pitch = 0;
    font.pointSize = a.height;
  }
  return font;
}

double FontHmiDots(const Font& font) {
  if (font.spacing == Spacing::Fixed) return kDotsPerInch / font.pitch;
  return std::round(kCgTimesSpaceEm * font.pointSize * kDotsPerInch / kPointsPerInch);
}

void SetSpacing(FontAttributes& a, double value) {
  if (value == 0) a.spacing = Spacing::Fixed;
  if (value == 1) a.spacing = Spacing::Proportional;
}

void SetTypeface(FontAttributes& a, double value) {
  if (value >= 0) a.typeface = static_cast<int>(value);
}

void SetPitch(FontAttributes& a, double value) {
  if (value <= 0) return;
  a.pitch = std::clamp(value, kCourierPitchPoints / kLargestHeight, kCourierPitchPoints / kSmallestHeight);
}

void SetHeight(FontAttributes& a, double value) {
  if (value <= 0) return;
  a.height = std::clamp(std::round(value * 4) / 4, kSmallestHeight, kLargestHeight);
}

void SetStrokeWeight(FontAttributes& a, double value) {
  if (value < -7 || value > 7) return;
  a.strokeWeight = static_cast<int>(value);
}

void SetSymbolSet(FontAttributes& a, double value, char letter) {
  if (const auto set = codepage::SymbolSetFromCommand(value, letter)) a.symbolSet = *set;
}

}  // namespace envelope::pcl
