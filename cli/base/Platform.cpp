#include "base/Platform.h"

#include "base/CliError.h"

#if defined(_WIN32)
#  include <io.h>
#  include <windows.h>
#else
#  include <dlfcn.h>
#  include <fcntl.h>
#  include <signal.h>
#  include <sys/stat.h>
#  include <time.h>
#  include <unistd.h>

#  include <cerrno>
#  if defined(__GLIBC__)
#    include <malloc.h>
#  endif
#  if defined(__APPLE__)
#    include <mach-o/dyld.h>
#  endif
#endif

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <system_error>
#include <vector>

namespace ribbon::cli::platform {

#if defined(_WIN32)

const char* pluginFileName() { return "ribbon.dll"; }

void* libraryEntry(const std::filesystem::path& path, const std::string& entryName) {
  HMODULE module = LoadLibraryW(path.wstring().c_str());
  if (module == nullptr) {
    throw InputError(path.string() + ": cannot load the plug-in (error " +
                     std::to_string(GetLastError()) + ")");
  }
  FARPROC entry = GetProcAddress(module, entryName.c_str());
  if (entry == nullptr) throw InputError(path.string() + ": the plug-in has no entry " + entryName);
  return reinterpret_cast<void*>(entry);
}

std::filesystem::path runningProgram() {
  std::vector<wchar_t> buffer(32768);
  const DWORD length =
      GetModuleFileNameW(nullptr, buffer.data(), static_cast<DWORD>(buffer.size()));
  return length == 0 ? std::filesystem::path()
                     : std::filesystem::path(std::wstring(buffer.data(), length));
}

bool stderrIsTerminal() { return _isatty(_fileno(stderr)) != 0; }

long currentProcessId() { return static_cast<long>(GetCurrentProcessId()); }

double physicalMemory_bytes() {
  MEMORYSTATUSEX status;
  status.dwLength = sizeof status;
  return GlobalMemoryStatusEx(&status) != 0 ? static_cast<double>(status.ullTotalPhys) : 0.0;
}

bool processExists(long processId) {
  HANDLE process =
      OpenProcess(PROCESS_QUERY_LIMITED_INFORMATION, FALSE, static_cast<DWORD>(processId));
  if (process == nullptr) return GetLastError() == ERROR_ACCESS_DENIED;
  DWORD exitCode = 0;
  const bool running = GetExitCodeProcess(process, &exitCode) != 0 && exitCode == STILL_ACTIVE;
  CloseHandle(process);
  return running;
}

bool isWriteProtected(const std::filesystem::path& path) {
  const DWORD attributes = GetFileAttributesW(path.wstring().c_str());
  return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_READONLY) != 0;
}

// A new file takes its access from its folder's; there is no owner to copy.
void copyOwnership(const std::filesystem::path& /*from*/, const std::filesystem::path& /*to*/) {}

namespace {

double seconds(const FILETIME& user, const FILETIME& kernel) {
  const auto ticks = [](const FILETIME& time) {
    return (static_cast<std::uint64_t>(time.dwHighDateTime) << 32) | time.dwLowDateTime;
  };
  return static_cast<double>(ticks(user) + ticks(kernel)) * 1e-7;  // 100 ns ticks
}

}  // namespace

double processCpu_s() {
  FILETIME created, exited, kernel, user;
  if (GetProcessTimes(GetCurrentProcess(), &created, &exited, &kernel, &user) == 0) return 0.0;
  return seconds(user, kernel);
}

double threadCpu_s() {
  FILETIME created, exited, kernel, user;
  if (GetThreadTimes(GetCurrentThread(), &created, &exited, &kernel, &user) == 0) return 0.0;
  return seconds(user, kernel);
}

// The Windows heap has no settings of this kind.
void keepFreedMemoryForReuse() {}

void reserveThreadHeap() {}

#else

#  if defined(__APPLE__)
const char* pluginFileName() { return "libribbon.dylib"; }

std::filesystem::path runningProgram() {
  std::vector<char> buffer(4096);
  auto size = static_cast<uint32_t>(buffer.size());
  if (_NSGetExecutablePath(buffer.data(), &size) != 0) return {};
  return std::filesystem::weakly_canonical(buffer.data());
}
#  else
const char* pluginFileName() { return "libribbon.so"; }

