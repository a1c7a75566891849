// AtomicFile: a file that appears at its final path complete or not at all. Content goes to a
// temporary file in the same folder (so the final rename never crosses file systems); commit()
// renames it into place, replacing an existing file in one step. A file that is never committed
// is removed, and an existing file at the final path is never opened or truncated.
//
// A final path that is a symbolic link (or a chain of them) is written through: the link stays
// and the file it points to is replaced. Temporary names are short whatever the final name
// (".ribbon-tmp-<process id>-<random>.<extension>"), so that a process killed before it could
// remove its temporaries leaves files that a later run recognises and removes.
#pragma once

#include "writers/TextSink.h"

#include <filesystem>
#include <functional>
#include <string>
#include <string_view>

namespace ribbon::cli {

class AtomicFile {
 public:
  // Reserves a unique temporary path beside the file `finalPath` stands for. PlanningError
  // when the folder does not exist or is not writable, when the path is a folder, a device, a
  // pipe or a socket, or when it is a file this user could not write to
  // (platform::isWriteProtected: a read-only file is not replaced, as cp would not).
  explicit AtomicFile(std::filesystem::path finalPath);
  AtomicFile(const AtomicFile&) = delete;
  AtomicFile& operator=(const AtomicFile&) = delete;
  AtomicFile(AtomicFile&& other) noexcept;
  AtomicFile& operator=(AtomicFile&&) = delete;
  ~AtomicFile();  // removes the temporary file unless committed

  // The path as given, for messages.
  const std::filesystem::path& finalPath() const { return finalPath_; }
  // The file replaced on commit(): finalPath() with its symbolic links followed.
  const std::filesystem::path& replacedPath() const { return replacedPath_; }
  // Where the content is to be written before commit(); it exists (empty) after construction.
  const std::filesystem::path& temporaryPath() const { return temporaryPath_; }

  // Writes `content` to the temporary file and checks that every byte reached it (a full disk
  // is found here, not later); PlanningError naming the final path and the system's reason.
  void write(std::string_view content);
  // Streams what `produce` puts into the sink to the temporary file, with the same checks.
  void write(const std::function<void(TextSink&)>& produce);
  // Removes the empty temporary file so that a writer which insists on creating its file
  // (GDAL's GeoPackage driver) makes it at temporaryPath(); the path stays this object's and is
  // removed unless committed. The writer must then report its own failed writes.
  void vacateTemporary();

  // Renames the temporary file onto the replaced path; a file replaced keeps its owner (as far
  // as this user may give it) and its permissions. PlanningError naming it when that fails.
  void commit();

  // The file that an AtomicFile for `finalPath` replaces: its symbolic links followed.
  static std::filesystem::path replacedPathFor(const std::filesystem::path& finalPath);

  // PlanningError, as the constructor's, when no file can be created in the folder a file for
  // `finalPath` would be written in; leaves nothing there.
  static void checkFolderTakesFiles(const std::filesystem::path& finalPath);

  // Removes the temporaries left by processes that no longer run in the folder where a file for
  // `finalPath` would be written; returns how many.
  static int removeAbandonedTemporariesBeside(const std::filesystem::path& finalPath);

 private:
  std::filesystem::path finalPath_;
  std::filesystem::path replacedPath_;
  std::filesystem::path temporaryPath_;
  bool committed_ = false;
};

}  // namespace ribbon::cli
