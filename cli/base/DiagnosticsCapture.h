// DiagnosticsCapture: while it lives, every message sent through GDAL's error channel (CPLError)
// on the constructing thread comes here instead of GDAL's default printer. The plug-in's lines
// ("YYYY/MM/DD HH:MM:SS [Debug] -> ...", "[Failure]", "[Fatal]", all at the debug class) and
// GDAL's own warnings and errors are kept in order. The handler is pushed on the thread's own
// handler stack (CPLPushErrorHandlerEx), so captures on different threads do not mix.
#pragma once

#include <cpl_error.h>

#include <string>
#include <vector>

namespace ribbon::cli {

struct DiagnosticLine {
  CPLErr errorClass = CE_None;
  std::string text;

  // A plug-in "[Failure]" or "[Fatal]" line, or a GDAL error of class CE_Failure or CE_Fatal.
  bool isFailure() const;
};

class DiagnosticsCapture {
 public:
  // Without `keepDebugLines`, debug-class lines other than "[Failure]" and "[Fatal]" ones are
  // dropped as they come (a quiet run has no use for them, and the plug-in sends one per
  // waypoint).
  explicit DiagnosticsCapture(bool keepDebugLines = true);
  DiagnosticsCapture(const DiagnosticsCapture&) = delete;
  DiagnosticsCapture& operator=(const DiagnosticsCapture&) = delete;
  ~DiagnosticsCapture();

  const std::vector<DiagnosticLine>& lines() const { return lines_; }
  std::vector<std::string> failureLines() const;
  // The text of the last GDAL error or warning (not a debug line), or "".
  std::string lastProblem() const;

 private:
  static void CPL_STDCALL receive(CPLErr errorClass, CPLErrorNum number, const char* message);

  std::vector<DiagnosticLine> lines_;
  bool keepDebugLines_;
};

}  // namespace ribbon::cli
