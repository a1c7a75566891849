/*
 * Runs a writer on a TextSink over a temporary file, then reads the file back from its start into
 * one string.
 */
#include "WrittenText.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <memory>

namespace ribbon::cli::test {

std::string writtenText(const std::function<void(TextSink&)>& write) {
  const std::unique_ptr<std::FILE, int (*)(std::FILE*)> stream(std::tmpfile(), &std::fclose);
  if (!stream) {
    ADD_FAILURE() << "no temporary file to write into";
    return {};
  }
  TextSink sink(stream.get());
  write(sink);
  // Must come before the rewind, so that text the sink may still hold reaches the file.
  EXPECT_TRUE(sink.finish()) << "the sink reported a short write";
  std::rewind(stream.get());
  std::string text;
  char block[4096];
  for (std::size_t read; (read = std::fread(block, 1, sizeof block, stream.get())) > 0;) {
    text.append(block, read);
  }
  return text;
}

}  // namespace ribbon::cli::test
