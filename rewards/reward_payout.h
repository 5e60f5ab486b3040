#pragma once
// How every daily reward pays: the record of the collection (a timer, a slot, a goal) is
// written, the prize goes onto the balance and the profile is saved, in one step, so a quit
// right after a collection neither loses nor repeats it. Then the home screen is refreshed and
// the account gets the new figures (its failure undoes nothing).
#include <cstdint>
#include <functional>

namespace sicbo::rewards {

void PayPrize(int64_t chips, const std::function<void()>& record);
// The home header's refresh and the session upload that follow a prize.
void AfterPrize();

}  // namespace sicbo::rewards
