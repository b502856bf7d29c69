/*
 * Hands each log line to the open file, stderr and the live captures. The three level functions
 * all go through writeLine, which holds gMutex for the whole line, so every sink gets the lines in
 * the same order. The same mutex guards the sink settings and the lines inside each LogCapture,
 * and it is not recursive: code that holds it must not log.
 */
#include "platform/core/log.hpp"

#include <algorithm>
#include <charconv>
#include <cstdio>
#include <mutex>

namespace ih {

namespace {
std::mutex gMutex;
FILE* gFile = nullptr;
bool gStderr = false;
std::vector<LogCapture*> gCaptures;

const char* prefix(LogLevel l) {
  switch (l) {
    case LogLevel::Debug: return "";
    case LogLevel::Warning: return "warning: ";
    case LogLevel::Error: return "error: ";
  }
  return "";
}
}  // namespace

// Flushing after each line keeps the file complete up to the last line if the process dies. The
// text goes out with an explicit length because a string_view need not end in a zero. Captures
// store the level beside the bare text, so their searches match without "error: " in front.
void writeLine(LogLevel level, std::string_view text) {
  std::lock_guard lock(gMutex);
  if (gFile) {
    std::fprintf(gFile, "%s%.*s\n", prefix(level), static_cast<int>(text.size()), text.data());
    std::fflush(gFile);
  }
  if (gStderr) std::fprintf(stderr, "%s%.*s\n", prefix(level), static_cast<int>(text.size()), text.data());
  for (LogCapture* c : gCaptures) c->lines_.push_back({level, std::string(text)});
}

void debugLog(std::string_view text) { writeLine(LogLevel::Debug, text); }
void warningLog(std::string_view text) { writeLine(LogLevel::Warning, text); }
void errorLog(std::string_view text) { writeLine(LogLevel::Error, text); }

std::string numberText(int value) { return std::to_string(value); }
std::string numberText(long long value) { return std::to_string(value); }
// to_chars writes no terminating zero, so r.ptr marks the end of the text; 0.1f gives "0.1".
std::string numberText(float value) {
  char buf[64];
  auto r = std::to_chars(buf, buf + sizeof buf, value);
  return std::string(buf, r.ptr);
}

namespace logsink {
// The old file is closed first, so after a failed open gFile is null and lines go only to the
// other sinks.
bool openFile(const std::string& path) {
  std::lock_guard lock(gMutex);
  if (gFile) std::fclose(gFile);
  // Close-on-exec: a link opener the game starts must not hold the log.
  gFile = std::fopen(path.c_str(), "we");
  return gFile != nullptr;
}
void closeFile() {
  std::lock_guard lock(gMutex);
  if (gFile) std::fclose(gFile);
  gFile = nullptr;
}
void setStderr(bool on) {
  std::lock_guard lock(gMutex);
  gStderr = on;
}
}  // namespace logsink

LogCapture::LogCapture() {
  std::lock_guard lock(gMutex);
  gCaptures.push_back(this);
}
LogCapture::~LogCapture() {
  std::lock_guard lock(gMutex);
  gCaptures.erase(std::remove(gCaptures.begin(), gCaptures.end(), this), gCaptures.end());
}
std::vector<LogLine> LogCapture::lines() const {
  std::lock_guard lock(gMutex);
  return lines_;
}
size_t LogCapture::size() const {
  std::lock_guard lock(gMutex);
  return lines_.size();
}
// match runs with the mutex held, so it must not log or call back into a capture.
size_t LogCapture::find(size_t from, const std::function<bool(const LogLine&)>& match) const {
  std::lock_guard lock(gMutex);
  for (size_t i = from; i < lines_.size(); ++i)
    if (match(lines_[i])) return i;
  return static_cast<size_t>(-1);
}
std::string LogCapture::lastText() const {
  std::lock_guard lock(gMutex);
  return lines_.empty() ? std::string() : lines_.back().text;
}
std::vector<std::string> LogCapture::texts() const {
  std::lock_guard lock(gMutex);
  std::vector<std::string> out;
  for (auto& l : lines_) out.push_back(l.text);
  return out;
}
// Takes no lock itself, since count() does and a second lock on the same thread would hang.
bool LogCapture::contains(std::string_view exact) const { return count(exact) > 0; }
int LogCapture::count(std::string_view exact) const {
  std::lock_guard lock(gMutex);
  return static_cast<int>(std::count_if(lines_.begin(), lines_.end(), [&](auto& l) { return l.text == exact; }));
}
void LogCapture::clear() {
  std::lock_guard lock(gMutex);
  lines_.clear();
}

}  // namespace ih
