// A template for one envelope line: text with placeholders naming fields, "{First Name}
// {Last Name}" or "{City}, {State} {ZIP}"; "{{" and "}}" stand for the braces themselves. Where
// a field is empty, the blanks and punctuation around it collapse, so that no doubled blank,
// leading comma or trailing separator is left; a line whose fields are all empty comes out
// empty.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "merge/input/address_record.hpp"

namespace envelope::merge {

class LineTemplate {
 public:
  // Nothing, with `error` set, for a template that does not parse ("an unclosed {").
  static std::optional<LineTemplate> Parse(const std::string& text, std::string& error);

  // The field names the placeholders use.
  std::vector<std::string> FieldNames() const;
  // The line for `values`, where `index[k]` is the value index of placeholder k (or -1: none).
  std::string Expand(const std::vector<std::string>& values, const std::vector<int>& index) const;

 private:
  struct Piece {
    bool field = false;
    std::string text;  // literal text, or the field's name
  };
  std::vector<Piece> pieces_;
};

// The value index for a field name in `names`: the exact name, else one equal ignoring case;
// -1 when there is none.
int FieldIndex(const std::vector<std::string>& names, const std::string& name);

// The text without blanks and punctuation at either end; empty when nothing else is left.
std::string TrimmedOfSeparators(const std::string& text);

}  // namespace envelope::merge
