// A printed page drawn for a terminal: its edge is seen on any background, in every protocol
// (the pixels all of them are made from carry a grey frame); block symbols carry the printed
// lines as text.
#include "picture/terminal_picture.hpp"

#include <gtest/gtest.h>

#include <string>

#include "drawing/printed_pages.hpp"

namespace envelope::picture {
namespace {

pcl::Page StandardPage() {
  std::string job = "\x1b(s1P\r\n\x1b(s4101T\r\n\x1b&l1O\r\n";
  for (int i = 0; i < 12; ++i) job += "\r\n";
  job += "\x1b&a 40 L\r\nOrder Desk\r\nBox 42\r\n\x1b" "E\r\n";
  return drawing::PrintedPages(job).front();
}

TEST(TerminalPicture, ThePageHasAnEdgeAndItsLinesAsText) {
  PictureArea area;
  area.columns = 60;
  const TerminalPicture picture = DrawForTerminal(StandardPage(), PictureProtocol::Symbols, ColorDepth::Direct, area);
  ASSERT_GT(picture.rows.size(), 4u);
  // The first cell of the top row and of a row in the middle (the left edge) show grey (128):
  // the frame; without it they would be the white of the paper alone.
  for (const std::size_t row : {std::size_t{0}, picture.rows.size() / 2}) {
    const std::string& text = picture.rows[row];
    const std::string firstColours = text.substr(0, text.find('m'));
    EXPECT_NE(firstColours.find("128;128;128"), std::string::npos) << "row " << row << ": " << firstColours;
  }
  std::string all;
  for (const std::string& row : picture.rows) all += row;
  EXPECT_NE(all.find("Order Desk"), std::string::npos);
  EXPECT_NE(all.find("Box 42"), std::string::npos);
  EXPECT_EQ(all.find("\xf0\x9f\xac"), std::string::npos) << "no sextants unless asked for";
}

}  // namespace
}  // namespace envelope::picture
