#pragma once
// The objects that live across every scene besides the general manager: the web API client,
// the game-server link, and what connects them to the start-up and the tables.
namespace sicbo::app {

// Creates the web API client and the game-server link on objects kept across scene loads and
// registers them for the guest registration and the connection at start-up, the session
// upload when a table is left or the game ends (every upload also saves the profile) and the
// player's announcement to the game server.
void CreatePersistentServices();

// The dealer's voice (TextToSpeech) on an object kept across scene loads, registered as the
// tables' voice; CreatePersistentServices makes it too. Tests of the tables call it alone.
void CreateDealerVoice();

// The player's reminders (NotificationManager on the desktop's notifications: desktop
// notifications, systemd user timers while the game is closed) on an object kept across scene
// loads; CreatePersistentServices makes it too.
void CreateReminders();

// The game's ads (CoreAdmob over the house ads of the web API) on an object kept across scene
// loads; CreatePersistentServices makes it too.
void CreateAds();

// The loops' end, after the quit handlers and before the engine ends: frames run (nothing is
// drawn) until the session upload of the game's end has its answer or `seconds` of real time
// have passed, so the account gets the last figures without the game hanging on a slow server.
void FinishSessionUploads(double seconds);

}  // namespace sicbo::app
