#pragma once
// The won chips' pile in front of the player: its animator plays the pile off the felt, then
// the pile is emptied. Both tables' payouts end with it.
#include <functional>
#include <string_view>

#include "engine/object.h"
#include "engine/routine.h"

namespace engine {
class Animator;
}

namespace sicbo::table_core {

// The animator's bool for the screen: "WinStack", or "WinStack IPad" on a tablet's layout.
int WinStackParameter(bool tablet);

// Sets the animator's bool `parameter` on for the length of the state it enters (its length is
// known one frame later), then calls emptyPile and sets the bool off. Without an animator the
// pile is emptied at once. Pass emptyPile as a named function: a temporary made inside a
// co_await (a lambda turned into a std::function) is destroyed twice by GCC 12.
engine::Routine PlayWinStack(engine::Animator* animator, int parameter, std::function<void()> emptyPile);

}  // namespace sicbo::table_core
