#include "platform/printer/cups/ipp_printer.hpp"

#include <strings.h>

#include <algorithm>
#include <cstdlib>
#include <iterator>

namespace envelope::platform {
namespace {

struct KnownFormat {
  IppDocument document;
  std::string_view mimeType;
};
constexpr KnownFormat kDocumentFormats[] = {
    {IppDocument::Pdf, "application/pdf"},
    {IppDocument::PwgRaster, "image/pwg-raster"},
    {IppDocument::Pcl, "application/vnd.hp-pcl"},
};

constexpr pcl::Paper kEnvelopes[] = {pcl::Paper::Com10, pcl::Paper::Monarch, pcl::Paper::DL, pcl::Paper::C5};

constexpr int kSizeTolerance = 50;  // hundredths of a millimetre

constexpr const char* kRasterTypes[] = {"sgray_8", "black_1", "srgb_8"};

// Reasons that say why a printer cannot print, by how they begin ("media-empty-error").
struct ReasonStatus {
  std::string_view prefix;
  PortStatus status;
};
constexpr ReasonStatus kReasonStatuses[] = {
    {"media-empty", PortStatus::OutOfPaper}, {"media-needed", PortStatus::OutOfPaper},
    {"media-jam", PortStatus::Fault},        {"door-open", PortStatus::Fault},
    {"cover-open", PortStatus::Fault},       {"offline", PortStatus::Fault},
};

std::vector<std::string> Strings(ipp_t* response, const char* name) {
  std::vector<std::string> values;
  ipp_attribute_t* attribute = ippFindAttribute(response, name, IPP_TAG_ZERO);
  for (int i = 0; i < ippGetCount(attribute); ++i) {
    if (const char* value = ippGetString(attribute, i, nullptr); value != nullptr) values.emplace_back(value);
  }
  return values;
}

bool SameText(std::string_view a, std::string_view b) {
  return a.size() == b.size() && ::strncasecmp(a.data(), b.data(), a.size()) == 0;
}

bool Holds(const pwg_media_t* size, int width, int length) {
  return std::abs(size->width - width) <= kSizeTolerance && std::abs(size->length - length) <= kSizeTolerance;
}

// A custom size range "custom_min_WxHin" / "custom_max_..." holds the size. (libcups gives the
// size of a name it does not know in a buffer of its own, reused at the next call.)
bool InCustomRange(const std::vector<std::string>& supported, int width, int length) {
  std::optional<std::pair<int, int>> low, high;
  for (const std::string& name : supported) {
    const bool isLow = name.rfind("custom_min_", 0) == 0;
    if (!isLow && name.rfind("custom_max_", 0) != 0) continue;
    if (const pwg_media_t* size = pwgMediaForPWG(name.c_str())) (isLow ? low : high) = {size->width, size->length};
  }
  return low && high && width >= low->first && length >= low->second && width <= high->first && length <= high->second;
}

}  // namespace

const std::vector<const char*> kIppPrinterAttributes = {
    "printer-make-and-model", "document-format-supported", "media-supported",
    "pwg-raster-document-resolution-supported", "pwg-raster-document-type-supported",
    "printer-is-accepting-jobs", "printer-state-message", "printer-state-reasons"};

IppPrinterAttributes ReadPrinterAttributes(ipp_t* response) {
  IppPrinterAttributes printer;
  const std::vector<std::string> model = Strings(response, "printer-make-and-model");
  if (!model.empty()) printer.makeAndModel = model.front();
  printer.formats = Strings(response, "document-format-supported");
  printer.media = Strings(response, "media-supported");
  printer.rasterTypes = Strings(response, "pwg-raster-document-type-supported");
  ipp_attribute_t* resolutions = ippFindAttribute(response, "pwg-raster-document-resolution-supported", IPP_TAG_RESOLUTION);
  for (int i = 0; i < ippGetCount(resolutions); ++i) {
    int y = 0;
    ipp_res_t units = IPP_RES_PER_INCH;
    const int x = ippGetResolution(resolutions, i, &y, &units);
    if (x == y && units == IPP_RES_PER_INCH) printer.rasterResolutions.push_back(x);
  }
  if (ipp_attribute_t* accepting = ippFindAttribute(response, "printer-is-accepting-jobs", IPP_TAG_BOOLEAN)) {
    printer.acceptingJobs = ippGetBoolean(accepting, 0) != 0;
  }
  const std::vector<std::string> message = Strings(response, "printer-state-message");
  if (!message.empty()) printer.stateMessage = message.front();
  for (std::string& reason : Strings(response, "printer-state-reasons")) {
    if (reason != "none") printer.stateReasons.push_back(std::move(reason));
  }
  return printer;
}

std::optional<IppDocumentFormat> ChooseDocumentFormat(const std::vector<std::string>& formats) {
  for (const KnownFormat& format : kDocumentFormats) {
    const auto listed = std::find_if(formats.begin(), formats.end(), [&](const std::string& f) { return SameText(f, format.mimeType); });
    if (listed != formats.end()) return IppDocumentFormat{format.document, *listed};
  }
  return std::nullopt;
}

std::optional<std::string> MatchMedia(pcl::Paper paper, const std::vector<std::string>& supported) {
  const pwg_media_t* standard = pwgMediaForPWG(PwgMediaName(paper));
  if (standard == nullptr) return std::nullopt;
  const int width = standard->width;
  const int length = standard->length;
  for (const std::string& name : supported) {
    if (name.rfind("custom_", 0) == 0) continue;
    const pwg_media_t* size = pwgMediaForPWG(name.c_str());
    if (size != nullptr && Holds(size, width, length)) return name;
  }
  if (InCustomRange(supported, width, length)) return std::string(PwgMediaName(paper));
  return std::nullopt;
}

std::string EnvelopeMediaNames(const std::vector<std::string>& supported) {
  std::string names;
  for (const pcl::Paper paper : kEnvelopes) {
    if (MatchMedia(paper, supported)) names += (names.empty() ? "" : " ") + std::string(pcl::SizeOf(paper).name);
  }
  return names;
}

int ChooseRasterResolution(const std::vector<int>& resolutions) {
  constexpr int kEnough = 300;
  int chosen = 0;
  for (const int dpi : resolutions) {
    if (dpi < 72 || dpi > 600) continue;  // what the program draws
    if (dpi >= kEnough) {
      if (chosen < kEnough || dpi < chosen) chosen = dpi;
    } else if (chosen < kEnough && dpi > chosen) {
      chosen = dpi;
    }
  }
  return chosen;
}

std::string ChooseRasterType(const std::vector<std::string>& types) {
  for (const char* type : kRasterTypes) {
    if (std::find(types.begin(), types.end(), type) != types.end()) return type;
  }
  return {};
}

std::string PrinterStateText(const std::string& said, const std::vector<std::string>& reasons) {
  const auto first = said.find_first_not_of(" \t\r\n");
  const std::string message = first == std::string::npos ? "" : said.substr(first, said.find_last_not_of(" \t\r\n") - first + 1);
  std::string joined;
  for (const std::string& reason : reasons) joined += (joined.empty() ? "" : ", ") + reason;
  if (message.empty()) return joined;
  return joined.empty() ? message : message + " (" + joined + ")";
}

PortStatus StatusOfReasons(const std::vector<std::string>& reasons) {
  for (const std::string& reason : reasons) {
    for (const ReasonStatus& known : kReasonStatuses) {
      if (reason.rfind(known.prefix, 0) == 0) return known.status;
    }
  }
  return PortStatus::IoError;
}

}  // namespace envelope::platform
