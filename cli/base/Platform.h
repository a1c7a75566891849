// Platform: the tool's only operating-system calls, kept in one file: opening a shared library
// and finding an entry in it, the running program's path, whether stderr is a terminal,
// process ids, who may write a file and who owns it, CPU clocks, and the allocator's handling of
// freed memory and of the threads' heaps.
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

// The id of this process.
long currentProcessId();

// The machine's physical memory in bytes, or 0 when the system cannot tell.
double physicalMemory_bytes();

// Whether a process with id `processId` is running (one that exists but is not ours counts).
bool processExists(long processId);

// Whether the existing file at `path` is one this user could not write to, so that replacing it
// would undo a protection (cp refuses to). For an ordinary user the system's own access check
// decides (file permissions, access lists, a read-only file system); the superuser, whom no
// permission stops, is held to the file's permission bits: no write permission for anyone is a
// write-protected file. On Windows, the read-only attribute. False when there is no such file.
bool isWriteProtected(const std::filesystem::path& path);

// Gives the file at `to` the owner and group of the file at `from`, as far as this user may
// (the superuser both, others the group where they belong to it); nothing where files have no
// such owners. A file written anew in place of another keeps who it belongs to.
void copyOwnership(const std::filesystem::path& from, const std::filesystem::path& to);

// CPU seconds used so far by the whole process (every thread), and by the calling thread.
double processCpu_s();
double threadCpu_s();

// Gives the pages that the heap holds free back to the system, where the C library can (glibc
// keeps freed memory for reuse otherwise), so that a stage that freed much leaves the next one
// starting from what is in use.
void releaseFreedMemory();

// Before threads that allocate much at once start: the allocator keeps freed memory for reuse
// instead of handing it back to the system and asking for it again, which makes the threads
// queue on the process's memory map. Where the allocator has no such settings, nothing.
void keepFreedMemoryForReuse();

// On each of those threads, before its work: the thread's heap takes room for 30 MiB at once,
// where the allocator would grow it a few pages at a time, each step a change of the process's
// memory map that stalls every other thread's page faults. The room is not touched, so resident
// memory does not grow; after keepFreedMemoryForReuse the heap keeps it. Where the allocator has
// no heap per thread, nothing.
void reserveThreadHeap();

}  // namespace ribbon::cli::platform
