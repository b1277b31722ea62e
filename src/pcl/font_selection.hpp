// The printer's two fonts and how the font attribute commands pick one. The printer holds
// Courier (fixed) and CG Times (proportional); spacing outranks typeface, so the spacing alone
// decides: a fixed font is Courier at the chosen pitch (its height follows the pitch, 12 point
// at 10 characters per inch), a proportional one CG Times at the chosen height (its pitch is
// not used).
#pragma once

#include "pcl/page.hpp"

namespace envelope::pcl {

struct FontAttributes {
  Spacing spacing = Spacing::Fixed;
  double pitch = 10.0;   // characters per inch
  double height = 12.0;  // points
  int typeface = 3;      // the typeface number asked for (3 Courier, 4101 CG Times)
  int strokeWeight = 0;  // -7 (thinnest) to 7 (thickest): 0 medium, 3 bold
  codepage::SymbolSet symbolSet = codepage::SymbolSet::Pc8;
};

Font FontOf(const FontAttributes& attributes);

// The width of one column: a fixed font's character width; for CG Times its design space width
// (0.295 em) rounded to the dot, 15 dots at 12 point.
double FontHmiDots(const Font& font);

// The attribute commands ESC (s#P, #T, #H, #V, #B; values out of range leave the attribute as it
// is. Of the two weights the printer has, a weight above medium gets bold (the next thicker one,
// or for 4 to 7 the thickest there is), medium and below get medium.
void SetSpacing(FontAttributes& attributes, double value);
void SetTypeface(FontAttributes& attributes, double value);
void SetPitch(FontAttributes& attributes, double value);
void SetHeight(FontAttributes& attributes, double value);
void SetStrokeWeight(FontAttributes& attributes, double value);
// ESC ( #L / ESC ) #L: a symbol set the printer's fonts hold (codepage/symbol_sets.hpp); one they
// do not hold leaves the set as it is.
void SetSymbolSet(FontAttributes& attributes, double value, char letter);

}  // namespace envelope::pcl
