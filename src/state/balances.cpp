/*
 * Balance arithmetic that saturates at the saved integer's limits, and strict parsing of price
 * text.
 */
#include "state/balances.hpp"

#include <algorithm>
#include <charconv>
#include <limits>

#include "state/saved_keys.hpp"

namespace ih {

void addToBalance(const char* key, long long delta) {
  long long sum = static_cast<long long>(readInt(key)) + delta;
  // The sum is made in long long so that it can be cut here: 2147483000 plus 1000 is stored as
  // 2147483647.
  sum = std::clamp<long long>(sum, std::numeric_limits<int>::min(), std::numeric_limits<int>::max());
  writeInt(key, static_cast<int>(sum));
}

void payVideoReward() { addToBalance(keys::Cash, kVideoRewardCash); }

bool wholeNumber(const std::string& text, int& out) {
  const char* first = text.data();
  const char* last = first + text.size();
  int value = 0;
  auto [end, error] = std::from_chars(first, last, value);
  // from_chars stops at the first character it cannot use, so "12a" fails on `end`; `out` is then
  // left as it was.
  if (error != std::errc() || end != last || first == last) return false;
  out = value;
  return true;
}

}  // namespace ih
