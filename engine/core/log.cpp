// The engine log: printf-style lines to a pluggable sink (stderr unless a recorder is installed).
#include "engine/core/log.h"

#include <algorithm>
#include <atomic>
#include <cstdarg>
#include <cstdio>
#include <mutex>

#include "engine/core/string_format.h"

#ifdef __ANDROID__
#include <android/log.h>
#endif

namespace engine {
namespace {

// Formats each printf-style call into one line and hands it to the current sink: the installed
// one, or else a stderr writer made on first use. The engine's own functions differ only in
// priority and pass an empty tag, while platformLog takes both from its caller and on Android
// writes to the system log first. The priority threshold belongs to the stderr writer alone, so an
// installed sink is handed lines of every priority.
class StderrSink : public LogSink {
 public:
  void write(LogPriority priority, const std::string& tag, const std::string& line) override {
    if (static_cast<int>(priority) < threshold.load()) return;
    std::lock_guard<std::mutex> lock(mutex_);
    if (tag.empty()) {
      std::fprintf(stderr, "%s\n", line.c_str());
    } else {
      std::fprintf(stderr, "[%s] %s\n", tag.c_str(), line.c_str());
    }
    std::fflush(stderr);
  }

  // Atomic because write reads it before taking the mutex, while another thread may be changing
  // it.
  std::atomic<int> threshold{static_cast<int>(LogPriority::Verbose)};

 private:
  std::mutex mutex_;
};

StderrSink& stderrSink() {
  static StderrSink* sink = new StderrSink();  // outlives static destruction
  return *sink;
}

// Null selects the stderr sink. The pointer is only stored, never deleted here, so whoever
// installs a sink keeps it alive until it is replaced.
std::atomic<LogSink*> g_sink{nullptr};

// A line is one call; a single trailing newline in the format is not part of it.
std::string finishLine(std::string line) {
  // Just one newline goes, so "a\n\n" keeps its first; the stderr sink adds its own line end.
  if (!line.empty() && line.back() == '\n') line.pop_back();
  return line;
}

}  // namespace

void RecordingLogSink::write(LogPriority priority, const std::string& tag,
                             const std::string& line) {
  entries_.push_back({priority, tag, line});
}

std::vector<std::string> RecordingLogSink::lines() const {
  std::vector<std::string> out;
  out.reserve(entries_.size());
  for (const Entry& e : entries_) out.push_back(e.line);
  return out;
}

// Compares whole lines, not parts of them, so search for the text without its final newline.
bool RecordingLogSink::contains(const std::string& line) const { return count(line) > 0; }

size_t RecordingLogSink::count(const std::string& line) const {
  return static_cast<size_t>(std::count_if(entries_.begin(), entries_.end(),
                                           [&](const Entry& e) { return e.line == line; }));
}

void setLogSink(LogSink* sink) { g_sink.store(sink); }

// The pointer is loaded once, so the null test and the returned value agree even if another thread
// swaps the sink in between.
LogSink* getLogSink() {
  LogSink* sink = g_sink.load();
  return sink != nullptr ? sink : &stderrSink();
}

// Acts on the stderr sink even while another sink is installed, and so shows its effect once
// stderr is in use again.
void setStderrThreshold(LogPriority minimum) {
  stderrSink().threshold.store(static_cast<int>(minimum));
}

LogPriority getStderrThreshold() { return static_cast<LogPriority>(stderrSink().threshold.load()); }

namespace {
void writeEngineLine(LogPriority priority, const char* format, va_list args) {
  getLogSink()->write(priority, "", finishLine(stringFormatV(format, args)));
}
}  // namespace

void log(const char* format, ...) {
  va_list args;
  va_start(args, format);
  writeEngineLine(LogPriority::Debug, format, args);
  va_end(args);
}

void logWarning(const char* format, ...) {
  va_list args;
  va_start(args, format);
  writeEngineLine(LogPriority::Warn, format, args);
  va_end(args);
}

void logError(const char* format, ...) {
  va_list args;
  va_start(args, format);
  writeEngineLine(LogPriority::Error, format, args);
  va_end(args);
}

void platformLog(LogPriority priority, const char* tag, const char* format, ...) {
  va_list args;
  va_start(args, format);
  std::string line = finishLine(stringFormatV(format, args));
  va_end(args);
  // The sink takes the tag as a std::string, which must not be built from a null pointer.
  const char* safeTag = tag != nullptr ? tag : "";
#ifdef __ANDROID__
  int prio = ANDROID_LOG_DEBUG;
  switch (priority) {
    case LogPriority::Verbose:
      prio = ANDROID_LOG_VERBOSE;
      break;
    case LogPriority::Debug:
      prio = ANDROID_LOG_DEBUG;
      break;
    case LogPriority::Info:
      prio = ANDROID_LOG_INFO;
      break;
    case LogPriority::Warn:
      prio = ANDROID_LOG_WARN;
      break;
    case LogPriority::Error:
      prio = ANDROID_LOG_ERROR;
      break;
  }
  // The finished line is passed as an argument, not as the format, so a percent sign in it is not
  // interpreted a second time.
  __android_log_print(prio, safeTag, "%s", line.c_str());
  // A recorder installed by a test host still sees the line.
  if (g_sink.load() != nullptr) g_sink.load()->write(priority, safeTag, line);
#else
  getLogSink()->write(priority, safeTag, line);
#endif
}

}  // namespace engine
