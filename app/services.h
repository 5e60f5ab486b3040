#pragma once
// The objects that live across every scene besides the general manager: the web API client,
// the game-server link, and what connects them to the start-up and the tables.
namespace sicbo::app {

// Creates the web API client and the game-server link on objects kept across scene loads and
// registers them for the guest registration and the connection at start-up, the session
// upload when a table is left and the player's announcement to the game server.
void CreatePersistentServices();

}  // namespace sicbo::app
