#pragma once
// The web API itself: every path the game uses, with its checks, over a Store. Free of the
// HTTP library, so tests can call Handle() directly as well as through the server.
//
// Paths (at the server's root; {id} a server id in decimal digits, {fb} a social id):
//   GET   /health                              200, the client's internet probe
//   POST  /usercreate                          a new guest account, its id and its key
//   PATCH /usersession/{id}                    store the whole profile            [key]
//   GET   /userleaderboard/7/{id}              weekly board by balance
//   GET   /tournleaderboard/7/{id}             weekly board by tournament winnings
//   POST  /socialleaderboard, /tsocialleaderboard   rows of the listed social ids
//   GET   /userfblogin/7/{fb}, /useremaillogin/7/{email}   sign-in by a checked token
//   POST  /creategift                          a gift from the caller's social id to a friend [key]
//   GET   /sendgift/7/{fb}[?page=N]            open gifts to the caller's social id [key]
//   PATCH /giftpatch/{giftid}                  consume a gift addressed to the caller [key]
//   POST  /feedback                            a message from the caller          [key]
//   GET   /feedbackhistory/7/{id}[?page=N]     the caller's messages and answers  [key]
//   GET   /otherplayer/7/{id}                  a player's public figures
//   GET   /gameticket/7/{id}                   a short-lived ticket for the game server  [key]
//   POST  /operator/reply                      an operator's answer [operator key]
//   GET   /ads/7/{unit}, /adpicture/7/{n}; POST /adevent; GET /operator/adcounts
//                                              the house ads (server/api/house_ads.h)
//   GET   /operator/feedback[?page=N]          feedback threads, latest first   [operator key]
//   GET   /operator/accounts/{text}            accounts by id or name           [operator key]
//   GET   /operator/boards                     the weekly and tournament boards [operator key]
//   GET   /operator/rooms                      the game server's live figures   [operator key]
//   GET   /console/                            the operator's console (its page, script, style)
//   GET   /operator/ledger/{id}[?page=N]       the account's chip ledger, oldest first [operator key]
//   GET   /operator/flags[?page=N]             accounts an upload flagged             [operator key]
//   POST  /operator/flags/{id}/clear           clears the flag: back on the boards    [operator key]
//   GET   /metrics                             the server's counters (api_metrics.h)
//   GET   /seatbalance/7/{id}                  what a seat at a shared table starts from [service key]
//   POST  /tableround                          a seat's settled round for the ledger     [service key]
// [key]: "Authorization: Bearer <account key>" of that account, else 401 and no change.
// List answers are capped (boards at boardSize rows, gifts and feedback at their page size;
// page=N asks for the next ones). Registrations and posts (feedback, gifts) are counted per
// address: over the limit they get 429 with Retry-After.
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "server/api/house_ads.h"
#include "server/api/http_types.h"
#include "server/api/request_limits.h"
#include "server/api/social_check.h"
#include "server/store/shared_state.h"
#include "server/store/store.h"

namespace sicbo::server {

struct ApiOptions {
    size_t boardSize = 100;         // rows of a global board, and at most of a friends board
    size_t giftPageSize = 100;      // gifts in one answer of /sendgift
    size_t feedbackPageSize = 100;  // messages in one answer of /feedbackhistory
    size_t ledgerPageSize = 500;    // entries in one answer of /operator/ledger
    int64_t giftsPerDay = 50;       // gifts (chips and requests) one account sends in 24 hours
    std::string operatorKey;        // "" disables /operator/...
    // The game server's /metrics text for the console (fetched by this server, never the
    // browser); nullopt when it did not answer. Unset: /operator/rooms answers 404.
    std::function<std::optional<std::string>()> gameMetrics;
    // Signs game tickets (server.serviceKey, shared with the game server); "" or shorter than
    // 16 bytes: /gameticket answers 503.
    std::string serviceKey;
    int64_t ticketLifetimeSeconds = 300;
    std::function<int64_t()> now;  // Unix seconds; the system clock when empty
    // Per address (see ClientAddress): new accounts, and posts of feedback and gifts.
    RateLimit registrations{20, 2};
    RateLimit posts{30, 10};
    RateLimit adRequests{60, 30};  // ads served (each one a stored view)
    HouseAdsOptions ads;
    // Peers whose X-Forwarded-For names the client (a reverse proxy in front); none by default.
    std::vector<std::string> trustedProxies;
    // Set when several servers share the store (PostgreSQL): the pacing buckets are theirs in
    // common, and the ranking follows every server's writes before a board or a rank is
    // answered, so any of them answers alike. Unset: both are this process's own.
    store::SharedState* shared = nullptr;
};

// Stores an operator's answer to a player's feedback; false when there is no such account.
bool StoreOperatorAnswer(store::Store& store, int64_t accountId, const std::string& text, int64_t now);

class ApiService {
public:
    ApiService(store::Store& store, SocialCheck& social, ApiOptions options);
    ~ApiService();

    HttpResponse Handle(const HttpRequest& request);
    // Reloads the ranking from the store (at start, and periodically for other servers' writes
    // when they share no state).
    void RefreshBoards();

private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

}  // namespace sicbo::server
