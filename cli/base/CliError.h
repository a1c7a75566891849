// The tool's error policy: every problem ends as one clear line and one exit status.
#pragma once

#include <stdexcept>
#include <string>

namespace ribbon::cli {

// Exit statuses of ribbon-plan.
enum class ExitStatus : int {
  planned = 0,  // every requested route was planned and written
  planningFailed =
      1,         // the planner failed or gave an empty route, or an output could not be written
  badInput = 2,  // bad usage, settings or target file, found before planning
};

// Bad input: the message names the file, feature or key and says what is wrong.
class InputError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// Planning or writing failed after the input was accepted.
class PlanningError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

}  // namespace ribbon::cli
