// Platform: the tool's only operating-system calls, kept in one file: opening a shared library
// and finding an entry in it, the running program's path, and whether stderr is a terminal.
#pragma once

#include <filesystem>
#include <string>

namespace ribbon::cli::platform {

// The platform's file name of the ribbon plug-in library ("libribbon.so", "ribbon.dll", ...).
const char* pluginFileName();

// Opens the shared library at `path` for the life of the process and returns the address of
// its C entry `entryName`. InputError naming the path and the loader's reason on failure.
void* libraryEntry(const std::filesystem::path& path, const std::string& entryName);

// The running program's file, or an empty path when the system cannot tell.
std::filesystem::path runningProgram();

bool stderrIsTerminal();

}  // namespace ribbon::cli::platform
