// Where envelope-preview puts the pages, one at a time as the job is read: into one PDF, or
// each into a PNG file of its own (OUT, OUT-2, ...). Every file is written to a temporary beside
// it and renamed over the old one only when it is complete, so a failure (a full disk) leaves
// the earlier file as it was; a file that is the job itself is never written.
#pragma once

#include <sys/stat.h>

#include <memory>
#include <optional>
#include <string>

#include "pcl/page.hpp"
#include "preview/preview_options.hpp"

namespace envelope::preview {

// What failed: the file and why ("No space left on device").
struct FileFailure {
  std::string path;
  std::string reason;
};

class PageFiles {
 public:
  virtual ~PageFiles() = default;
  virtual std::optional<FileFailure> Add(const pcl::Page& page) = 0;
  // After the last page; with no page at all, nothing is written.
  virtual std::optional<FileFailure> Finish() = 0;
};

// `job`: the job's file, which no output may be. Checks OUT at once.
std::unique_ptr<PageFiles> MakePageFiles(const Options& options, const struct stat& job, std::optional<FileFailure>& failure);

}  // namespace envelope::preview
