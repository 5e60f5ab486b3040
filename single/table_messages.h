/*
 * Gathers fixed display texts as inline constexpr pointers, so several source files can include
 * them without duplicate definitions.
 */
#pragma once
// The texts the single-player table and its lobby show, exactly as the player reads them.
namespace sicbo::messages {

// Ends in a bare dollar sign because SinglePlayerLobby::TableJoinClick appends a shortened amount
// to it.
inline constexpr const char* kLobbyLocked = "Cannot join as your balance is lower than $";
inline constexpr const char* kNotEnoughBalance = "Not Enough Balance!!";
inline constexpr const char* kTableMaxLimit = "You have reached table max limit";
inline constexpr const char* kRebetMaxLimit = "You cannot bet more than table max bet limit  ";
inline constexpr const char* kNoBets = "There are no bets on table, please place bets";
inline constexpr const char* kLowBalance =
    "Your balance is low,you can collect more chips from \ndaily spin,mystery gift, bonus and store or watch video";
inline constexpr const char* kTestDiceInvalid = "Type each die as a whole number from 1 to 6";
inline constexpr const char* kNoMoreBets = "No  more  bets  please.";
inline constexpr const char* kExitQuestion = "Are you sure you want to exit?";

}  // namespace sicbo::messages
