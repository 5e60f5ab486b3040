#pragma once
// Where a seat's chips come from and where its settled rounds go: the player's account at
// the web API. A seat sits down with the balance the account holds (never with the figure the
// client reports), and after every round each person's stake, credit and balance after are
// written to the account's ledger, once per seat and round.
//
// The web API is asked over HTTP on the book's own thread, never on a room's or a connection's:
// the answers come back through callbacks, which the caller posts to its own thread.
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "common/seat_ledger.h"

namespace sicbo::server::game {

// Refusal texts of a join the book could not fund (shown to the player unchanged).
namespace refusal {
inline constexpr const char* kBankUnreachable = "Your chips cannot be looked up right now, please try again later.";
inline constexpr const char* kNoAccount = "Your account is not known here, please reconnect and try again.";
}  // namespace refusal

struct SeatFunds {
    std::optional<int64_t> balance;  // the balance to sit down with; empty: refused
    const char* refusal = nullptr;   // why, when refused
};

class AccountBook {
public:
    using FundsDone = std::function<void(SeatFunds)>;
    virtual ~AccountBook() = default;
    // The balance a new seat of this player starts from. `done` runs once, on any thread
    // (possibly before this returns). Records handed over earlier are in the figure.
    virtual void SeatBalance(const std::string& serverId, FundsDone done) = 0;
    // The seats' settled rounds of one roll; each kept and sent again until the web API has
    // answered it.
    virtual void RecordRounds(std::vector<seat_ledger::TableRound> rounds) = 0;
    // Records not yet answered.
    virtual size_t pendingRecords() const = 0;
};

// The book of the web API at `url` ("http://host:port"), asked with the service key. Records
// still unanswered when the book is destroyed get `flushSeconds` more, then are logged as lost.
std::shared_ptr<AccountBook> MakeWebApiBook(const std::string& url, std::string serviceKey, int timeoutMs = 3000,
                                            double flushSeconds = 5.0);

// A book held in this process only: every player not seen before starts from `opening`, and
// each recorded round leaves the player's balance at its balance after. For load runs and
// tests that need no web API; nothing a client says reaches it either.
class MemoryAccountBook final : public AccountBook {
public:
    explicit MemoryAccountBook(int64_t opening) : opening_(opening) {}
    void SeatBalance(const std::string& serverId, FundsDone done) override;
    void RecordRounds(std::vector<seat_ledger::TableRound> rounds) override;
    size_t pendingRecords() const override { return 0; }
    void Set(const std::string& serverId, int64_t balance);
    std::optional<int64_t> BalanceOf(const std::string& serverId) const;
    size_t recordCount() const;

private:
    int64_t opening_;
    mutable std::mutex mutex_;
    std::map<std::string, int64_t> balances_;
    std::set<std::string> rounds_;  // round key and account, once each
};

// The book the settings name (server.game.accounts): "http://host:port" for the web API, or
// "memory:N" for a book in this process opening every player at N chips. Null and `error`
// set when the text names neither.
std::shared_ptr<AccountBook> MakeAccountBook(const std::string& accounts, const std::string& serviceKey,
                                             std::string* error);

}  // namespace sicbo::server::game
