/*
 * Holds the home scene's player-facing texts as compile-time constants, so callers name a message
 * instead of repeating its wording. Being inline, the constants can be included from several
 * source files without duplicate definitions.
 */
#pragma once
// What the home scene says to the player, word for word.
namespace sicbo::home_messages {

// This and several later texts report a lost connection in different words, so a change to one
// does not reach the others.
inline constexpr const char* kNotConnected = "You're Not connected to Internet";
inline constexpr const char* kNeedFacebook = "To use this feature you need to login with Facebook!";
// SplashWatchdog picks this text when GameVar::isConneccted is set as the splash times out, and
// kSplashOffline otherwise. Adjacent literals are joined with nothing between them, so each piece
// must carry its own space, as "mode " does before "now."
inline constexpr const char* kSplashOnline =
    "Sorry we were unable to connect to game server.\nPlease try restarting the app or you can play in offline mode "
    "now.";
inline constexpr const char* kSplashOffline =
    "Sorry we were unable to connect to game server.\nPlease check your internet connectivity ,you can play in offline "
    "mode now.";
inline constexpr const char* kDisconnectedInternet = "You're disconnected from internet.";
inline constexpr const char* kSpinNotAvailable = "Daily Spin wheel will be available tomorrow.";
inline constexpr const char* kMysteryNotAvailable = "Mystery not available right now,try again later.";
inline constexpr const char* kServerReconnect = "You're disconnected from server, Reconnect?";
inline constexpr const char* kNoInternetDialog = "You're not connected to internert.";
inline constexpr const char* kReconnect = "You're disconnected, Reconnect?";
inline constexpr const char* kSomethingWrong = "sorry something went wrong please try again";
inline constexpr const char* kQuickPlayOffline = "No internet! Please try again in sometime";
inline constexpr const char* kCouldNotLoad = "Sorry could not load game,please try again.";
inline constexpr const char* kTournamentBalance = "Sorry you do not have enough balance to join this table";
inline constexpr const char* kWaitingForConnection = "Waiting for Connection...";
inline constexpr const char* kNoAd = "No video available right now, please try again later.";
inline constexpr const char* kPrivateNeedsFacebook = "To use this feature you need to login with Facebook.";
// The desktop's share sheet: the text is put on the clipboard for the player to paste.
inline constexpr const char* kSharedToClipboard = "Copied to the clipboard! Paste it to your friends.";
inline constexpr const char* kClipboardRefused = "The clipboard did not take it, please share it by hand.";
// A friend's invitation to a private room.
inline constexpr const char* kInvitationTitle = "PRIVATE ROOM INVITATION";
// The leading space lets a name stand directly in front: with kUnnamedFriend it reads "A friend
// invites you to a private room".
inline constexpr const char* kInvitesYou = " invites you to a private room";
inline constexpr const char* kUnnamedFriend = "A friend";
// Ends in a space so that a code can follow directly.
inline constexpr const char* kInvitationCode = "ROOM CODE : ";
inline constexpr const char* kStandingsLoading = "The tournament board is loading...";

}  // namespace sicbo::home_messages
