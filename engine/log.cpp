/*
 * Sends log lines to one process-wide sink, or to stderr when none is installed. Log copies the
 * sink under SinkMutex and runs the copy after release; LogCapture installs a sink of its own that
 * collects lines under a separate mutex, and puts the former sink back when it ends.
 */
#include "engine/log.h"

#include <cstdio>

namespace engine {
namespace {
std::mutex& SinkMutex() {
    static std::mutex m;
    return m;
}
LogSink& Sink() {
    static LogSink sink;
    return sink;
}
const char* Prefix(LogLevel level) {
    switch (level) {
        case LogLevel::Warning: return "warning: ";
        case LogLevel::Error: return "error: ";
        default: return "";
    }
}
}  // namespace

void Log(LogLevel level, std::string_view line) {
    LogSink sink;
    {
        std::lock_guard lock(SinkMutex());
        sink = Sink();
    }
    // Called outside the lock, because the mutex is not recursive: a sink that itself logs or
    // replaces the sink would otherwise deadlock.
    if (sink) {
        sink(level, line);
        return;
    }
    std::string text = std::string(Prefix(level)) + std::string(line) + "\n";
    std::fwrite(text.data(), 1, text.size(), stderr);
}
void Log(std::string_view line) { Log(LogLevel::Info, line); }
void LogWarning(std::string_view line) { Log(LogLevel::Warning, line); }
void LogError(std::string_view line) { Log(LogLevel::Error, line); }

LogSink SetLogSink(LogSink sink) {
    std::lock_guard lock(SinkMutex());
    LogSink old = std::move(Sink());
    Sink() = std::move(sink);
    return old;
}

LogCapture::LogCapture(bool echoToStderr) {
    previous_ = SetLogSink([this, echoToStderr](LogLevel level, std::string_view line) {
        {
            std::lock_guard lock(mutex_);
            lines_.emplace_back(line);
        }
        if (echoToStderr) {
            std::string text = std::string(Prefix(level)) + std::string(line) + "\n";
            std::fwrite(text.data(), 1, text.size(), stderr);
        }
    });
}
// Captures that overlap must end in reverse order of creation, or an ended one is put back as the
// sink.
LogCapture::~LogCapture() { SetLogSink(std::move(previous_)); }

std::vector<std::string> LogCapture::lines() const {
    std::lock_guard lock(mutex_);
    return lines_;
}
// Takes no lock itself, as Count locks the same mutex.
bool LogCapture::Contains(std::string_view text) const { return Count(text) > 0; }
size_t LogCapture::Count(std::string_view text) const {
    std::lock_guard lock(mutex_);
    size_t n = 0;
    for (const auto& l : lines_)
        if (l.find(text) != std::string::npos) ++n;
    return n;
}
void LogCapture::Clear() {
    std::lock_guard lock(mutex_);
    lines_.clear();
}

}  // namespace engine
