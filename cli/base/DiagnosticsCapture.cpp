/*
 * Collects GDAL messages on one thread by keeping a handler on its stack from construction to
 * destruction. GDAL calls the static receive, which finds its object through the handler's user
 * data and appends to lines_; the queries then search that list.
 */
#include "base/DiagnosticsCapture.h"

#include <utility>

namespace ribbon::cli {

bool DiagnosticLine::isFailure() const {
  return errorClass == CE_Failure || errorClass == CE_Fatal ||
         text.find("[Failure]") != std::string::npos || text.find("[Fatal]") != std::string::npos;
}

DiagnosticsCapture::DiagnosticsCapture(bool keepDebugLines) : keepDebugLines_(keepDebugLines) {
  CPLPushErrorHandlerEx(&DiagnosticsCapture::receive, this);
}

// Pops whichever handler is on top, so captures on one thread must end in reverse order of
// construction.
DiagnosticsCapture::~DiagnosticsCapture() { CPLPopErrorHandler(); }

void CPL_STDCALL DiagnosticsCapture::receive(CPLErr errorClass, CPLErrorNum /*number*/,
                                             const char* message) {
  auto* capture = static_cast<DiagnosticsCapture*>(CPLGetErrorHandlerUserData());
  if (capture == nullptr) return;
  DiagnosticLine line{errorClass, message != nullptr ? message : ""};
  if (!capture->keepDebugLines_ && errorClass == CE_Debug && !line.isFailure()) return;
  capture->lines_.push_back(std::move(line));
}

std::vector<std::string> DiagnosticsCapture::failureLines() const {
  std::vector<std::string> failures;
  for (const DiagnosticLine& line : lines_) {
    if (line.isFailure()) failures.push_back(line.text);
  }
  return failures;
}

std::string DiagnosticsCapture::lastProblem() const {
  for (auto line = lines_.rbegin(); line != lines_.rend(); ++line) {
    // Plug-in failures come at the debug class and are passed over here; failureLines finds them
    // by their text.
    if (line->errorClass != CE_Debug && line->errorClass != CE_None) return line->text;
  }
  return "";
}

}  // namespace ribbon::cli
