// The main screen as it stands at the first address prompt, "#1 -----> " with the cursor
// after it: the picture every terminal must show, text and colours.
#pragma once

#include <string_view>

namespace envelope::test {

inline constexpr std::string_view kMainText = R"(
       ....+....1....+....2....+....3....+....4....+....5....+....6....+....7....+....8
    1 |                        HP Laser Jet  Kestrelmailforge                          |
    2 |                              By the Kestrel crew                               |
    3 |                                                                                |
    4 |                        INSERT ENVELOPE IN PRINTER NOW!                         |
    5 |                                                                                |
    6 |  █████████████████████████████████████████████████████████████╓───────╖████    |
    7 |  █████████████████████████████████████████████████████████████║It WILL║████    |
    8 |  █████████████████████████████████████████████████████████████║Be 30¢!║████    |
    9 |  █████████████████████████████████████████████████████████████╙───────╜████    |
10-11 |  ██████████████████████████████████████████████████████████████████████████    |
   12 |  █████████████████████#1 -----> ░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░███████████    |
13-16 |  ███████████████████████████████░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░███████████    |
17-20 |  ██████████████████████████████████████████████████████████████████████████    |
21-22 |                                                                                |
   23 |  Press <Ctrl-C> to EXIT at any time.                                           |
24-25 |                                                                                |
)";

// B is 7 on 1, W is 0 on 7, K is 7 on 0.
inline constexpr std::string_view kMainColours = R"(
       ....+....1....+....2....+....3....+....4....+....5....+....6....+....7....+....8
  1-5 |BBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBB|
  6-9 |BBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBWWWWWWWWWBBBBBBBB|
10-11 |BBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBB|
   12 |BBBBBBBBBBBBBBBBBBBBBBBWWWWWWWWWWKKKKKKKKKKKKKKKKKKKKKKKKKKKKKKKKBBBBBBBBBBBBBBB|
13-16 |BBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBKKKKKKKKKKKKKKKKKKKKKKKKKKKKKKKKBBBBBBBBBBBBBBB|
   17 |BBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBB|
   18 |BBBBKKKKKKKKKKKKKKKBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBB|
19-25 |BBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBB|
)";

}  // namespace envelope::test
