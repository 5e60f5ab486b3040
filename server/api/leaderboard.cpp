/*
 * Ranks accounts on two boards and answers ranks and top lists from memory. A map holds the latest
 * entry of each account, and each board has a tree of keys derived from the entries updated in the
 * current week. Load and SetWeek rebuild both trees, Update moves one account's keys, and the
 * queries read them. One shared mutex covers it all: writers take it alone, readers share it.
 */
#include "server/api/leaderboard.h"

#include <ext/pb_ds/assoc_container.hpp>
#include <ext/pb_ds/tree_policy.hpp>

#include <mutex>
#include <shared_mutex>
#include <unordered_map>

namespace sicbo::server {
namespace {

struct Key {
    int64_t value;
    int64_t id;
};
// The id settles equal values, so keys of different accounts never compare equal, which the tree
// would treat as duplicates. With 500 for ids 3 and 7, id 3 comes first.
struct BetterFirst {
    bool operator()(const Key& a, const Key& b) const {
        if (a.value != b.value) return a.value > b.value;
        return a.id < b.id;
    }
};
using RankTree = __gnu_pbds::tree<Key, __gnu_pbds::null_type, BetterFirst, __gnu_pbds::rb_tree_tag,
                                  __gnu_pbds::tree_order_statistics_node_update>;

int64_t ValueOf(Board b, const store::BoardEntry& e) { return b == Board::Weekly ? e.balance : e.multibalance; }

}  // namespace

struct Leaderboard::Impl {
    struct Ranked {
        RankTree tree;
        uint64_t version = 1;
    };
    size_t topSize;
    mutable std::shared_mutex mu;
    std::unordered_map<int64_t, store::BoardEntry> entries;
    Ranked boards[2];
    int64_t weekStart = 0;

    bool OnBoard(const store::BoardEntry& e) const { return e.updatedAt >= weekStart; }
    Ranked& Of(Board b) { return boards[b == Board::Weekly ? 0 : 1]; }
    const Ranked& Of(Board b) const { return boards[b == Board::Weekly ? 0 : 1]; }

    void Rebuild() {
        for (Board b : {Board::Weekly, Board::Tournament}) {
            auto& r = Of(b);
            r.tree.clear();
            // Entries from before weekStart stay in the map but get no key in the trees.
            for (const auto& [id, e] : entries) {
                if (OnBoard(e)) r.tree.insert(Key{ValueOf(b, e), id});
            }
            ++r.version;
        }
    }
};

Leaderboard::Leaderboard(size_t topSize) : impl_(std::make_unique<Impl>()) { impl_->topSize = topSize; }
Leaderboard::~Leaderboard() = default;

void Leaderboard::Load(const std::vector<store::BoardEntry>& entries, int64_t weekStart) {
    std::unique_lock lock(impl_->mu);
    impl_->entries.clear();
    impl_->entries.reserve(entries.size());
    for (const auto& e : entries) impl_->entries[e.id] = e;
    impl_->weekStart = weekStart;
    impl_->Rebuild();
}

void Leaderboard::Update(const store::BoardEntry& entry) {
    std::unique_lock lock(impl_->mu);
    auto it = impl_->entries.find(entry.id);
    for (Board b : {Board::Weekly, Board::Tournament}) {
        auto& r = impl_->Of(b);
        bool touchesTop = false;
        if (it != impl_->entries.end() && impl_->OnBoard(it->second)) {
            Key old{ValueOf(b, it->second), entry.id};
            // Measured before the erase and, for the new key, after the insert. With topSize 10, a
            // move from 11th to 10th place gives positions 10 and 9: the second is below 10, so
            // the version rises. A move from 15th to 12th leaves it alone.
            touchesTop |= r.tree.order_of_key(old) < impl_->topSize;
            r.tree.erase(old);
        }
        if (impl_->OnBoard(entry)) {
            Key now{ValueOf(b, entry), entry.id};
            r.tree.insert(now);
            touchesTop |= r.tree.order_of_key(now) < impl_->topSize;
        }
        if (touchesTop) ++r.version;
    }
    // Replaced last, since both passes need the old entry to rebuild the key they erase.
    impl_->entries[entry.id] = entry;
}

void Leaderboard::SetWeek(int64_t weekStart) {
    std::unique_lock lock(impl_->mu);
    if (impl_->weekStart == weekStart) return;
    impl_->weekStart = weekStart;
    impl_->Rebuild();
}

int64_t Leaderboard::week() const {
    std::shared_lock lock(impl_->mu);
    return impl_->weekStart;
}

int64_t Leaderboard::RankOf(Board board, int64_t id) const {
    std::shared_lock lock(impl_->mu);
    auto it = impl_->entries.find(id);
    if (it == impl_->entries.end() || !impl_->OnBoard(it->second)) return 0;
    // order_of_key counts the keys ahead, so the leader gets 0 and rank 1.
    return static_cast<int64_t>(impl_->Of(board).tree.order_of_key(Key{ValueOf(board, it->second), id})) + 1;
}

Leaderboard::Top Leaderboard::TopOf(Board board) const {
    std::shared_lock lock(impl_->mu);
    const auto& r = impl_->Of(board);
    Top top;
    // Read under the same lock as the rows, so the number belongs to exactly these ids.
    top.version = r.version;
    top.ids.reserve(std::min(impl_->topSize, r.tree.size()));
    for (auto it = r.tree.begin(); it != r.tree.end() && top.ids.size() < impl_->topSize; ++it) {
        top.ids.push_back(it->id);
    }
    return top;
}

size_t Leaderboard::size(Board board) const {
    std::shared_lock lock(impl_->mu);
    return impl_->Of(board).tree.size();
}

}  // namespace sicbo::server
