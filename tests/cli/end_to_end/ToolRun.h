// ToolRun: runs a program as a user would from a shell, in a given folder, with stdout and
// stderr captured into files there, and a scratch folder that removes itself.
#pragma once

#include <filesystem>
#include <string>
#include <vector>

namespace ribbon::cli::test {

struct ToolResult {
  int status = -1;  // the exit status; -1 when the program did not exit normally
  std::string out;
  std::string err;
};

// Runs `program` with `arguments` in `folder`. `environment` entries ("NAME=value") are set for
// the run only.
ToolResult runTool(const std::filesystem::path& program, const std::vector<std::string>& arguments,
                   const std::filesystem::path& folder,
                   const std::vector<std::string>& environment = {});

// The ribbon-plan program under test.
ToolResult runRibbonPlan(const std::vector<std::string>& arguments,
                         const std::filesystem::path& folder,
                         const std::vector<std::string>& environment = {});

// A new empty folder under the system's temporary folder, removed with everything in it when
// the object goes.
class ScratchFolder {
 public:
  ScratchFolder();
  ScratchFolder(const ScratchFolder&) = delete;
  ScratchFolder& operator=(const ScratchFolder&) = delete;
  ~ScratchFolder();

  const std::filesystem::path& path() const { return path_; }
  std::filesystem::path operator/(const std::string& name) const { return path_ / name; }

 private:
  std::filesystem::path path_;
};

std::string readText(const std::filesystem::path& file);
void writeText(const std::filesystem::path& file, const std::string& text);
// Names of the entries in `folder`, sorted.
std::vector<std::string> folderEntries(const std::filesystem::path& folder);

}  // namespace ribbon::cli::test
