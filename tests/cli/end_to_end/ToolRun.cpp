/*
 * Runs a program through the system shell and hands back its exit status and captured output.
 * runTool quotes each word, sends both streams to files in the working folder, reads them back and
 * deletes them; runRibbonPlan is the same call with the program fixed. ScratchFolder supplies such
 * folders, and the text helpers fill and inspect them.
 */
#include "ToolRun.h"

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <random>
#include <sstream>
#include <stdexcept>

#if !defined(_WIN32)
#  include <sys/wait.h>
#endif

namespace ribbon::cli::test {
namespace {

std::string quoted(const std::string& text) {
#if defined(_WIN32)
  return "\"" + text + "\"";
#else
  // A single quote cannot be escaped inside single quotes, so the string is closed, the quote
  // escaped and the string reopened: it's becomes 'it'\''s'.
  std::string out = "'";
  for (char c : text) {
    if (c == '\'') {
      out += "'\\''";
    } else {
      out += c;
    }
  }
  return out + "'";
#endif
}

int exitStatusOf(int systemResult) {
#if defined(_WIN32)
  return systemResult;
#else
  // std::system returns an encoded wait status here, so the exit code has to be extracted.
  return WIFEXITED(systemResult) ? WEXITSTATUS(systemResult) : -1;
#endif
}

}  // namespace

ToolResult runTool(const std::filesystem::path& program, const std::vector<std::string>& arguments,
                   const std::filesystem::path& folder,
                   const std::vector<std::string>& environment) {
  const std::filesystem::path out = folder / ".tool-stdout";
  const std::filesystem::path err = folder / ".tool-stderr";
  std::string command = "cd " + quoted(folder.string()) + " && ";
  for (const std::string& assignment : environment) command += "env " + quoted(assignment) + " ";
  command += quoted(program.string());
  for (const std::string& argument : arguments) {
    command += ' ';
    command += quoted(argument);
  }
  // Empty stdin keeps a program that reads input from waiting for it.
  command += " </dev/null >" + quoted(out.string()) + " 2>" + quoted(err.string());
  ToolResult result;
  result.status = exitStatusOf(std::system(command.c_str()));
  result.out = readText(out);
  result.err = readText(err);
  // Removed so that folderEntries lists only what the program left.
  std::filesystem::remove(out);
  std::filesystem::remove(err);
  return result;
}

ToolResult runRibbonPlan(const std::vector<std::string>& arguments,
                         const std::filesystem::path& folder,
                         const std::vector<std::string>& environment) {
  return runTool(RIBBON_PLAN_EXE, arguments, folder, environment);
}

ScratchFolder::ScratchFolder() {
  std::random_device device;
  for (int attempt = 0; attempt < 100; ++attempt) {
    std::filesystem::path candidate =
        std::filesystem::temp_directory_path() / ("ribbon-cli-test-" + std::to_string(device()));
    // create_directory returns false when the folder already exists, so one left by another run is
    // not adopted.
    if (std::filesystem::create_directory(candidate)) {
      path_ = candidate;
      return;
    }
  }
  throw std::runtime_error("cannot make a scratch folder");
}

ScratchFolder::~ScratchFolder() {
  std::error_code ignored;
  // The error_code overload keeps a failed removal from throwing out of the destructor.
  std::filesystem::remove_all(path_, ignored);
}

std::string readText(const std::filesystem::path& file) {
  std::ifstream in(file, std::ios::binary);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

void writeText(const std::filesystem::path& file, const std::string& text) {
  std::ofstream out(file, std::ios::binary);
  out << text;
}

std::vector<std::string> folderEntries(const std::filesystem::path& folder) {
  std::vector<std::string> names;
  for (const auto& entry : std::filesystem::directory_iterator(folder)) {
    names.push_back(entry.path().filename().string());
  }
  // Directory iteration has no specified order.
  std::sort(names.begin(), names.end());
  return names;
}

}  // namespace ribbon::cli::test
