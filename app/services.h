#pragma once
// The objects that live across every scene besides the general manager: the web API client,
// and what connects it to the start-up and the tables.
namespace sicbo::app {

// Creates the web API client on an object kept across scene loads and registers it for the
// guest registration at start-up and the session upload when a table is left.
void CreatePersistentServices();

}  // namespace sicbo::app
