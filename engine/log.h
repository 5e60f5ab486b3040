#pragma once
// The game's diagnostic log. Lines go to stderr unless a sink is installed; tests capture
// them with LogCapture. Safe to call from any thread.
#include <functional>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

namespace engine {

enum class LogLevel { Info, Warning, Error };

void Log(std::string_view line);
void LogWarning(std::string_view line);
void LogError(std::string_view line);
void Log(LogLevel level, std::string_view line);

using LogSink = std::function<void(LogLevel, std::string_view)>;
// Replaces where lines go (empty sink: back to stderr). Returns the previous sink.
LogSink SetLogSink(LogSink sink);

// Collects every log line while it lives (and restores the previous sink after).
class LogCapture {
public:
    explicit LogCapture(bool echoToStderr = false);
    ~LogCapture();
    LogCapture(const LogCapture&) = delete;
    LogCapture& operator=(const LogCapture&) = delete;

    std::vector<std::string> lines() const;
    // True when some line contains the text.
    bool Contains(std::string_view text) const;
    size_t Count(std::string_view text) const;
    void Clear();

private:
    mutable std::mutex mutex_;
    std::vector<std::string> lines_;
    LogSink previous_;
};

}  // namespace engine
