#include "platform/printer/cups/pwg_media.hpp"

namespace envelope::platform {
namespace {

struct PwgMedia {
  pcl::Paper paper;
  const char* name;
};
constexpr PwgMedia kPwgMedia[] = {
    {pcl::Paper::Letter, "na_letter_8.5x11in"},      {pcl::Paper::A4, "iso_a4_210x297mm"},
    {pcl::Paper::Com10, "na_number-10_4.125x9.5in"}, {pcl::Paper::Monarch, "na_monarch_3.875x7.5in"},
    {pcl::Paper::DL, "iso_dl_110x220mm"},            {pcl::Paper::C5, "iso_c5_162x229mm"},
};

}  // namespace

const char* PwgMediaName(pcl::Paper paper) {
  for (const auto& media : kPwgMedia) {
    if (media.paper == paper) return media.name;
  }
  return nullptr;
}

}  // namespace envelope::platform
