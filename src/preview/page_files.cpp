#include "preview/page_files.hpp"

#include <cerrno>
#include <cstring>
#include <utility>

#include "drawing/page_render.hpp"
#include "platform/file_replace.hpp"
#include "platform/pdf_file.hpp"

namespace envelope::preview {
namespace {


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

class PdfPages : public PageFiles {
 public:
  explicit PdfPages(std::string path) : path_(std::move(path)) {}

  std::optional<FileFailure> Add(const pcl::Page& page) override {
    if (pdf_.Pages() == 0) {
      if (const int error = pdf_.Begin(path_); error != 0) return Failed(path_, error);
    }
    return Failed(path_, pdf_.AddPage(page));
  }

  std::optional<FileFailure> Finish() override {
    if (pdf_.Pages() == 0) return std::nullopt;
    return Failed(path_, pdf_.Commit());
  }

 private:
  std::string path_;
  platform::PdfFile pdf_;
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
  if (options.kind == OutputKind::Pdf) return std::make_unique<PdfPages>(options.out);
  return std::make_unique<PngFiles>(options, job);
}

}  // namespace envelope::preview
