#include "writers/AtomicFile.h"

#include "base/CliError.h"
#include "base/Platform.h"

#include <cerrno>
#include <charconv>
#include <cstdio>
#include <cstring>
#include <random>
#include <system_error>
#include <utility>

namespace ribbon::cli {
namespace {

constexpr std::string_view kTemporaryPrefix = ".ribbon-tmp-";
constexpr std::size_t kTagLength = 10;
// Longer extensions are left off the temporary name, which must stay short.
constexpr std::size_t kLongestKeptExtension = 16;
// Links followed before a chain is taken for a loop (the limit most systems use).
constexpr int kMostLinksFollowed = 40;

std::string randomTag() {
  static constexpr char digits[] = "0123456789abcdefghijklmnopqrstuvwxyz";
  std::random_device device;
  std::uniform_int_distribution<int> pick(0, 35);
  std::string tag(kTagLength, '0');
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

// `path` with every symbolic link of its last component followed, also to a file that does not
// exist yet (a dangling link is written through, as a shell redirection does).
std::filesystem::path followLinks(const std::filesystem::path& path) {
  std::filesystem::path current = path;
  for (int followed = 0; followed < kMostLinksFollowed; ++followed) {
    std::error_code error;
    if (!std::filesystem::is_symlink(std::filesystem::symlink_status(current, error))) {
      return current;
    }
    const std::filesystem::path target = std::filesystem::read_symlink(current, error);
    if (error) break;
    current = target.is_absolute() ? target : current.parent_path() / target;
  }
  throw PlanningError(path.string() + ": cannot write: too many levels of symbolic links");
}

// The process id in a temporary's name, or 0 when the name is not one of ours.
long ownerOfTemporary(const std::string& name) {
  if (name.compare(0, kTemporaryPrefix.size(), kTemporaryPrefix) != 0) return 0;
  const char* first = name.data() + kTemporaryPrefix.size();
  const char* last = name.data() + name.size();
  long processId = 0;
  const auto [end, error] = std::from_chars(first, last, processId);
  if (error != std::errc() || end == first || last - end < 1 + static_cast<long>(kTagLength) ||
      *end != '-') {
    return 0;
  }
  return processId;
}

std::string systemReason() { return std::strerror(errno); }

// The folder the file at `replacedPath` goes in; PlanningError naming `finalPath` when there is
// no such folder.
std::filesystem::path folderFor(const std::filesystem::path& finalPath,
                                const std::filesystem::path& replacedPath) {
  std::filesystem::path folder = replacedPath.parent_path();
  if (folder.empty()) folder = ".";
  std::error_code error;
  const std::filesystem::file_status status = std::filesystem::status(folder, error);
  if (!std::filesystem::is_directory(status)) {
    throw PlanningError(finalPath.string() + ": cannot write: " +
                        (std::filesystem::exists(status)
                             ? folder.string() + " is not a folder"
                             : "folder " + folder.string() + " does not exist"));
  }
  return folder;
}

// A new empty file in `folder` with a temporary's name ending in `extension`; PlanningError
// naming `finalPath` and the system's reason when none can be created.
std::filesystem::path createTemporary(const std::filesystem::path& finalPath,
                                      const std::filesystem::path& folder, std::string extension) {
  if (extension.size() > kLongestKeptExtension) extension.clear();
  const std::string owner =
      std::string(kTemporaryPrefix) + std::to_string(platform::currentProcessId()) + "-";
  std::error_code error;
  for (int attempt = 0; attempt < 16; ++attempt) {
    std::filesystem::path candidate = folder / (owner + randomTag() + extension);
    if (createExclusively(candidate)) return candidate;
    if (!std::filesystem::is_directory(folder, error)) break;
  }
  throw PlanningError(finalPath.string() + ": cannot write: cannot create a file in " +
                      folder.string() + ": " + systemReason());
}

// "0444": the permission bits, as chmod takes them.
std::string modeText(std::filesystem::perms permissions) {
  char text[8];
  std::snprintf(text, sizeof text, "%04o",
                static_cast<unsigned>(permissions & std::filesystem::perms::all));
  return text;
}

}  // namespace

AtomicFile::AtomicFile(std::filesystem::path finalPath)
    : finalPath_(std::move(finalPath)), replacedPath_(followLinks(finalPath_)) {
  const std::filesystem::path folder = folderFor(finalPath_, replacedPath_);
  std::error_code error;
  const std::filesystem::file_status replaced = std::filesystem::status(replacedPath_, error);
  if (std::filesystem::is_directory(replaced)) {
    throw PlanningError(finalPath_.string() + ": cannot write: it is a folder");
  }
  if (std::filesystem::exists(replaced) && !std::filesystem::is_regular_file(replaced)) {
    throw PlanningError(
        finalPath_.string() +
        ": cannot write: it is a device, pipe or socket, which a file would replace");
  }
  if (platform::isWriteProtected(replacedPath_)) {
    throw PlanningError(
        finalPath_.string() + ": cannot replace the file: it is write-protected (mode " +
        modeText(replaced.permissions()) + "); make it writable, or write elsewhere");
  }
  temporaryPath_ = createTemporary(finalPath_, folder, replacedPath_.extension().string());
}

std::filesystem::path AtomicFile::replacedPathFor(const std::filesystem::path& finalPath) {
  return followLinks(finalPath);
}

void AtomicFile::checkFolderTakesFiles(const std::filesystem::path& finalPath) {
  const std::filesystem::path folder = folderFor(finalPath, followLinks(finalPath));
  std::error_code ignored;
  std::filesystem::remove(createTemporary(finalPath, folder, ""), ignored);
}

AtomicFile::AtomicFile(AtomicFile&& other) noexcept
    : finalPath_(std::move(other.finalPath_)),
      replacedPath_(std::move(other.replacedPath_)),
      temporaryPath_(std::move(other.temporaryPath_)),
      committed_(other.committed_) {
  other.committed_ = true;  // the moved-from object no longer owns a temporary file
}

AtomicFile::~AtomicFile() {
  if (committed_ || temporaryPath_.empty()) return;
  std::error_code ignored;
  std::filesystem::remove(temporaryPath_, ignored);
}

void AtomicFile::write(std::string_view content) {
  write([content](TextSink& sink) { sink.put(content); });
}

void AtomicFile::write(const std::function<void(TextSink&)>& produce) {
  std::FILE* file = std::fopen(temporaryPath_.string().c_str(), "wb");
  if (file == nullptr) {
    throw PlanningError(finalPath_.string() + ": cannot write the file: " + systemReason());
  }
  // Buffered bytes reach the disk at fflush: a full disk shows there or in fwrite.
  bool written = false;
  try {
    TextSink sink(file);
    produce(sink);
    written = sink.finish();
  } catch (...) {
    std::fclose(file);
    throw;
  }
  std::string reason = written ? std::string() : systemReason();
  if (std::fclose(file) != 0 && written) {
    written = false;
    reason = systemReason();
  }
  if (!written) throw PlanningError(finalPath_.string() + ": cannot write the file: " + reason);
}

void AtomicFile::vacateTemporary() {
  std::error_code error;
  std::filesystem::remove(temporaryPath_, error);
  if (error) {
    throw PlanningError(finalPath_.string() + ": cannot write the file: " + error.message());
  }
}

void AtomicFile::commit() {
  std::error_code error;
  // A replaced file keeps its owner and permissions (0600 stays 0600); a new one gets those
  // every new file of this user gets.
  const std::filesystem::file_status replaced = std::filesystem::status(replacedPath_, error);
  if (std::filesystem::is_regular_file(replaced)) {
    platform::copyOwnership(replacedPath_, temporaryPath_);
    std::filesystem::permissions(temporaryPath_,
                                 replaced.permissions() & std::filesystem::perms::all, error);
    if (error) {
      throw PlanningError(finalPath_.string() +
                          ": cannot keep the permissions of the file: " + error.message());
    }
  }
  std::filesystem::rename(temporaryPath_, replacedPath_, error);
  if (error) {
    throw PlanningError(finalPath_.string() + ": cannot write: " + error.message());
  }
  committed_ = true;
}

int AtomicFile::removeAbandonedTemporariesBeside(const std::filesystem::path& finalPath) {
  std::filesystem::path folder = followLinks(finalPath).parent_path();
  if (folder.empty()) folder = ".";
  const long self = platform::currentProcessId();
  int removed = 0;
  std::error_code error;
  std::filesystem::directory_iterator entries(
      folder, std::filesystem::directory_options::skip_permission_denied, error);
  for (; !error && entries != std::filesystem::directory_iterator(); entries.increment(error)) {
    const long owner = ownerOfTemporary(entries->path().filename().string());
    if (owner == 0 || owner == self || platform::processExists(owner)) continue;
    std::error_code ignored;
    if (entries->is_regular_file(ignored) && std::filesystem::remove(entries->path(), ignored)) {
      ++removed;
    }
  }
  return removed;
}

}  // namespace ribbon::cli
