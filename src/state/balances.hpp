// The two saved balances: "Coins" of the garage and "Cash" of the item store,
// and the one reward the game pays into them.
#pragma once

#include <string>

namespace ih {

// A rewarded video pays 1000 cash, wherever it was watched.
inline constexpr int kVideoRewardCash = 1000;

// Adds `delta` (negative to spend) to the balance under `key`. A sum past the
// range of a saved integer stops at its end instead of wrapping round.
void addToBalance(const char* key, long long delta);

// Pays the rewarded video's reward into "Cash".
void payVideoReward();

// A price as the garage's price list keeps it: decimal text that must be a
// whole number (an optional minus sign, then digits, nothing else, within the
// range of a saved integer). False for anything else.
bool wholeNumber(const std::string& text, int& out);

}  // namespace ih
