// The debug log: debug, warning and error lines.
//
// Lines go to every open sink: the run's log file, stderr (verbose runs) and
// any LogCapture alive (tests, automation scripts). Safe from any thread.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace ih {

enum class LogLevel { Debug, Warning, Error };

void debugLog(std::string_view text);
void warningLog(std::string_view text);
void errorLog(std::string_view text);

// "a text followed by a number", with nothing in between: integers in plain
// decimal, floats in the shortest text that reads back to the same float.
std::string numberText(int value);
std::string numberText(long long value);
std::string numberText(float value);
std::string numberText(double value) = delete;  // say which width you mean
inline std::string joinNumber(std::string_view text, int value) { return std::string(text) + numberText(value); }
inline std::string joinNumber(std::string_view text, float value) { return std::string(text) + numberText(value); }

struct LogLine {
  LogLevel level;
  std::string text;
};

namespace logsink {
// Opens (truncating) the run's log file; returns false if it cannot be written.
bool openFile(const std::string& path);
void closeFile();
void setStderr(bool on);
}  // namespace logsink

// Records every line logged while it lives.
class LogCapture {
 public:
  LogCapture();
  ~LogCapture();
  LogCapture(const LogCapture&) = delete;
  LogCapture& operator=(const LogCapture&) = delete;

  std::vector<LogLine> lines() const;
  // Without copying the lines (long runs keep many): their count, the index
  // of the first line from `from` on that `match` accepts (npos when none),
  // and the text of the last line ("" when there is none).
  size_t size() const;
  size_t find(size_t from, const std::function<bool(const LogLine&)>& match) const;
  std::string lastText() const;
  std::vector<std::string> texts() const;
  bool contains(std::string_view exact) const;
  int count(std::string_view exact) const;
  void clear();

 private:
  friend void writeLine(LogLevel, std::string_view);
  std::vector<LogLine> lines_;
};

}  // namespace ih
