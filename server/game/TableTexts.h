#pragma once

// The texts a table's frames carry in "message"; the client shows them as they are.

namespace server::game::text {

inline constexpr const char* kRoomFull = "Room is already full. Try to join another table";
inline constexpr const char* kGameStarted = "This game has already started. Please join another table.";
inline constexpr const char* kNotInvited = "This table is private. Join it with its code.";
inline constexpr const char* kSignInFirst = "Please sign in first.";
inline constexpr const char* kTryAgain = "Something went wrong. Please try again.";
inline constexpr const char* kNoBalance = "You don't have enough balance to join this table.";
// "RemoveUser" after too many missed turns; the number of turns is appended.
inline constexpr const char* kRemovedForMisses = "You have been removed from the game for missing ";

}  // namespace server::game::text
