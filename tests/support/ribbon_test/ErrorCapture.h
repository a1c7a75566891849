// Test helper: collects every CPLError message sent while it lives (debug class included), on
// a handler pushed for exactly that scope, and reads the layout of the plug-in's lines.
#pragma once

#include <cpl_error.h>

#include <regex>
#include <string>
#include <vector>

namespace ribbon_test {

struct CapturedError {
  CPLErr errorClass;
  CPLErrorNum number;
  std::string message;
};

class ErrorCapture {
 public:
  ErrorCapture() {
    CPLPushErrorHandlerEx(&ErrorCapture::collect, this);
    CPLSetCurrentErrorHandlerCatchDebug(TRUE);
  }
  ~ErrorCapture() { CPLPopErrorHandler(); }
  ErrorCapture(const ErrorCapture&) = delete;
  ErrorCapture& operator=(const ErrorCapture&) = delete;

  const std::vector<CapturedError>& errors() const { return errors_; }

  // The messages with their leading timestamp taken off; a message without a well-formed
  // timestamp is kept whole behind "<no timestamp>", so that a comparison shows it.
  std::vector<std::string> bodies() const {
    std::vector<std::string> result;
    for (const CapturedError& error : errors_) result.push_back(withoutTimestamp(error.message));
    return result;
  }

  static std::string withoutTimestamp(const std::string& line) {
    static const std::regex timestamp(R"(^\d{4}/\d{2}/\d{2} \d{2}:\d{2}:\d{2})");
    std::smatch match;
    if (!std::regex_search(line, match, timestamp)) return "<no timestamp>" + line;
    return match.suffix().str();
  }

 private:
  static void CPL_STDCALL collect(CPLErr errorClass, CPLErrorNum number, const char* message) {
    auto* self = static_cast<ErrorCapture*>(CPLGetErrorHandlerUserData());
    self->errors_.push_back({errorClass, number, message});
  }

  std::vector<CapturedError> errors_;
};

}  // namespace ribbon_test
