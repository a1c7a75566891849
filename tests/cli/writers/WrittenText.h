// WrittenText: what a writer sends to a TextSink, caught in memory, so that writers can be
// tested in process without files of their own.
#pragma once

#include "writers/TextSink.h"

#include <functional>
#include <string>

namespace ribbon::cli::test {

// The text `write` puts into a sink, once the sink is finished; fails the test (and returns
// what was caught) when the sink reports a short write.
std::string writtenText(const std::function<void(TextSink&)>& write);

}  // namespace ribbon::cli::test
