#pragma once
// What the fuzz targets share: a scratch folder of their own, writing an input to a file,
// splitting an input into pieces, and keeping the game's log lines off the terminal (they
// are still built, so the code that writes them runs).
#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <string_view>
#include <vector>

#include "engine/log.h"

namespace sicbo::fuzz {

// A fresh folder for this process: under /dev/shm when there is one (the stores and files
// fsync on every write, which tmpfs makes cheap), else under TMPDIR.
inline const std::filesystem::path& ScratchDir() {
    static const std::filesystem::path dir = [] {
        std::filesystem::path base = "/dev/shm";
        if (access(base.c_str(), W_OK) != 0) {
            const char* tmp = std::getenv("TMPDIR");
            base = tmp && *tmp ? tmp : "/tmp";
        }
        std::filesystem::path d = base / ("sicbo-fuzz-" + std::to_string(getpid()));
        std::filesystem::remove_all(d);
        std::filesystem::create_directories(d);
        std::atexit([] {
            std::error_code ec;
            std::filesystem::remove_all(ScratchDir(), ec);
        });
        return d;
    }();
    return dir;
}

inline void WriteFile(const std::filesystem::path& path, std::string_view bytes) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

// The pieces of an input between separators (empty pieces kept).
inline std::vector<std::string_view> Split(std::string_view text, char separator) {
    std::vector<std::string_view> out;
    for (;;) {
        size_t at = text.find(separator);
        out.push_back(text.substr(0, at));
        if (at == std::string_view::npos) return out;
        text.remove_prefix(at + 1);
    }
}

// Log lines are formatted as usual and then dropped. SICBO_FUZZ_LOG=1 shows them.
inline void QuietLog() {
    if (const char* show = std::getenv("SICBO_FUZZ_LOG"); show && *show == '1') return;
    engine::SetLogSink([](engine::LogLevel, std::string_view line) {
        volatile size_t sink = line.size();
        (void)sink;
    });
}

inline std::string_view AsText(const uint8_t* data, size_t size) { return {reinterpret_cast<const char*>(data), size}; }

}  // namespace sicbo::fuzz
