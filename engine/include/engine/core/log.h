// printf-style logging to a pluggable sink (stderr by default; tests and hosts install a recorder).
#pragma once

#include <string>
#include <vector>

namespace engine {

enum class LogPriority { Verbose, Debug, Info, Warn, Error };

class LogSink {
 public:
  virtual ~LogSink() = default;
  // One finished line without its trailing newline. tag is "" for engine log lines.
  virtual void write(LogPriority priority, const std::string& tag, const std::string& line) = 0;
};

// Keeps every line, for tests and the scripted host.
class RecordingLogSink : public LogSink {
 public:
  struct Entry {
    LogPriority priority;
    std::string tag;
    std::string line;
  };
  void write(LogPriority priority, const std::string& tag, const std::string& line) override;
  // Every line since the last clear(), oldest first, with its priority and tag.
  const std::vector<Entry>& entries() const { return entries_; }
  // The same, just the text.
  std::vector<std::string> lines() const;
  // True when a line is exactly this text.
  bool contains(const std::string& line) const;
  // How many lines are exactly this text.
  size_t count(const std::string& line) const;
  // Forgets the lines so far.
  void clear() { entries_.clear(); }

 private:
  std::vector<Entry> entries_;
};

// Installs a sink (nullptr restores the stderr sink). The sink is not owned.
void setLogSink(LogSink* sink);
LogSink* getLogSink();

// Lines below this priority are not printed by the stderr sink (Verbose, the default, prints
// every line). Installed sinks still receive every line.
void setStderrThreshold(LogPriority minimum);
LogPriority getStderrThreshold();

// The engine's debug log: one line per call, formatted with printf rules.
void log(const char* format, ...) __attribute__((format(printf, 1, 2)));
// Failure lines: something the player's setup or files got wrong that the engine worked around
// (warning), or could not work around (error). Hosts that print only failures still show these.
void logWarning(const char* format, ...) __attribute__((format(printf, 1, 2)));
void logError(const char* format, ...) __attribute__((format(printf, 1, 2)));
// The platform's own log with a priority and a tag (the phone's system log on Android).
void platformLog(LogPriority priority, const char* tag, const char* format, ...)
    __attribute__((format(printf, 3, 4)));

}  // namespace engine
