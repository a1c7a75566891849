// AtomicFile: a file that appears at its final path complete or not at all. Content goes to a
// temporary file in the same folder (so the final rename never crosses file systems); commit()
// renames it into place, replacing an existing file in one step. A file that is never committed
// is removed, and an existing file at the final path is never opened or truncated.
#pragma once

#include <filesystem>
#include <string>

namespace ribbon::cli {

class AtomicFile {
 public:
  // Reserves a unique temporary path beside `finalPath`, keeping its extension so that GDAL
  // drivers that choose their format by extension accept it. PlanningError when the folder does
  // not exist or is not writable.
  explicit AtomicFile(std::filesystem::path finalPath);
  AtomicFile(const AtomicFile&) = delete;
  AtomicFile& operator=(const AtomicFile&) = delete;
  AtomicFile(AtomicFile&& other) noexcept;
  AtomicFile& operator=(AtomicFile&&) = delete;
  ~AtomicFile();  // removes the temporary file unless committed

  const std::filesystem::path& finalPath() const { return finalPath_; }
  // Where the content is to be written before commit(); it exists (empty) after construction.
  const std::filesystem::path& temporaryPath() const { return temporaryPath_; }

  // Writes `content` to the temporary file and flushes it; PlanningError naming the final path.
  void write(const std::string& content);

  // Renames the temporary file onto the final path; PlanningError naming it when that fails.
  void commit();

 private:
  std::filesystem::path finalPath_;
  std::filesystem::path temporaryPath_;
  bool committed_ = false;
};

}  // namespace ribbon::cli
