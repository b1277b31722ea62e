// What a driverless printer says about itself (its answer to Get-Printer-Attributes), and what
// a job for it is made of: the document format, the paper's name as the printer lists it, the
// raster's resolution and colour space where the printer takes raster.
#pragma once

#include <cups/cups.h>

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "pcl/page.hpp"
#include "platform/printer/cups/pwg_media.hpp"
#include "platform/printer/printer_port.hpp"

namespace envelope::platform {

// The attributes the program asks a printer for.
extern const std::vector<const char*> kIppPrinterAttributes;

struct IppPrinterAttributes {
  std::string makeAndModel;
  std::vector<std::string> formats;  // document-format-supported
  std::vector<std::string> media;    // media-supported
  std::vector<int> rasterResolutions;  // pwg-raster-document-resolution-supported (dpi, square ones)
  std::vector<std::string> rasterTypes;  // pwg-raster-document-type-supported
  bool acceptingJobs = true;
  std::string stateMessage;               // printer-state-message
  std::vector<std::string> stateReasons;  // printer-state-reasons, without "none"
};

IppPrinterAttributes ReadPrinterAttributes(ipp_t* response);

// The documents the program can make, in the order it prefers them: a PDF of the job, PWG
// raster, or the job's PCL as it is. Only a format the printer lists is ever sent.
enum class IppDocument : std::uint8_t { Pdf, PwgRaster, Pcl };
struct IppDocumentFormat {
  IppDocument document;
  std::string mimeType;  // as the printer spells it
};
std::optional<IppDocumentFormat> ChooseDocumentFormat(const std::vector<std::string>& formats);

// The printer's own name for the paper: one of `supported` of the same size (within half a
// millimetre), or the paper's standard name where a custom size range of the printer holds it.
std::optional<std::string> MatchMedia(pcl::Paper paper, const std::vector<std::string>& supported);
// The papers of pcl::Paper the printer lists, by the program's names ("com10 dl").
std::string EnvelopeMediaNames(const std::vector<std::string>& supported);

// The resolution a raster is drawn at: the lowest the printer lists of at least 300 dpi, else
// its highest; 0 when it lists none the program can draw.
int ChooseRasterResolution(const std::vector<int>& resolutions);
// The raster's colour space and depth: sgray_8, else black_1, else srgb_8; empty for none.
std::string ChooseRasterType(const std::vector<std::string>& types);

// The printer's state in its own words: "Paper jam. (media-jam-error)"; empty when it has none.
std::string PrinterStateText(const std::string& said, const std::vector<std::string>& reasons);
// The port status a printer's state reasons stand for when its job failed: out of paper for
// media-empty or media-needed, a fault for a jam or an open door or cover, else an I/O error.
PortStatus StatusOfReasons(const std::vector<std::string>& reasons);

}  // namespace envelope::platform
