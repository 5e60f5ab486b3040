/*
 * Adds up what a roll pays by walking the stakes and working out each key's factor from its text
 * on every call, with no table or cache kept between calls. A factor of 0 means the bet lost or
 * the key matched no rule.
 */
#include "naive_settlement.h"

namespace sicbo::bench {
namespace {

int CountOf(int n, int d1, int d2, int d3) { return (d1 == n) + (d2 == n) + (d3 == n); }

int NaiveFactor(const std::string& key, int d1, int d2, int d3) {
    const int sum = d1 + d2 + d3;
    const bool triple = d1 == d2 && d2 == d3;
    if (key == "small") return !triple && sum >= 4 && sum <= 10 ? 1 : 0;
    if (key == "big") return !triple && sum >= 11 && sum <= 17 ? 1 : 0;
    // Must come before the prefix test below, which would also match the bare key and make
    // std::stoi throw on the empty remainder.
    if (key == "trible") return triple ? 24 : 0;
    if (key.rfind("double", 0) == 0) {
        const int n = std::stoi(key.substr(6));
        // A triple loses here even when it shows n: 2, 2, 5 pays double2, but 2, 2, 2 does not.
        return !triple && CountOf(n, d1, d2, d3) >= 2 ? 8 : 0;
    }
    if (key.rfind("trible", 0) == 0) {
        const int n = std::stoi(key.substr(6));
        return triple && d1 == n ? 150 : 0;
    }
    if (key.rfind("total", 0) == 0) {
        static const int factors[18] = {0, 0, 0, 0, 50, 30, 18, 12, 8, 6, 5, 5, 6, 8, 12, 18, 30, 50};
        const int n = std::stoi(key.substr(5));
        return sum == n ? factors[n] : 0;
    }
    if (key.rfind("comb", 0) == 0) {
        const int a = key[4] - '0';
        const int b = key[5] - '0';
        return CountOf(a, d1, d2, d3) > 0 && CountOf(b, d1, d2, d3) > 0 ? 5 : 0;
    }
    if (key.rfind("single", 0) == 0) {
        const int n = std::stoi(key.substr(6));
        // The factor is the number of matching dice, 0 to 3.
        return CountOf(n, d1, d2, d3);
    }
    return 0;
}

}  // namespace

std::int64_t NaiveRollCredit(int dice1, int dice2, int dice3, const NaiveStakes& stakes) {
    std::int64_t total = 0;
    for (const auto& [key, stake] : stakes) {
        if (stake <= 0) continue;
        const int factor = NaiveFactor(key, dice1, dice2, dice3);
        // The extra 1 returns the stake: 10 on single2 with 2, 2, 5 credits 10 x 3 = 30.
        if (factor > 0) total += stake * (factor + 1);
    }
    return total;
}

}  // namespace sicbo::bench
