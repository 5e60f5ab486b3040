/*
 * Builds the whole line first and writes it with one fwrite under a process-wide mutex, so lines
 * from different threads do not mix; the atomic quiet flag is tested before any of that work.
 */
#include "server/game/game_log.h"

#include <atomic>
#include <cstdio>
#include <mutex>
#include <string>

namespace sicbo::server::game {
namespace {
std::atomic<bool> quiet{false};
std::mutex logMutex;
}  // namespace

void GameLog(std::string_view line) {
    if (quiet.load(std::memory_order_relaxed)) return;
    std::string text = "game: ";
    text.append(line);
    text.push_back('\n');
    std::lock_guard lock(logMutex);
    std::fwrite(text.data(), 1, text.size(), stderr);
}

void SetGameLogQuiet(bool q) { quiet.store(q); }
bool GameLogQuiet() { return quiet.load(); }

}  // namespace sicbo::server::game
