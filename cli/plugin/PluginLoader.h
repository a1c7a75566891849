// PluginLoader: loads a planner plug-in the way the host does. The shared library is opened at
// run time, its registration entry (extern "C" void Register_<Name>()) is called, and the driver
// is then found by name in the host's PlannerDriverManager. The library stays loaded for the
// life of the process: the registry keeps the driver record, whose replan entry points into it.
#pragma once

#include <filesystem>
#include <string>
#include <vector>

namespace kv::wen::msn {
class PlannerDriver;
}

namespace ribbon::cli {

// The plug-in's default location: the ribbon library's file in the first of
// `relativeLibraryFolders` (each relative to the running program's folder, for example "../lib")
// that holds it; the first candidate when none does.
std::filesystem::path defaultPluginPath(const std::vector<std::string>& relativeLibraryFolders);

// Opens the library at `libraryPath`, calls its "Register_" + `driverName` entry and returns the
// driver registered under `driverName`. InputError naming the path when the library cannot be
// opened or lacks the entry; PlanningError when registration leaves no such driver or the
// driver has no replan entry.
kv::wen::msn::PlannerDriver& loadPlannerDriver(const std::filesystem::path& libraryPath,
                                               const std::string& driverName);

}  // namespace ribbon::cli
