// The drawing of envelopes as PDF, seen from the cups: printer: a table of the seam that is
// loaded at the first envelope a queue takes as PDF, and not before, so that a queue that
// takes PCL never loads cairo.
#pragma once

#include <cstddef>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "platform/printer/spooling_module_interface.h"

namespace envelope::platform {

class PdfDrawing {
 public:
  // The drawing's table; null, with the reason, when it cannot be had.
  using Loader = std::function<const envelope_drawing_module*(std::string& reason)>;

  PdfDrawing(Loader loader, int paper) : loader_(std::move(loader)), paper_(paper) {}
  ~PdfDrawing() {
    if (drawing_ != nullptr) table_->destroy(drawing_);
  }
  PdfDrawing(const PdfDrawing&) = delete;
  PdfDrawing& operator=(const PdfDrawing&) = delete;

  // The envelope's PCL job as a PDF document: empty when it has no page; nothing, with
  // Reason() saying why, when it could not be drawn.
  std::optional<std::string> Draw(std::string_view job, int envelope) {
    if (!Ready()) return std::nullopt;
    char* pdf = nullptr;
    std::size_t length = 0;
    if (table_->draw_pdf(drawing_, job.data(), job.size(), envelope, &pdf, &length) != 0) {
      reason_ = "the envelope could not be drawn as PDF";
      return std::nullopt;
    }
    std::string document(pdf != nullptr ? pdf : "", length);
    table_->free_pdf(pdf);
    return document;
  }
  // What may print wrong on the envelopes drawn so far.
  std::string Warnings() const {
    if (drawing_ == nullptr) return {};
    std::string text(table_->warnings(drawing_, nullptr, 0), '\0');
    table_->warnings(drawing_, text.data(), text.size() + 1);
    return text;
  }
  const std::string& Reason() const { return reason_; }

 private:
  bool Ready() {
    if (drawing_ != nullptr) return true;
    if (table_ == nullptr && !tried_) {
      tried_ = true;
      table_ = loader_(reason_);
    }
    if (table_ == nullptr) return false;
    drawing_ = table_->create(paper_);
    if (drawing_ == nullptr) reason_ = "the envelope could not be drawn as PDF";
    return drawing_ != nullptr;
  }

  Loader loader_;
  int paper_;
  const envelope_drawing_module* table_ = nullptr;
  envelope_drawing* drawing_ = nullptr;
  bool tried_ = false;
  std::string reason_;
};

}  // namespace envelope::platform
