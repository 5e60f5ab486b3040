/*
 * Holds the table's wording as compile-time constants, so the code that shows a text and the code
 * that compares it share one copy. Some are whole sentences; others are a start and an end, kept
 * apart so that an amount can be written between them.
 */
#pragma once
// The texts the multiplayer table shows and says, exactly as the player reads them.
namespace sicbo::multi_messages {

inline constexpr const char* kUnableToLoad = "Sorry Unable to load table,exiting to lobby";
inline constexpr const char* kRoomCode = "ROOM CODE : ";
// The history's proof marks: the round checked out, the round failed its check.
inline constexpr const char* kProofVerified = "\u2714";
// HistoryPanel3D reads a mark back by comparing a label's text with these two constants, so they
// must stay different from each other.
inline constexpr const char* kProofFailed = "\u2718";
inline constexpr const char* kRoundStartedVoice = "Round Started, Place your bets.";
inline constexpr const char* kRoundStartedToast = "Round Started, Place bets on the table!";
inline constexpr const char* kTooLowToBet = "Your balance is too low to place a bet on this table.";
// Ends in "$" while kRoomClosedEnd opens with a space, so an amount of 500 between them reads
// "$500 will be credited back to you."
inline constexpr const char* kRoomClosedStart = "Room closed,You're bet of $";
inline constexpr const char* kRoomClosedEnd = " will be credited back to you.";
inline constexpr const char* kSlowInternet = "You don't have enough internet speed to play game.";
// One start fits two ends: kConnectionLostEnd stops after the refund, kConnectionLostLobbyEnd adds
// the way to the lobby. The "$" is here, so neither end repeats it.
inline constexpr const char* kConnectionLostStart = "Connection lost.\n $";
inline constexpr const char* kConnectionLostEnd = " bets will be credited back.";
inline constexpr const char* kConnectionLostLobbyEnd = " bets will be credited back. Go to lobby.";
inline constexpr const char* kFailedToReconnect = "Failed to reconnect to server.\n Go to lobby.";
inline constexpr const char* kExitQuestion = "Are you sure you want to exit?";
inline constexpr const char* kOnlyAdminInvites = "Only Admin can invite players to the room!";
inline constexpr const char* kNoFriends = "You dont have any friends playing now! Kindly try again later.";
inline constexpr const char* kAlreadyInRoom = "player is already in room!";
inline constexpr const char* kInvitationSent = "Invitation sent! Ask You're friend to accept \ninvite from game lobby.";
inline constexpr const char* kRefreshingFriends = "Refreshing friend list.....";
inline constexpr const char* kPlayerRemoved = "Player removed!";
inline constexpr const char* kOnlyAdminRemoves = "Only Admin can remove players from the room!";
inline constexpr const char* kBetClosed = "Bet Closed! Wait for the new round.";
inline constexpr const char* kLowBalance =
    "Your balance is low, you can collect more chips from daily spin, mystery gift, bonus and store or watch video";
// Same advice as kLowBalance, with a line break after "from" and a closing full stop; a change of
// wording concerns both.
inline constexpr const char* kLowBalanceRebet =
    "Your balance is low, you can collect more chips from \ndaily spin, mystery gift, bonus and store or watch video.";
inline constexpr const char* kLowerChip = "Please select lower chip value, selected chip value exceeds max limt";
inline constexpr const char* kMaxBetLimit = "You have reached max bet limit, try higher table for more max limit!";
inline constexpr const char* kRebetLimit = "You cannot bet more than table max limit";
inline constexpr const char* kNoMoreBets = "No  more  bets  please.";
inline constexpr const char* kLastBets = "Last Bets.";
inline constexpr const char* kYouWin = "YOU, WIN!";

}  // namespace sicbo::multi_messages