std::filesystem::path runningProgram() {
  std::error_code error;
  std::filesystem::path program = std::filesystem::read_symlink("/proc/self/exe", error);
  return error ? std::filesystem::path() : program;
}
#  endif

void* libraryEntry(const std::filesystem::path& path, const std::string& entryName) {
  void* library = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
  if (library == nullptr) {
    const char* reason = dlerror();
    throw InputError(path.string() + ": cannot load the plug-in: " +
                     (reason != nullptr ? reason : "unknown reason"));
  }
  void* entry = dlsym(library, entryName.c_str());
  if (entry == nullptr) throw InputError(path.string() + ": the plug-in has no entry " + entryName);
  return entry;
}

bool stderrIsTerminal() { return isatty(fileno(stderr)) != 0; }

long currentProcessId() { return static_cast<long>(getpid()); }

double physicalMemory_bytes() {
  const long pages = sysconf(_SC_PHYS_PAGES);
  const long pageSize = sysconf(_SC_PAGESIZE);
  return pages > 0 && pageSize > 0 ? static_cast<double>(pages) * static_cast<double>(pageSize)
                                   : 0.0;
}

bool processExists(long processId) {
  if (processId <= 0) return false;
  return kill(static_cast<pid_t>(processId), 0) == 0 || errno == EPERM;
}

bool isWriteProtected(const std::filesystem::path& path) {
  struct stat status {};
  if (stat(path.c_str(), &status) != 0) return false;
  if (geteuid() == 0) return (status.st_mode & (S_IWUSR | S_IWGRP | S_IWOTH)) == 0;
  return faccessat(AT_FDCWD, path.c_str(), W_OK, AT_EACCESS) != 0 &&
         (errno == EACCES || errno == EPERM || errno == EROFS);
}

void copyOwnership(const std::filesystem::path& from, const std::filesystem::path& to) {
  struct stat status {};
  if (stat(from.c_str(), &status) != 0) return;
  // Only the superuser may give a file away; anyone may give it a group they belong to.
  if (chown(to.c_str(), status.st_uid, status.st_gid) != 0) {
    static_cast<void>(chown(to.c_str(), static_cast<uid_t>(-1), status.st_gid));
  }
}

namespace {

double clockSeconds(clockid_t clock) {
  timespec time{};
  if (clock_gettime(clock, &time) != 0) return 0.0;
  return static_cast<double>(time.tv_sec) + static_cast<double>(time.tv_nsec) * 1e-9;
}

}  // namespace

double processCpu_s() { return clockSeconds(CLOCK_PROCESS_CPUTIME_ID); }

double threadCpu_s() { return clockSeconds(CLOCK_THREAD_CPUTIME_ID); }

void keepFreedMemoryForReuse() {
#  if defined(__GLIBC__)
  // Blocks up to 32 MiB (the most glibc allows) come from the threads' heaps rather than from
  // maps of their own, and a heap keeps up to 256 MiB free at its top: a route's vectors are
  // then reused by the thread's next feature instead of being unmapped and mapped again.
  mallopt(M_MMAP_THRESHOLD, 32 * 1024 * 1024);
  mallopt(M_TRIM_THRESHOLD, 256 * 1024 * 1024);
#  endif
}

void reserveThreadHeap() {
#  if defined(__GLIBC__)
  // glibc grows a thread's heap (64 MiB of address space) only by what each allocation lacks,
  // with an mprotect that holds the memory map: 15 workers over 200 lines made 22 000 such calls.
  // One block below the 32 MiB that keepFreedMemoryForReuse sends to maps of their own comes
  // from the heap and grows it in one call; freed, it is room the heap keeps. The write keeps
  // the compiler from dropping the pair of calls.
  void* const block = std::malloc(30 * 1024 * 1024);
  if (block == nullptr) return;
  *static_cast<volatile char*>(block) = 0;
  std::free(block);
#  endif
}

#endif

void releaseFreedMemory() {
#if defined(__GLIBC__)
  malloc_trim(0);
#endif
}

}  // namespace ribbon::cli::platform
