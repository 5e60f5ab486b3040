#pragma once
// The ranking of the weekly boards, kept in memory so that a board or a rank is answered
// without sorting: an order-statistics tree per board gives the top rows and any player's
// rank in logarithmic time. A player is on the week's boards once a session was stored
// during that week; ties go to the earlier account (the smaller server id).
//
// The store stays the truth: the ranking is loaded from it at start and reloaded
// periodically (several servers may share one PostgreSQL store); between reloads this
// server's own writes are applied as they are acknowledged.
#include <cstdint>
#include <memory>
#include <vector>

#include "server/store/store.h"

namespace sicbo::server {

enum class Board { Weekly, Tournament };  // ranked by balance / by tournament winnings

class Leaderboard {
public:
    explicit Leaderboard(size_t topSize);
    ~Leaderboard();

    // Replaces everything (start, periodic reload).
    void Load(const std::vector<store::BoardEntry>& entries, int64_t weekStart);
    // One account's new figures, after its write was stored.
    void Update(const store::BoardEntry& entry);
    // Moves to another week (entries of earlier weeks leave the boards).
    void SetWeek(int64_t weekStart);
    int64_t week() const;

    // 1-based rank on the board, 0 when the account is not on it.
    int64_t RankOf(Board board, int64_t id) const;
    struct Top {
        std::vector<int64_t> ids;  // best first, at most topSize
        uint64_t version = 0;      // changes whenever these rows may have changed
    };
    Top TopOf(Board board) const;
    size_t size(Board board) const;

private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

}  // namespace sicbo::server
