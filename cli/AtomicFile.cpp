/*
 * Stages output in a uniquely named hidden file, then renames it over the destination. The
 * constructor creates that file, `write` or an outside writer using its path fills it, and
 * `commit` must come last. `committed_` tells the destructor whether a temporary file is still its
 * to delete.
 */
#include "AtomicFile.h"

#include "CliError.h"

#include <cstdio>
#include <random>
#include <system_error>
#include <utility>

namespace ribbon::cli {
namespace {

// Ten draws from 36 symbols (indices 0 to 35 inclusive) give about 3.7e15 tags, so a clash between
// names is rare.
std::string randomTag() {
  static constexpr char digits[] = "0123456789abcdefghijklmnopqrstuvwxyz";
  std::random_device device;
  std::uniform_int_distribution<int> pick(0, 35);
  std::string tag(10, '0');
  for (char& c : tag) c = digits[pick(device)];
  return tag;
}

// Creates `path` only if nothing is there yet ("x": exclusive creation).
bool createExclusively(const std::filesystem::path& path) {
  std::FILE* file = std::fopen(path.string().c_str(), "wbx");
  if (file == nullptr) return false;
  std::fclose(file);
  return true;
}

}  // namespace

AtomicFile::AtomicFile(std::filesystem::path finalPath) : finalPath_(std::move(finalPath)) {
  std::filesystem::path folder = finalPath_.parent_path();
  // A bare file name such as `out.json` has an empty parent path.
  if (folder.empty()) folder = ".";
  std::error_code error;
  // With the error_code overload a failed lookup yields false instead of throwing, so it too ends
  // in PlanningError.
  if (!std::filesystem::is_directory(folder, error)) {
    throw PlanningError(finalPath_.string() + ": cannot write: folder " + folder.string() +
                        " does not exist");
  }
  if (std::filesystem::is_directory(finalPath_, error)) {
    throw PlanningError(finalPath_.string() + ": cannot write: it is a folder");
  }
  for (int attempt = 0; attempt < 16; ++attempt) {
    // A hidden name beside the final file, keeping its extension for drivers that look at it.
    std::string name = ".";
    name += finalPath_.filename().string();
    name += ".tmp-";
    name += randomTag();
    // For example, `out.json` becomes `.out.json.tmp-` plus the tag plus `.json`.
    name += finalPath_.extension().string();
    std::filesystem::path candidate = folder / name;
    if (createExclusively(candidate)) {
      temporaryPath_ = std::move(candidate);
      return;
    }
    // Another name cannot help once the folder itself is gone.
    if (!std::filesystem::is_directory(folder, error)) break;
  }
  throw PlanningError(finalPath_.string() + ": cannot write: cannot create a file in " +
                      folder.string());
}

AtomicFile::AtomicFile(AtomicFile&& other) noexcept
    : finalPath_(std::move(other.finalPath_)),
      temporaryPath_(std::move(other.temporaryPath_)),
      committed_(other.committed_) {
  other.committed_ = true;  // the moved-from object no longer owns a temporary file
}

AtomicFile::~AtomicFile() {
  if (committed_ || temporaryPath_.empty()) return;
  std::error_code ignored;
  std::filesystem::remove(temporaryPath_, ignored);
}

void AtomicFile::write(const std::string& content) {
  std::FILE* file = std::fopen(temporaryPath_.string().c_str(), "wb");
  bool written =
      file != nullptr && std::fwrite(content.data(), 1, content.size(), file) == content.size();
  // Flush and close come before `&& written`, so the handle is closed even after a short write.
  if (file != nullptr) written = (std::fflush(file) == 0) && written;
  if (file != nullptr) written = (std::fclose(file) == 0) && written;
  if (!written) throw PlanningError(finalPath_.string() + ": cannot write the file");
}

void AtomicFile::commit() {
  std::error_code error;
  std::filesystem::rename(temporaryPath_, finalPath_, error);
  if (error) {
    throw PlanningError(finalPath_.string() + ": cannot write: " + error.message());
  }
  // Set only after the rename succeeds; after a failure the destructor still removes the temporary
  // file.
  committed_ = true;
}

}  // namespace ribbon::cli
