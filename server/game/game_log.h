#pragma once
// One line per event on stderr, prefixed "game: ". Safe from any thread. A quiet switch keeps
// load runs from measuring the terminal.
#include <string_view>

namespace sicbo::server::game {

void GameLog(std::string_view line);
void SetGameLogQuiet(bool quiet);
bool GameLogQuiet();

}  // namespace sicbo::server::game
