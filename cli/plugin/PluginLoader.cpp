/*
 * Finds a plug-in library on disk and turns it into a usable driver reference. The path search
 * only proposes a file and may return one that does not exist; loading checks the file again, runs
 * its registration entry, and then looks the driver up by name in the manager.
 */
#include "plugin/PluginLoader.h"

#include "base/CliError.h"
#include "base/Platform.h"

#include "kv/wen/msn/PlannerDriverManager.h"

#include <system_error>

namespace ribbon::cli {

std::filesystem::path defaultPluginPath(const std::vector<std::string>& relativeLibraryFolders) {
  const std::filesystem::path program = platform::runningProgram();
  const std::filesystem::path folder =
      program.empty() ? std::filesystem::current_path() : program.parent_path();
  std::vector<std::filesystem::path> candidates;
  for (const std::string& relative : relativeLibraryFolders) {
    // Normalising is purely textual: "/opt/tool/bin" with "../lib" gives "/opt/tool/lib" plus the
    // file name, without resolving symbolic links.
    candidates.push_back((folder / relative / platform::pluginFileName()).lexically_normal());
  }
  // With an error code the check does not throw on a file system error, so an unreadable candidate
  // is passed over.
  std::error_code error;
  for (const std::filesystem::path& candidate : candidates) {
    if (std::filesystem::is_regular_file(candidate, error)) return candidate;
  }
  return candidates.empty() ? folder / platform::pluginFileName() : candidates.front();
}

kv::wen::msn::PlannerDriver& loadPlannerDriver(const std::filesystem::path& libraryPath,
                                               const std::string& driverName) {
  std::error_code error;
  if (!std::filesystem::is_regular_file(libraryPath, error)) {
    throw InputError(libraryPath.string() + ": no plug-in library at this path");
  }
  using RegisterEntry = void (*)();
  const auto registerDriver = reinterpret_cast<RegisterEntry>(
      platform::libraryEntry(libraryPath, "Register_" + driverName));
  // Has to run before the lookup below, which can find the driver only once it is registered.
  registerDriver();
  kv::wen::msn::PlannerDriver* driver =
      kv::wen::msn::PlannerDriverManager::getInstance().getDriverByName(driverName.c_str());
  if (driver == nullptr) {
    throw PlanningError(libraryPath.string() + ": the plug-in registered no driver \"" +
                        driverName + "\"");
  }
  // Checked here so that callers can call through pfnReplan without a null test.
  if (driver->pfnReplan == nullptr) {
    throw PlanningError(libraryPath.string() + ": the driver \"" + driverName +
                        "\" has no replan entry");
  }
  return *driver;
}

}  // namespace ribbon::cli
