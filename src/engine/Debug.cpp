/*
 * Routes each log line from the Debug functions to the registered sinks, and implements the
 * console, file and capturing sinks. A line enters Debug::Write, is tested against the minimum
 * level and then goes to the sinks in the order they were added. The sink list and the minimum
 * level share one process-wide state behind one mutex, while the capturing sink guards its own
 * entries with a second one. ScopedLogCapture ties a capturing sink's registration to a scope.
 */
#include "engine/Debug.h"

#include <algorithm>
#include <cctype>
#include <cstdio>

namespace engine {

namespace {

struct LogState {
    std::mutex mutex;
    std::vector<std::shared_ptr<LogSink>> sinks;
    LogLevel minimum = LogLevel::Log;
};

// A function-local static is built on first use, and C++ makes that thread-safe, so code running
// during static initialization can log too.
LogState& State() {
    static LogState state;
    return state;
}

}  // namespace

std::string_view ToString(LogLevel level) {
    switch (level) {
        case LogLevel::Log: return "log";
        case LogLevel::Warning: return "warning";
        case LogLevel::Error: return "error";
    }
    // Reached only by a value outside the enumerators, which then reads as "log".
    return "log";
}

// On failure `out` keeps its previous value, so a caller can preset a default. "WARNING" gives
// Warning; "warn" gives false, since the whole word must match.
bool ParseLogLevel(std::string_view text, LogLevel& out) {
    std::string lower(text);
    // The unsigned char parameter matters: std::tolower is undefined for negative values other
    // than EOF, which a plain char can hold.
    std::transform(lower.begin(), lower.end(), lower.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    if (lower == "log") { out = LogLevel::Log; return true; }
    if (lower == "warning") { out = LogLevel::Warning; return true; }
    if (lower == "error") { out = LogLevel::Error; return true; }
    return false;
}

void ConsoleLogSink::Write(LogLevel level, std::string_view text) {
    // A string_view need not end in a null character, so both parts are printed with an explicit
    // length.
    std::fprintf(stderr, "[%.*s] %.*s\n", static_cast<int>(ToString(level).size()), ToString(level).data(),
                 static_cast<int>(text.size()), text.data());
}

// Mode "a" keeps the lines of earlier runs. If the file cannot be opened, file_ stays null,
// IsOpen() is false and Write drops its lines.
FileLogSink::FileLogSink(const std::string& path) : file_(std::fopen(path.c_str(), "a")) {}

FileLogSink::~FileLogSink() {
    if (file_) std::fclose(file_);
}

void FileLogSink::Write(LogLevel level, std::string_view text) {
    if (!file_) return;
    std::fprintf(file_, "[%.*s] %.*s\n", static_cast<int>(ToString(level).size()), ToString(level).data(),
                 static_cast<int>(text.size()), text.data());
    std::fflush(file_);
}

void CaptureLogSink::Write(LogLevel level, std::string_view text) {
    std::lock_guard lock(mutex_);
    // The view is only good for the duration of the call, so the entry keeps its own copy.
    entries_.push_back({level, std::string(text)});
}

// Returns a copy made under the lock, so the caller can walk it while other threads go on logging.
std::vector<CaptureLogSink::Entry> CaptureLogSink::Entries() const {
    std::lock_guard lock(mutex_);
    return entries_;
}

// An empty fragment matches any captured line, but the result is still false when nothing was
// captured.
bool CaptureLogSink::Contains(std::string_view fragment) const {
    std::lock_guard lock(mutex_);
    return std::any_of(entries_.begin(), entries_.end(),
                       [&](const Entry& e) { return e.text.find(fragment) != std::string::npos; });
}

bool CaptureLogSink::Contains(LogLevel level, std::string_view fragment) const {
    std::lock_guard lock(mutex_);
    return std::any_of(entries_.begin(), entries_.end(), [&](const Entry& e) {
        return e.level == level && e.text.find(fragment) != std::string::npos;
    });
}

std::size_t CaptureLogSink::Count(LogLevel level) const {
    std::lock_guard lock(mutex_);
    return static_cast<std::size_t>(
        std::count_if(entries_.begin(), entries_.end(), [&](const Entry& e) { return e.level == level; }));
}

void CaptureLogSink::Clear() {
    std::lock_guard lock(mutex_);
    entries_.clear();
}

void Debug::Log(std::string_view text) { Write(LogLevel::Log, text); }
void Debug::LogWarning(std::string_view text) { Write(LogLevel::Warning, text); }
void Debug::LogError(std::string_view text) { Write(LogLevel::Error, text); }

void Debug::Write(LogLevel level, std::string_view text) {
    // Copy the sink list so a sink may log or remove itself without deadlock.
    std::vector<std::shared_ptr<LogSink>> sinks;
    {
        std::lock_guard lock(State().mutex);
        // Relies on the enumerators ascending from Log to Error. A line exactly at the minimum
        // passes.
        if (level < State().minimum) return;
        sinks = State().sinks;
    }
    // Runs unlocked on the copied pointers: a sink removed meanwhile stays alive and may still
    // receive this line.
    for (auto& sink : sinks) sink->Write(level, text);
}

void Debug::AddSink(std::shared_ptr<LogSink> sink) {
    std::lock_guard lock(State().mutex);
    State().sinks.push_back(std::move(sink));
}

// Drops every registration of this sink; one that was added twice goes completely. An unknown sink
// changes nothing.
void Debug::RemoveSink(const std::shared_ptr<LogSink>& sink) {
    std::lock_guard lock(State().mutex);
    auto& sinks = State().sinks;
    sinks.erase(std::remove(sinks.begin(), sinks.end(), sink), sinks.end());
}

void Debug::ClearSinks() {
    std::lock_guard lock(State().mutex);
    State().sinks.clear();
}

void Debug::SetMinimumLevel(LogLevel level) {
    std::lock_guard lock(State().mutex);
    State().minimum = level;
}

ScopedLogCapture::ScopedLogCapture() : sink_(std::make_shared<CaptureLogSink>()) { Debug::AddSink(sink_); }

ScopedLogCapture::~ScopedLogCapture() { Debug::RemoveSink(sink_); }

}  // namespace engine
