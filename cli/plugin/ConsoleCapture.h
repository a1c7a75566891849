// ConsoleCapture: while it lives, everything written to std::cout goes into buffers instead of
// the process's standard output, so that the plug-in's console trace (the "preTurnSide: " values,
// written without a line end) never mixes into an output written to stdout. A thread that holds
// a ThreadSink collects its own writes; writes from other threads go to a shared buffer.
// Construct and destroy the capture on one thread, while no other thread writes to std::cout.
#pragma once

#include <mutex>
#include <streambuf>
#include <string>

namespace ribbon::cli {

class ConsoleCapture {
 public:
  ConsoleCapture();
  ConsoleCapture(const ConsoleCapture&) = delete;
  ConsoleCapture& operator=(const ConsoleCapture&) = delete;
  ~ConsoleCapture();  // puts std::cout back

  // Writes to std::cout from the constructing thread go to `sink` while the ThreadSink lives.
  class ThreadSink {
   public:
    explicit ThreadSink(std::string& sink);
    ThreadSink(const ThreadSink&) = delete;
    ThreadSink& operator=(const ThreadSink&) = delete;
    ~ThreadSink();

   private:
    std::string* previous_;
  };

  // What threads without a ThreadSink wrote.
  std::string sharedText() const;

 private:
  class RoutingBuffer : public std::streambuf {
   public:
    std::string sharedText() const;

   protected:
    int_type overflow(int_type c) override;
    std::streamsize xsputn(const char* text, std::streamsize count) override;

   private:
    void append(const char* text, std::size_t count);

    mutable std::mutex mutex_;
    std::string shared_;
  };

  RoutingBuffer buffer_;
  std::streambuf* original_;
};

}  // namespace ribbon::cli
