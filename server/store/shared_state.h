#pragma once
// What several web API servers behind one address share besides the store's records, held in
// their common PostgreSQL database so that it is the same whichever server answers: the
// pacing buckets of the addresses, and the feed of accounts whose ranking figures changed
// (each server keeps its own ranking of the weekly boards and brings it up to date from the
// feed before it answers a board).
//
// SQLite is one server's own file: there is nothing to share, and OpenSharedState answers
// nullptr. Every method is safe to call from several threads at once; database failures
// throw StoreError.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "server/store/store.h"

namespace sicbo::store {

class SharedState {
public:
    virtual ~SharedState() = default;

    // Takes one request from the bucket named `bucket` (`burst` requests, refilling at
    // `perMinute`) at `now` (Unix seconds, the servers' common clock). False when the bucket
    // is empty, with the whole seconds until the next request in `retryAfterSeconds`.
    virtual bool TakeToken(const std::string& bucket, int64_t burst, double perMinute, double now,
                           int64_t* retryAfterSeconds) = 0;

    // Starts the feed afresh: changes committed from now on, and those still on their way, are
    // in the next BoardChanges(). Called before the ranking is loaded whole.
    virtual void RestartBoardFeed() = 0;
    // The figures of the accounts changed since the previous call (some may come again).
    virtual std::vector<BoardEntry> BoardChanges() = 0;
};

// The shared state of the servers on the store the configuration names; nullptr for SQLite.
std::unique_ptr<SharedState> OpenSharedState(const StoreConfig& config);

}  // namespace sicbo::store
