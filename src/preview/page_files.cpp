#include "preview/page_files.hpp"

#include <cerrno>
#include <cstring>
#include <utility>

#include "drawing/page_render.hpp"
#include "drawing/pdf_document.hpp"
#include "platform/file_replace.hpp"

namespace envelope::preview {
namespace {

using platform::FileReplacement;

constexpr const char* kIsTheJob = "this is the JOB file, which would be overwritten";

std::optional<FileFailure> Failed(const std::string& path, int error) {
  if (error == 0) return std::nullopt;
  return FileFailure{path, std::strerror(error)};
}

std::optional<FileFailure> CheckNotTheJob(const std::string& path, const struct stat& job) {
  struct stat out {};
  if (::stat(path.c_str(), &out) == 0 && out.st_dev == job.st_dev && out.st_ino == job.st_ino) {
    return FileFailure{path, kIsTheJob};
  }
  return std::nullopt;
}

// The checks before the first file is written: not the job, and replaceable.
std::optional<FileFailure> CheckOut(const std::string& path, const struct stat& job) {
  if (auto failure = CheckNotTheJob(path, job)) return failure;
  return Failed(path, platform::CheckReplaceable(path));
}

class PdfFile : public PageFiles {
 public:
  explicit PdfFile(std::string path)
      : path_(std::move(path)), document_([this](std::string_view bytes) {
          error_ = file_.Write(bytes);
          return error_ == 0;
        }) {}

  std::optional<FileFailure> Add(const pcl::Page& page) override {
    if (document_.Pages() == 0) {
      if (const int error = file_.Begin(path_); error != 0) return Failed(path_, error);
    }
    if (!document_.AddPage(page)) return Failed(path_, error_ != 0 ? error_ : ENOMEM);
    return std::nullopt;
  }

  std::optional<FileFailure> Finish() override {
    if (document_.Pages() == 0) return std::nullopt;
    if (!document_.Finish()) return Failed(path_, error_ != 0 ? error_ : ENOMEM);
    return Failed(path_, file_.Commit());
  }

 private:
  std::string path_;
  FileReplacement file_;
  int error_ = 0;  // of the last write into file_
  drawing::PdfDocument document_;
};

class PngFiles : public PageFiles {
 public:
  PngFiles(const Options& options, const struct stat& job) : out_(options.out), dpi_(options.dpi), job_(job) {}

  std::optional<FileFailure> Add(const pcl::Page& page) override {
    const std::string path = PngPagePath(out_, index_++);
    if (index_ > 1) {
      if (auto failure = CheckNotTheJob(path, job_)) return failure;
    }
    const std::string png = drawing::RenderPng(page, dpi_);
    if (png.empty()) return Failed(path, ENOMEM);
    return Failed(path, platform::ReplaceFile(path, png));
  }

  std::optional<FileFailure> Finish() override { return std::nullopt; }

 private:
  std::string out_;
  int dpi_;
  struct stat job_;
  std::size_t index_ = 0;
};

}  // namespace

std::unique_ptr<PageFiles> MakePageFiles(const Options& options, const struct stat& job, std::optional<FileFailure>& failure) {
  failure = CheckOut(options.out, job);
  if (failure) return nullptr;
  if (options.kind == OutputKind::Pdf) return std::make_unique<PdfFile>(options.out);
  return std::make_unique<PngFiles>(options, job);
}

}  // namespace envelope::preview
