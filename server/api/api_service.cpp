/*
 * Answers the web API's requests. ApiService::Handle counts and times a request and passes it to
 * Impl::Route, which splits the path and runs the handler of the matching route. A handler checks
 * the caller and the body where its route needs that, then works on the store and builds a JSON
 * answer. The ranking is kept in memory beside the store: a server on its own updates it after a
 * write, servers with a shared store take the changes from a feed before they read a rank.
 * Refusals are ordinary answers; a failing store surfaces as an exception that Handle turns into a
 * 503.
 */
#include "server/api/api_service.h"

#include <algorithm>
#include <array>
#include <atomic>
#include <chrono>
#include <climits>
#include <condition_variable>
#include <exception>
#include <ctime>
#include <iostream>
#include <mutex>
#include <optional>
#include <unordered_map>
#include <vector>

#include "common/game_ticket.h"
#include "common/seat_ledger.h"
#include "rules/chip_limits.h"
#include "server/api/account_keys.h"
#include "server/api/api_metrics.h"
#include "server/api/console.h"
#include "server/api/leaderboard.h"
#include "server/api/strict_body.h"
#include "server/api/upload_check.h"
#include "server/api/week.h"
#include "webapi/gift_amounts.h"
#include "webapi/records.h"
#include "webapi/text_forms.h"

namespace sicbo::server {
namespace {

using webapi::kAppId;

// ---- what the game writes in each field (a text never set is "", and passes) ----
constexpr int64_t kInt32Max = INT32_MAX;
constexpr int64_t kInt64Max = INT64_MAX;
constexpr int64_t kNameBytes = 64;      // "Guest" + the server id, a chosen name (12), a social first name
constexpr int64_t kRecordBytes = 1024;  // each JSON record of the profile; the largest is near 400 bytes
constexpr int64_t kFeedbackChars = 54;  // the feedback screen sends 11 to 54 characters
constexpr int64_t kAnswerChars = 1000;  // an operator's answer
constexpr size_t kConsoleThreads = 50;  // feedback threads and found accounts in one console answer
constexpr size_t kMaxSearchBytes = 64;
constexpr size_t kMaxFriendIds = 5001;  // a friend list of the social network (5000) and the player
constexpr int64_t kMaxPage = 100000;
constexpr int64_t kDaySeconds = 86400;  // the window of the gifts a day

// Only the name is bounded here; Register compares the appid itself. The lower bound of 1 makes
// this name mandatory, while a session may carry an empty one.
const FieldBound kRegistrationBounds[] = {{"username", Form::Bytes, 1, kNameBytes}};

// The checks PutSession relies on. The chip texts balance and multibalance are held to
// 0..INT64_MAX here, so Chips can convert them later without a range check of its own. The appid
// is not in the table because PutSession compares it after the read.
const FieldBound kSessionBounds[] = {
    {"username", Form::Bytes, 0, kNameBytes},
    {"email", Form::Bytes, 0, 254},
    {"wincount", Form::Whole, 0, kInt64Max},
    {"losecount", Form::Whole, 0, kInt64Max},
    {"balance", Form::Whole, 0, kInt64Max, false},
    {"platform", Form::Bytes, 0, 32},
    {"gameplayedOffline", Form::Whole, 0, kInt32Max},
    {"gameplayedonline", Form::Whole, 0, kInt32Max},
    {"gameplayedpractice", Form::Whole, 0, kInt32Max},
    {"level", Form::Whole, 1, kInt64Max},
    {"deviceid", Form::Bytes, 0, 64},
    {"levelprogress", Form::Real, 0, 100},
    {"login_count", Form::Whole, 0, kInt64Max},
    {"userid", Form::Whole, 0, kInt64Max},  // the social id as a number, 0 without one
    {"avatar_id", Form::Whole, -2, 99},     // -2 the social picture, -1 none, else a built-in one
    {"multibalance", Form::Whole, 0, kInt64Max},
    {"_rewardprevious", Form::Record, 0, kRecordBytes},
    {"_rewardsatus", Form::Record, 0, kRecordBytes},
    {"_rewarddata", Form::Record, 0, kRecordBytes},
    {"userstats", Form::Record, 0, kRecordBytes},
    {"_dailybettask1", Form::Whole, 0, kInt64Max},
    {"_dailywintask1", Form::Whole, 0, kInt64Max},
    {"_dailyroundtask2", Form::Flag},
    {"_dailybetspottask3", Form::Flag},
    {"_dailybetunlocktask4", Form::Flag},
    {"_task1completed", Form::Flag},
    {"_task2completed", Form::Flag},
    {"_task3completed", Form::Flag},
    {"_task4completed", Form::Flag},
    {"_collectedtask1", Form::Flag},
    {"_collectedtask2", Form::Flag},
    {"_collectedtask3", Form::Flag},
    {"_collectedtask4", Form::Flag},
    {"_language", Form::Whole, 0, kInt32Max},
    {"_activetask1", Form::Whole, 0, kInt32Max},
    {"_activetask2", Form::Whole, 0, kInt32Max},
    {"_activetask3", Form::Whole, 0, kInt32Max},
    {"_activetask4", Form::Whole, 0, kInt32Max},
    {"_previoustask4number", Form::Whole, 0, kInt32Max},
    {"_dailytaskreward1", Form::Whole, 0, kInt64Max},
    {"_dailytaskreward2", Form::Whole, 0, kInt64Max},
    {"_dailytaskreward3", Form::Whole, 0, kInt64Max},
    {"_dailytaskreward4", Form::Whole, 0, kInt64Max},
    {"_previoustask4complete", Form::Flag},
    {"_dailytasklevel", Form::Whole, 1, kInt32Max},
};
// Keys the session body gained after the protocol's own: a body without them is still a session.
const char* const kSessionLaterKeys[] = {"_dailytasklevel"};

// A gift is an amount from the gift buttons (webapi/gift_amounts.h) of type 0, or a request:
// "0" of type 3.
const FieldBound kGiftBounds[] = {
    {"giftname", Form::Whole, 0, kInt32Max, false},
    {"from_username", Form::Bytes, 0, kNameBytes},
    {"gifttype", Form::Whole, 0, 3},
};

// The message is bounded in characters, the other texts in bytes. The fields appid, userid and
// messagetype have no entry because Feedback compares each of them with the one value it accepts.
const FieldBound kFeedbackBounds[] = {
    {"name", Form::Bytes, 0, kNameBytes},
    {"message", Form::Chars, 1, kFeedbackChars},
    {"location", Form::Bytes, 0, 64},
    {"language", Form::Bytes, 0, 32},
};

// The userid of an answer has no bound here: OperatorReply passes it through ServerId, which
// limits both its length and its characters.
const FieldBound kAnswerBounds[] = {{"message", Form::Chars, 1, kAnswerChars}};

// A round's key: the game server's run, the room and the ROUND_ID (a room's name is at most
// a social id or a table name of 64 bytes).
const FieldBound kTableRoundBounds[] = {
    {"round", Form::Bytes, 1, 256},
    {"round_id", Form::Bytes, 1, 128},
    {"server_id", Form::Bytes, 1, 18},
    {"stake", Form::Whole, 0, kInt64Max},
    {"credit", Form::Whole, 0, kInt64Max},
    {"balance_before", Form::Whole, 0, kInt64Max},
    {"balance_after", Form::Whole, 0, kInt64Max},
};

// ---- requests the server reads that the client builds by hand ----
struct RegistrationRequest {
    std::string username, appid;
};
SICBO_JSON_RECORD(RegistrationRequest, username, appid)

struct SocialBoardRequest {
    std::string appid;
    // Social ids. SocialBoard drops malformed ones one by one instead of refusing the whole list.
    std::vector<std::string> list;
};
SICBO_JSON_RECORD(SocialBoardRequest, appid, list)

struct OperatorAnswer {
    // The server id of the account that receives the answer, as decimal text, and the answer
    // itself.
    std::string userid, message;
};
SICBO_JSON_RECORD(OperatorAnswer, userid, message)

// An entry of the chip ledger as the operator reads it.
struct LedgerRow {
    int64_t id = 0;
    int64_t amount = 0;
    int64_t balance_after = 0;
    std::string kind, reference;
    int64_t at = 0;
    bool moves_balance = false;
    int64_t unexplained = 0;
};
SICBO_JSON_RECORD(LedgerRow, id, amount, balance_after, kind, reference, at, moves_balance, unexplained)
struct LedgerReply {
    bool success = false;
    std::vector<LedgerRow> payload;
};
SICBO_JSON_RECORD(LedgerReply, success, payload)

struct StatusReply {
    std::string message;
    bool success = false;
};
SICBO_JSON_RECORD(StatusReply, message, success)

// ---- answers ----
HttpResponse Done(const std::string& message) { return HttpResponse{200, json::ToJson(StatusReply{message, true})}; }
template <class T>
HttpResponse Reply(const T& record, int status = 200) {
    return HttpResponse{status, json::ToJson(record)};
}
HttpResponse Unauthorized() { return Error(401, "missing or wrong account key"); }
HttpResponse BadPage() { return Error(400, "page must be a whole number from 0 to " + std::to_string(kMaxPage)); }

// ---- path parameters ----
std::optional<int64_t> ServerId(const std::string& s) {
    // Eighteen digits are at most 999999999999999999, below the INT64_MAX of about 9.22e18, so a
    // text that gets past this line cannot overflow the conversion. The digit loop also refuses
    // signs and spaces, so an id is never negative.
    if (s.empty() || s.size() > 18) return std::nullopt;
    for (char c : s) {
        if (c < '0' || c > '9') return std::nullopt;
    }
    return webapi::ParseInt64(s);
}
// Nine digits are at most 999999999, which fits the int32_t that OpenGifts sends a gift's id in.
// An empty text is refused by ServerId.
std::optional<int64_t> GiftId(const std::string& s) {
    if (s.size() > 9) return std::nullopt;
    return ServerId(s);
}
// Accepts 1 to 64 ASCII letters, digits, dots, underscores and hyphens. The lambda takes unsigned
// char so that bytes above 127 compare as large values and fail the ranges on every platform,
// whatever the sign of char.
bool ValidSocialId(const std::string& s) {
    if (s.empty() || s.size() > 64) return false;
    return std::all_of(s.begin(), s.end(), [](unsigned char c) {
        return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '.' || c == '_' ||
               c == '-';
    });
}
// A check of form only: one "@" with something on both sides and no space, control character or
// slash. "a@b" is the shortest text that passes: the size is 3, the "@" is at 1, and 1 + 1 is
// still not the end. Whether the address belongs to the caller is left to the social check in
// SignIn.
bool ValidEmail(const std::string& s) {
    if (s.size() < 3 || s.size() > 254) return false;
    auto at = s.find('@');
    if (at == std::string::npos || at == 0 || at + 1 == s.size() || s.find('@', at + 1) != std::string::npos) {
        return false;
    }
    return std::none_of(s.begin(), s.end(), [](unsigned char c) { return c <= ' ' || c == '/' || c == 127; });
}

// Chips carried as texts already within their bounds ("" counts as 0).
int64_t Chips(const std::string& text) { return text.empty() ? 0 : webapi::ParseInt64(text).value_or(0); }

// The window "?page=N" asks for, `size` entries a page (the first page when absent);
// nullopt when malformed.
std::optional<store::Page> PageOf(const std::string& target, size_t size) {
    // With 50 entries a page, "?page=2" gives an offset of 2 * 50 = 100. Other parameters are
    // skipped, the last of several "page" values counts, and "page=" without digits is malformed
    // because ServerId refuses an empty text. The cap kMaxPage keeps the multiplication small.
    auto q = target.find('?');
    if (q == std::string::npos) return store::Page{size, 0};
    std::string_view query(target);
    query.remove_prefix(q + 1);
    size_t page = 0;
    while (!query.empty()) {
        auto amp = query.find('&');
        auto part = query.substr(0, amp);
        // The query moves on before the part is looked at, so the "continue" below cannot loop on
        // the same part. Without a further "&" the query becomes empty and the loop ends after
        // this part.
        query = amp == std::string_view::npos ? std::string_view() : query.substr(amp + 1);
        if (part.substr(0, 5) != "page=") continue;
        auto v = ServerId(std::string(part.substr(5)));
        if (!v || *v > kMaxPage) return std::nullopt;
        page = static_cast<size_t>(*v);
    }
    return store::Page{size, page * size};
}

// Gives the text as a quoted JSON string with its escapes, for answers that are put together by
// hand.
std::string Json(const std::string& text) { return json::Json(text).dump(); }

struct Path {
    std::vector<std::string> segments;
    // False when a segment could not be percent-decoded; the segments are then incomplete and must
    // not be routed.
    bool ok = true;
};
// The query is cut off and the path split before anything is decoded, so an encoded slash (%2F)
// stays inside its segment and cannot add one. Empty segments are kept: "/health/" gives "health"
// and "", which does not match the one-segment route of "/health".
Path SplitPath(const std::string& target) {
    Path p;
    std::string path = target.substr(0, target.find('?'));
    size_t start = path.empty() || path[0] != '/' ? 0 : 1;
    // The "<=" lets a path that ends in a slash yield its last, empty segment: for "/console/" the
    // final start equals the path's size. The console's start page depends on that segment being
    // there.
    while (start <= path.size()) {
        size_t slash = path.find('/', start);
        auto raw = path.substr(start, slash == std::string::npos ? std::string::npos : slash - start);
        auto decoded = webapi::PercentDecode(raw);
        if (!decoded) {
            p.ok = false;
            return p;
        }
        p.segments.push_back(std::move(*decoded));
        if (slash == std::string::npos) break;
        start = slash + 1;
    }
    return p;
}

}  // namespace

// Files the answer under the account it is meant for, so FeedbackHistory shows it in the player's
// own thread. The type "2" tells it from a player's message, which Feedback accepts only as "1".
// Returns false, with nothing stored, when the account does not exist.
bool StoreOperatorAnswer(store::Store& store, int64_t accountId, const std::string& text, int64_t now) {
    if (!store.GetAccount(accountId)) return false;
    store::FeedbackRecord f;
    f.accountId = accountId;
    f.appid = kAppId;
    f.userid = std::to_string(accountId);
    f.name = "Admin";
    f.message = text;
    f.messagetype = "2";
    f.createdAt = now;
    store.AddFeedback(f);
    return true;
}

// Holds all state of the service. Handlers may run at the same time, so the ranking's order is
// guarded by accountLocks and the feed counters, and the cached week and board rows are immutable
// objects that are replaced whole. The store and the social check are references and must outlive
// this object.
struct ApiService::Impl {
    store::Store& store;
    SocialCheck& social;
    ApiOptions options;
    Leaderboard boards;
    ApiMetrics metrics;

    // The rendered rows of each global board, rebuilt when the ranking's top changes. Readers
    // take the current rendering without a lock; one rebuild at a time under `mu`.
    struct Rendered {
        // The version of the ranking's top that the rows were made from; Rows compares it with the
        // current one. The starting pair says that version 0 is the empty board.
        uint64_t version = 0;
        std::string rows = "[]";
    };
    struct RowsCache {
        std::mutex mu;
        // A reader keeps its rendering alive through its own shared_ptr, so a rebuild can swap in
        // a new one while older answers are still being written. The object is const and never
        // changed after it is published.
        std::atomic<std::shared_ptr<const Rendered>> current{std::make_shared<const Rendered>()};
    };
    // Slot 0 is the weekly board, slot 1 the tournament; Rows picks the index.
    std::array<RowsCache, 2> rowsCache;

    // Session writes of one account are applied to the ranking in the order they were stored.
    std::array<std::mutex, 64> accountLocks;

    // With a shared store the ranking takes every server's writes from the store's feed, one
    // catch-up at a time (an older read applied after a newer one would bring back old
    // figures); requests that arrive while one runs wait for the next, which serves them all.
    std::mutex feedMu;
    std::condition_variable feedCv;
    bool feedRunning = false;
    // Steps are numbered from 1: feedStarted is the number of the latest step begun, feedDone that
    // of the latest one finished. Both are read and changed under feedMu, and they differ by one
    // while a step runs.
    uint64_t feedStarted = 0, feedDone = 0;

    // These initialisers read options and store, which are declared above and therefore
    // constructed first. Moving them above options would make them read it before it exists.
    RateLimiter registrations{options.registrations};
    // One allowance for gifts and feedback together: CreateGift and Feedback both draw on it.
    RateLimiter posts{options.posts};
    RateLimiter adRequests{options.adRequests};
    HouseAds ads{store, options.ads};

    // The current week, looked up again at most once a second.
    struct WeekInfo {
        // The second in which this entry was checked. The -1 matches no real time, so the first
        // call of Week always computes the week.
        int64_t checkedAt = -1;
        int64_t start = 0;
        std::string text;
    };
    std::mutex weekMu;
    std::atomic<std::shared_ptr<const WeekInfo>> week{std::make_shared<const WeekInfo>()};

    Impl(store::Store& s, SocialCheck& c, ApiOptions o)
        : store(s), social(c), options(std::move(o)), boards(options.boardSize) {}

    // Unix time in whole seconds, from options.now when one is set. Timestamps, limits and the
    // week all go through here, so a replaced clock moves them together.
    int64_t Now() const { return options.now ? options.now() : static_cast<int64_t>(std::time(nullptr)); }

    // The current week (its start and text), moving the ranking on when a new week began.
    std::shared_ptr<const WeekInfo> Week() {
        // Within one second callers take the published entry without a lock. The first call of a
        // new second takes weekMu and checks again, because another thread may have done the work
        // while it waited.
        int64_t now = Now();
        auto w = week.load();
        if (w->checkedAt == now) return w;
        std::lock_guard lock(weekMu);
        w = week.load();
        if (w->checkedAt == now) return w;
        // Starts as a copy so that start and text carry over when only the second has changed and
        // the week has not.
        auto next = std::make_shared<WeekInfo>(*w);
        next->checkedAt = now;
        int64_t start = WeekStart(now);
        if (start != w->start) {
            next->start = start;
            next->text = LocalDateTimeText(start);
            // The ranking is moved on before the new entry is published below, so whoever reads
            // the new week from the cache finds the boards already in it.
            boards.SetWeek(start);
        }
        week.store(next);
        return next;
    }

    // ---- records out ----
    static webapi::UserSession Profile(const store::Account& a) {
        webapi::UserSession s;
        // The profile is the JSON text PutSession stored. An account that has never uploaded a
        // session has none, and its record keeps the defaults, which is why callers fill in a
        // level of "1" themselves.
        if (!a.profile.empty()) json::FromJsonOverwrite(a.profile, s);
        return s;
    }

    // What every account record shows, public row or the owner's own.
    template <class Payload>
    static void FillAccountFields(const store::Account& a, const webapi::UserSession& s, Payload& p) {
        p.appid = kAppId;
        // Balances come from the account and not from the uploaded profile: the store can change
        // them without an upload, as the welcome chips in SignIn do.
        p.balance = std::to_string(a.balance);
        p.current_login_at = LocalDateTimeText(a.updatedAt);
        p.gameplayedOffline = s.gameplayedOffline;
        p.gameplayedonline = s.gameplayedonline;
        p.gameplayedpractice = s.gameplayedpractice;
        p.id = a.id;
        p.last_login_at = LocalDateTimeText(a.updatedAt);
        p.level = s.level.empty() ? "1" : s.level;
        p.login_count = s.login_count;
        p.platform = s.platform;
        // Two ids leave in this record: this one is the social id, while p.id above is the server
        // id that paths and keys refer to.
        p.userid = a.socialId;
        p.username = a.username;
        p.wins = s.wincount;
        p.userstats = s.userstats;
        p.multibalance = std::to_string(a.multibalance);
    }

    // What any player may see of another. Boards and OtherPlayer send it without asking for a key,
    // so a private field must not be added here or in FillAccountFields, which fills the owner's
    // record too.
    static webapi::DashboardPayload PublicRow(const store::Account& a) {
        auto s = Profile(a);
        webapi::DashboardPayload p;
        FillAccountFields(a, s, p);
        p.email = "";  // never shown to other players
        p.avatar_id = s.avatar_id;
        return p;
    }

    // The only record that carries the account key in the clear. The store is given just its hash,
    // so a key cannot be read back later, and SignIn has to make a new one each time.
    static webapi::RegisterUserPayload OwnAccount(const store::Account& a, const std::string& key) {
        auto s = Profile(a);
        webapi::RegisterUserPayload p;
        // Assigns only the shared base part, which copies all the daily task texts in one go; a
        // field added to DailyTaskTexts follows without a change here.
        static_cast<webapi::DailyTaskTexts&>(p) = static_cast<const webapi::DailyTaskTexts&>(s);
        FillAccountFields(a, s, p);
        p.email = s.email;
        p.wincount = s.wincount;
        p.losecount = s.losecount;
        p._rewardprevious = s._rewardprevious;
        p._rewardsatus = s._rewardsatus;
        p._rewarddata = s._rewarddata;
        p.apikey = key;
        return p;
    }

    // ---- access ----
    std::optional<int64_t> Caller(const HttpRequest& req) {
        // The account the bearer key belongs to, or nullopt without a key or with an unknown one.
        // The key is hashed before the lookup because the store knows only hashes.
        auto key = BearerKey(req.Header("authorization"));
        if (key.empty()) return std::nullopt;
        return store.AccountOfKey(KeyHash(key));
    }
    // For paths that name an account: asks whether the key belongs to that very account. A missing
    // key is refused before the store is asked.
    bool CallerIs(const HttpRequest& req, int64_t accountId) {
        auto key = BearerKey(req.Header("authorization"));
        return !key.empty() && store.KeyMatches(accountId, KeyHash(key));
    }
    // The caller's key must belong to the account linked to this social id.
    bool CallerOwnsSocialId(const HttpRequest& req, const std::string& socialId) {
        // Goes from key to account and from social id to account, and compares the two. An id
        // linked to no account is refused just like one linked to someone else.
        auto caller = Caller(req);
        if (!caller) return false;
        auto owner = store.FindByIdentity(store::Identity::Social, socialId);
        return owner && owner->id == *caller;
    }

    // A 429 answer when the caller's address is over its limit.
    std::optional<HttpResponse> OverLimit(RateLimiter& limiter, const RateLimit& limit, const HttpRequest& req,
                                          const char* what) {
        // Handlers call this first, so a request that later fails its checks has spent its token
        // all the same. With a shared store the bucket is common to all servers and its name
        // starts with "what", which keeps one address's posts apart from its new accounts.
        // Otherwise the limiter in this process decides.
        int64_t wait = 0;
        auto address = ClientAddress(req.peer, req.Header("x-forwarded-for"), options.trustedProxies);
        const double now = static_cast<double>(Now());
        const bool granted =
            options.shared && limit.on()
                ? options.shared->TakeToken(std::string(what) + " " + address, limit.burst, limit.perMinute, now, &wait)
                : limiter.Take(address, now, &wait);
        if (granted) return std::nullopt;
        auto r = Error(
            429, std::string("too many ") + what + " from this address, try again in " + std::to_string(wait) + " s");
        r.headers["Retry-After"] = std::to_string(wait);
        return r;
    }

    // A flagged account leaves both boards (a week's board holds only accounts stored during
    // the week, and this one counts as stored in none) until an operator clears the flag.
    void LeaveBoards(int64_t id) { boards.Update(store::BoardEntry{id, 0, 0, INT64_MIN}); }

    // ---- handlers ----
    HttpResponse Register(const HttpRequest& req) {
        // Creates an account without any proof of identity, which is why only the address limit
        // stands in front of it. The key in the answer is the caller's sole hold on the account
        // until a social sign-in is linked.
        if (auto limited = OverLimit(registrations, options.registrations, req, "new accounts")) return *limited;
        RegistrationRequest r;
        if (auto err = ReadStrict(req.body, r, kRegistrationBounds)) return Error(400, *err);
        if (r.appid != kAppId) return Error(400, "unknown appid");
        std::string key = NewAccountKey();
        int64_t now = Now();
        int64_t id = store.CreateAccount(r.username, KeyHash(key), now);
        Ranked(store::BoardEntry{id, 0, 0, now});
        // The account as it was just committed: a name, no chips, no profile yet.
        store::Account account;
        // Built from the values just written instead of being read back, which saves a store
        // request. Anything CreateAccount sets beyond these would have to be repeated here to show
        // up in the answer.
        account.id = id;
        account.username = r.username;
        account.createdAt = account.updatedAt = now;
        webapi::UserRegistrationHeader out;
        out.message = "account created";
        out.payload = OwnAccount(account, key);
        out.success = true;
        return Reply(out);
    }

    // Stores the player's whole profile together with both balances. The chips are the client's
    // own figures; the gain limit sent with them lets the store judge how much of a rise the
    // played rounds can explain, and the flag is read back afterwards.
    HttpResponse PutSession(const HttpRequest& req, const std::string& idText) {
        auto id = ServerId(idText);
        if (!id) return Error(400, "server id must be decimal digits");
        if (!CallerIs(req, *id)) return Unauthorized();
        webapi::UserSession s;
        if (auto err = ReadStrict(req.body, s, kSessionBounds, kSessionLaterKeys)) return Error(400, *err);
        if (s.appid != kAppId) return Error(400, "unknown appid");
        store::SessionWrite w{s.username, Chips(s.balance), Chips(s.multibalance), json::ToJson(s), Now()};
        // The 64 locks are shared by remainder: accounts 2, 66 and 130 all use lock 2, so
        // strangers sometimes wait for each other but one account always gets the same lock. It is
        // held until the ranking is updated; released earlier, a later upload could reach the
        // ranking first and be overwritten by the older one.
        std::lock_guard lock(accountLocks[static_cast<size_t>(*id) % accountLocks.size()]);
        // The previous upload's counters, read under this account's lock. Another server
        // sharing the store may store one in between: the counters read are then older, which
        // only raises the limit.
        auto previous = store.GetAccount(*id);
        if (!previous) return Error(404, "no such account");
        // Compares the counters of the stored profile with those of the upload, so it has to be
        // computed before PutSession replaces the stored ones.
        w.gainLimit = UploadGainLimit(Profile(*previous), s);
        if (!store.PutSession(*id, w)) return Error(404, "no such account");
        // Read again because the flag may have been set by this very write. The upload is stored
        // either way and the answer is the same; only the ranking treats the account differently.
        if (auto after = store.GetAccount(*id); after && after->flagged) {
            LeaveBoards(*id);
            return Done("session stored");
        }
        Ranked(store::BoardEntry{*id, w.balance, w.multibalance, w.at});
        return Done("session stored");
    }

    // This server's own write, stored; a shared store's feed brings it with the others'.
    void Ranked(const store::BoardEntry& entry) {
        // Without a shared store no feed exists, so the entry goes in directly. With one, applying
        // it here as well could put it out of order with the feed's entries.
        if (!options.shared) boards.Update(entry);
    }

    // Runs `step` alone among the ranking's catch-ups. With `mayShare`, a step of another
    // request that started after this one came serves it too.
    template <class Step>
    void FeedStep(Step step, bool mayShare) {
        // Suppose step 5 is running when a request comes: feedStarted is 5, so it wants 6. The end
        // of step 5 does not satisfy it, because that step may have read the store before the
        // request came. One waiter then starts step 6, and all who wanted 6 return when feedDone
        // reaches it.
        std::unique_lock lock(feedMu);
        const uint64_t wanted = feedStarted + 1;
        for (;;) {
            // Checked again after each wake-up, ahead of feedRunning, so a request that has been
            // served leaves even if the next step is already under way.
            if (mayShare && feedDone >= wanted) return;
            if (feedRunning) {
                feedCv.wait(lock);
                continue;
            }
            feedRunning = true;
            const uint64_t mine = ++feedStarted;
            // The step reads the store without holding feedMu, so new requests can note the number
            // they want and wait meanwhile.
            lock.unlock();
            std::exception_ptr error;
            try {
                step();
            } catch (...) {
                // The exception is kept until the state is put in order. Leaving at once would
                // keep feedRunning true, and every later step would wait forever.
                error = std::current_exception();
            }
            lock.lock();
            feedRunning = false;
            feedDone = mine;
            feedCv.notify_all();
            if (error) std::rethrow_exception(error);
            return;
        }
    }

    // The ranking with every server's writes stored before this request came.
    void CatchUp() {
        // Handlers that show a rank or a board call this before they read the ranking; without a
        // shared store it is already up to date.
        if (!options.shared) return;
        auto step = [this] {
            // Applied in the order the feed gives them, since a later entry for an account
            // replaces its earlier one.
            for (const auto& entry : options.shared->BoardChanges()) boards.Update(entry);
        };
        FeedStep(step, true);
    }

    // The JSON rows of a board, rebuilt only when its top has changed. Version and ids come from a
    // single TopOf call and so belong together; if the ranking moves during the rebuild, the next
    // request sees another version and renders again.
    std::shared_ptr<const Rendered> Rows(Board board) {
        auto top = boards.TopOf(board);
        auto& cache = rowsCache[board == Board::Weekly ? 0 : 1];
        auto current = cache.current.load();
        if (current->version == top.version) return current;
        std::lock_guard lock(cache.mu);
        current = cache.current.load();
        // Whoever waited for the lock usually finds the rebuild done by the thread before it,
        // which spares the store a second read of the same accounts.
        if (current->version == top.version) return current;
        auto accounts = store.GetAccounts(top.ids);
        std::unordered_map<int64_t, const store::Account*> byId;
        // The map points into accounts, which must stay unchanged while it is used. It makes the
        // rows follow the order of top.ids whatever order the store answered in; an id without an
        // account is left out.
        for (const auto& a : accounts) byId[a.id] = &a;
        json::Json rows = json::Json::array();
        for (int64_t id : top.ids) {
            if (auto it = byId.find(id); it != byId.end()) rows.push_back(PublicRow(*it->second));
        }
        auto next = std::make_shared<const Rendered>(Rendered{top.version, rows.dump()});
        cache.current.store(next);
        return next;
    }

    // The order matters: CatchUp brings in other servers' writes, Week may start a new week and so
    // change the ranking, and only then are the rows and the rank read. The id only selects whose
    // rank is shown, and no key is asked for.
    HttpResponse GlobalBoard(Board board, const std::string& idText) {
        auto id = ServerId(idText);
        if (!id) return Error(400, "server id must be decimal digits");
        CatchUp();
        auto week = Week();
        auto rendered = Rows(board);
        // Refers into the rendering, which the shared_ptr above keeps alive even if another thread
        // publishes a newer one now.
        const std::string& rows = rendered->rows;
        // Written by hand in the order of DashboardHeader, so a board costs no JSON tree.
        std::string body;
        body.reserve(rows.size() + 96);
        body += "{\"message\":";
        // The caller's rank travels as text in the message field: rank 12 gives
        // {"message":"12","payload":[...],"success":true,"timeleft":"..."}.
        body += Json(std::to_string(boards.RankOf(board, *id)));
        body += ",\"payload\":";
        body += rows;
        body += ",\"success\":true,\"timeleft\":";
        body += Json(week->text);
        body += "}";
        return HttpResponse{200, std::move(body)};
    }

    // Ranks just the accounts behind a list of social ids. It reads them straight from the store,
    // not from the ranking, so it needs no CatchUp, but it must apply the ranking's rules itself:
    // flagged accounts out, order, size.
    HttpResponse SocialBoard(Board board, const HttpRequest& req) {
        SocialBoardRequest r;
        if (auto err = ReadStrict(req.body, r)) return Error(400, *err);
        if (r.appid != kAppId) return Error(400, "unknown appid");
        if (r.list.size() > kMaxFriendIds) {
            return Error(400, "list holds more than " + std::to_string(kMaxFriendIds) + " social ids");
        }
        std::vector<std::string> ids;
        for (auto& s : r.list) {
            if (ValidSocialId(s)) ids.push_back(std::move(s));
        }
        auto accounts = store.FindBySocialIds(ids);
        std::erase_if(accounts, [](const store::Account& a) { return a.flagged; });
        auto value = [board](const store::Account& a) { return board == Board::Weekly ? a.balance : a.multibalance; };
        std::sort(accounts.begin(), accounts.end(), [&](const store::Account& a, const store::Account& b) {
            // Higher value first, and the lower id on a tie, so equal balances keep the same order
            // from one request to the next.
            return value(a) != value(b) ? value(a) > value(b) : a.id < b.id;
        });
        // Cut only after the sort; cutting before would drop accounts regardless of their chips.
        if (accounts.size() > options.boardSize) accounts.resize(options.boardSize);
        webapi::DashboardHeader out;
        out.success = true;
        out.timeleft = Week()->text;
        for (const auto& a : accounts) out.payload.push_back(PublicRow(a));
        return Reply(out);
    }

    // Has two outcomes once the token is confirmed. An identity known to the store gets its
    // account back with a fresh key; an unknown one is linked to the account whose key the request
    // carries, if there is one. Nobody obtains a key to an existing account without passing the
    // social check.
    HttpResponse SignIn(store::Identity kind, const HttpRequest& req, const std::string& id) {
        bool valid = kind == store::Identity::Social ? ValidSocialId(id) : ValidEmail(id);
        if (!valid) return Error(400, kind == store::Identity::Social ? "malformed social id" : "malformed e-mail");
        // The token proves the caller holds this social account; an id alone is public.
        if (!social.Confirms(kind, id, req.Header("x-social-token"))) {
            return Error(401, "the social sign-in could not be verified");
        }
        webapi::UserRegistrationHeader out;
        if (auto account = store.FindByIdentity(kind, id)) {
            std::string key = NewAccountKey();
            // False means that the account was there for the lookup above but not for this write.
            if (!store.AddKey(account->id, KeyHash(key))) return Error(500, "account vanished");
            out.message = "account found";
            out.payload = OwnAccount(*account, key);
            out.success = true;
            return Reply(out);
        }
        // Unknown to the server: link it to the caller's own account, if the caller has one.
        out.message = "no account for this sign-in";
        if (auto caller = Caller(req)) {
            // The player's game adds the welcome chips to its balance when it reads this
            // answer; the ledger books them here, so the upload that follows explains itself.
            if (store.LinkIdentityWithWelcome(*caller, kind, id, rules::kSocialWelcomeChips, Now())) {
                out.message = "sign-in linked to your account";
                // Read after the link so that the ranking gets the balance the store holds now. A
                // flagged account is skipped, or signing in would bring it back onto the boards.
                if (auto a = store.GetAccount(*caller); a && !a->flagged)
                    boards.Update(store::BoardEntry{a->id, a->balance, a->multibalance, a->updatedAt});
            }
        }
        return Reply(out);
    }

    // Checks run from cheap to costly: limit, key and body first, then the store for the sender's
    // social id, and the social network last, so a malformed gift never causes an outside call.
    // Chips are not moved here; the gift is only recorded for its receiver.
    HttpResponse CreateGift(const HttpRequest& req) {
        if (auto limited = OverLimit(posts, options.posts, req, "posts")) return *limited;
        auto caller = Caller(req);
        if (!caller) return Unauthorized();
        webapi::Gift g;
        if (auto err = ReadStrict(req.body, g, kGiftBounds)) return Error(400, *err);
        if (g.appid != kAppId) return Error(400, "unknown appid");
        if (!ValidSocialId(g.giftfrom) || !ValidSocialId(g.giftto)) return Error(400, "malformed social id");
        // giftname holds the amount as text. "0" must come with type 3 and any other amount with
        // type 0, so "0" with type 0 and "100" with type 3 are both refused. Types 1 and 2 pass
        // the bounds table but fail here.
        bool request = g.giftname == "0";
        if (g.gifttype != (request ? 3 : 0)) {
            return Error(400, "a gift of chips has gifttype 0, a request (giftname \"0\") gifttype 3");
        }
        if (!request && !webapi::IsGiftAmount(Chips(g.giftname)))
            return Error(400, "a gift carries " + webapi::GiftAmountsText() + " chips");
        if (g.giftto == g.giftfrom) return Error(400, "a gift cannot go to its sender");
        auto owner = store.FindByIdentity(store::Identity::Social, g.giftfrom);
        // The sender named in the body must be the social id linked to the caller's account, so
        // nobody can send in another player's name.
        if (!owner || owner->id != *caller) return Unauthorized();
        // The social network knows who is whose friend; the sender's token asks it.
        switch (social.FriendshipOf(g.giftfrom, g.giftto, req.Header("x-social-token"))) {
            case Friendship::Friends: break;
            case Friendship::NotFriends: return Error(400, "gifts go only to friends: the receiver is not one");
            case Friendship::TokenRefused: return Error(401, "the social sign-in could not be verified");
            // A network that stays silent is a 503 and not a refusal: the gift may be fine and the
            // client can send it again.
            case Friendship::NoAnswer: return Error(503, "the social network did not answer, try again");
        }
        store::GiftRecord r;
        r.appid = g.appid;
        r.fromUsername = g.from_username;
        r.giftfrom = g.giftfrom;
        r.giftto = g.giftto;
        r.giftname = g.giftname;
        r.gifttype = g.gifttype;
        r.senderId = *caller;
        r.createdAt = Now();
        // The window slides: a gift at second 100000 is counted with those since second 100000 -
        // 86400 = 13600, not with those of a calendar day. Count and insert are one store call;
        // done as two steps here, simultaneous gifts could each see room for one more.
        switch (store.AddGiftWithin(r, r.createdAt - kDaySeconds, options.giftsPerDay).outcome) {
            case store::GiftOutcome::Added: return Done("gift sent");
            case store::GiftOutcome::OverLimit:
                return Error(400, "at most " + std::to_string(options.giftsPerDay) + " gifts a day, try again later");
            case store::GiftOutcome::NoSender: return Unauthorized();
        }
        return Done("gift sent");
    }

    // Lists one page of the gifts waiting for the caller. Reading does not consume them; each one
    // needs its own ConsumeGift.
    HttpResponse OpenGifts(const HttpRequest& req, const std::string& socialId) {
        if (!ValidSocialId(socialId)) return Error(400, "malformed social id");
        if (!CallerOwnsSocialId(req, socialId)) return Unauthorized();
        auto page = PageOf(req.target, options.giftPageSize);
        if (!page) return BadPage();
        webapi::ReceivedGiftsHeader out;
        out.success = true;
        for (const auto& g : store.OpenGiftsTo(socialId, *page)) {
            out.payload.push_back(webapi::GiftsPayload{g.appid, g.fromUsername, g.giftfrom, static_cast<int32_t>(g.id),
                                                       g.giftname, g.giftto, g.gifttype});
        }
        return Reply(out);
    }

    // Marks a gift as taken, which only the account linked to the receiving social id may do.
    HttpResponse ConsumeGift(const HttpRequest& req, const std::string& idText) {
        auto id = GiftId(idText);
        if (!id) return Error(400, "gift id must be decimal digits");
        auto caller = Caller(req);
        if (!caller) return Unauthorized();
        auto gift = store.GetGift(*id);
        if (!gift) return Error(404, "no such gift");
        if (!CallerOwnsSocialId(req, gift->giftto)) return Error(400, "this gift is addressed to another player");
        // This result decides, not the GetGift above: two requests for one gift can both read it
        // as present, and the one that gets false here is told that it is already consumed.
        if (!store.ConsumeGift(*id, Now())) return Error(400, "gift already consumed");
        return Done("gift consumed");
    }

    // Stores a player's message under the caller's account. The body repeats the account as
    // userid, and the two must agree.
    HttpResponse Feedback(const HttpRequest& req) {
        if (auto limited = OverLimit(posts, options.posts, req, "posts")) return *limited;
        auto caller = Caller(req);
        if (!caller) return Unauthorized();
        webapi::FeedbackPayload f;
        if (auto err = ReadStrict(req.body, f, kFeedbackBounds)) return Error(400, *err);
        if (f.appid != kAppId) return Error(400, "unknown appid");
        auto id = ServerId(f.userid);
        if (!id) return Error(400, "userid must be a server id");
        if (*id != *caller) return Unauthorized();
        // The type "2" marks an operator's answer, so accepting it here would let a player write
        // into the thread as the operator.
        if (f.messagetype != "1") return Error(400, "players send messages of type \"1\"");
        // Filled by position: the leading 0 stands in the place of the record's own id, and the
        // rest must keep to the field order of FeedbackRecord.
        store::FeedbackRecord r{0,         *id,        f.appid,    f.userid,      f.name,
                                f.message, f.location, f.language, f.messagetype, Now()};
        store.AddFeedback(r);
        return Done("feedback stored");
    }

    HttpResponse FeedbackHistory(const HttpRequest& req, const std::string& idText) {
        auto id = ServerId(idText);
        if (!id) return Error(400, "server id must be decimal digits");
        if (!CallerIs(req, *id)) return Unauthorized();
        auto page = PageOf(req.target, options.feedbackPageSize);
        if (!page) return BadPage();
        webapi::FeedbackHeader out;
        out.success = true;
        // The thread holds both sides, the player's messages and the operator's answers; the
        // client tells them apart by messagetype.
        for (const auto& f : store.FeedbackOf(*id, *page)) {
            out.payload.push_back(
                webapi::FeedbackPayload{f.appid, f.userid, f.name, f.message, f.location, f.language, f.messagetype});
        }
        return Reply(out);
    }

    // The public row of one player with the weekly rank in the message field. Like the boards it
    // asks for no key, and it catches up and checks the week before it reads the rank.
    HttpResponse OtherPlayer(const std::string& idText) {
        auto id = ServerId(idText);
        if (!id) return Error(400, "server id must be decimal digits");
        auto account = store.GetAccount(*id);
        if (!account) return Error(404, "no such player");
        CatchUp();
        webapi::OtherPlayerHeader out;
        out.timeleft = Week()->text;
        out.message = std::to_string(boards.RankOf(Board::Weekly, *id));
        out.payload = PublicRow(*account);
        out.success = true;
        return Reply(out);
    }

    // The ticket that proves to the game server whose connection it is (common/game_ticket.h).
    HttpResponse GameTicket(const HttpRequest& req, const std::string& idText) {
        auto id = ServerId(idText);
        if (!id) return Error(400, "server id must be decimal digits");
        if (!CallerIs(req, *id)) return Unauthorized();
        // A key that is too short turns tickets off altogether instead of signing them with it.
        // The 503 shows that the server's settings are the cause, not the request.
        if (options.serviceKey.size() < ticket::kMinServiceKeyBytes)
            return Error(503, "game tickets are not available: no service key (server.serviceKey)");
        webapi::GameTicketHeader out;
        out.success = true;
        // The last argument is the moment the ticket expires, not a duration: at second 1000 with
        // a lifetime of 60 it is 1060.
        out.payload.ticket = ticket::Issue(options.serviceKey, idText, Now() + options.ticketLifetimeSeconds);
        return Reply(out);
    }

    // ---- the game server's requests (service key) ----
    bool FromGameServer(const HttpRequest& req) const {
        // With a service key below the minimum length the comparison is never made, so an unset
        // key means that nobody is the game server.
        return options.serviceKey.size() >= ticket::kMinServiceKeyBytes &&
               SameSecret(req.Header("x-service-key"), options.serviceKey);
    }
    static HttpResponse NotGameServer() { return Error(401, "missing or wrong service key"); }

    // Gives the game server the balance a player may sit down with. It needs the service key, not
    // the player's.
    HttpResponse SeatBalance(const HttpRequest& req, const std::string& idText) {
        if (!FromGameServer(req)) return NotGameServer();
        auto id = ServerId(idText);
        if (!id) return Error(400, "server id must be decimal digits");
        auto balance = store.SeatBalance(*id);
        if (!balance) return Error(404, "no such account");
        return Reply(seat_ledger::SeatBalanceReply{true, {*balance}});
    }

    // Books one finished round for an account. The sender's figures must agree with each other
    // before the store sees them; the store then reports whether the round's key is new.
    HttpResponse TableRound(const HttpRequest& req) {
        if (!FromGameServer(req)) return NotGameServer();
        seat_ledger::TableRound r;
        if (auto err = ReadStrict(req.body, r, kTableRoundBounds)) return Error(400, *err);
        auto id = ServerId(r.server_id);
        if (!id) return Error(400, "server_id must be decimal digits");
        int64_t after = 0;
        // For example 1000 before, a stake of 200 and a credit of 500 must give 1300 after. The
        // stake is compared first so the subtraction cannot go below zero, and the addition is
        // checked because a huge credit could exceed int64_t, which is undefined behaviour in C++.
        if (r.stake > r.balance_before || __builtin_add_overflow(r.balance_before - r.stake, r.credit, &after) ||
            after != r.balance_after) {
            return Error(400, "balance_after must be balance_before - stake + credit");
        }
        store::RoundRecord record{*id, r.round, r.stake, r.credit, r.balance_before, r.balance_after, Now()};
        switch (store.RecordRound(record)) {
            case store::RecordOutcome::NoAccount: return Error(400, "no such account");
            // A repeated round is answered with 200 like a new one, so a sender that lost the
            // first answer can send it again and get a success.
            case store::RecordOutcome::AlreadyRecorded: return Done("round already recorded");
            case store::RecordOutcome::Recorded: break;
        }
        return Done("round recorded");
    }

    // The chip ledger of one account, a page at a time, with the part of each entry that could not
    // be explained.
    HttpResponse OperatorLedger(const HttpRequest& req, const std::string& idText) {
        if (options.operatorKey.empty())
            return Error(404, "the operator endpoint is turned off (server.api.operatorKey)");
        if (!SameSecret(BearerKey(req.Header("authorization")), options.operatorKey)) return Unauthorized();
        auto id = ServerId(idText);
        if (!id) return Error(400, "server id must be decimal digits");
        auto page = PageOf(req.target, options.ledgerPageSize);
        if (!page) return BadPage();
        LedgerReply out;
        out.success = true;
        for (const auto& e : store.LedgerOf(*id, *page)) {
            out.payload.push_back(
                LedgerRow{e.id, e.amount, e.balanceAfter, e.kind, e.reference, e.at, e.movesBalance, e.unexplained});
        }
        return Reply(out);
    }

    // The accounts whose uploads went over their gain limit, each with the ledger entry, the
    // unexplained amount and the limit that applied.
    HttpResponse OperatorFlags(const HttpRequest& req) {
        if (auto refused = OperatorRefused(req)) return *refused;
        auto page = PageOf(req.target, options.ledgerPageSize);
        if (!page) return BadPage();
        json::Json rows = json::Json::array();
        for (const auto& f : store.FlaggedAccounts(*page)) {
            rows.push_back({{"userid", std::to_string(f.accountId)},
                            {"entry", f.entryId},
                            {"unexplained", f.unexplained},
                            {"limit", f.gainLimit},
                            {"at", f.at}});
        }
        return HttpResponse{200, json::Json{{"success", true}, {"payload", std::move(rows)}}.dump()};
    }

    HttpResponse OperatorClearFlag(const HttpRequest& req, const std::string& idText) {
        if (auto refused = OperatorRefused(req)) return *refused;
        auto id = ServerId(idText);
        if (!id) return Error(400, "server id must be decimal digits");
        // The same lock as in PutSession for this account, so no upload on this server can come
        // between clearing the flag and the ranking update below.
        std::lock_guard lock(accountLocks[static_cast<size_t>(*id) % accountLocks.size()]);
        // False covers an unknown account as well as one without a flag; both get the same 404.
        if (!store.ClearFlag(*id)) return Error(404, "the account is not flagged");
        // Undoes LeaveBoards, which had set the chips to 0 and the time to the lowest value. The
        // stored updatedAt decides whether the account counts for the current week again.
        if (auto a = store.GetAccount(*id); a && !a->flagged)
            boards.Update(store::BoardEntry{a->id, a->balance, a->multibalance, a->updatedAt});
        return Done("flag cleared");
    }

    HttpResponse OperatorReply(const HttpRequest& req) {
        if (options.operatorKey.empty()) return Error(404, "operator answers are turned off (server.api.operatorKey)");
        if (!SameSecret(BearerKey(req.Header("authorization")), options.operatorKey)) return Unauthorized();
        OperatorAnswer a;
        if (auto err = ReadStrict(req.body, a, kAnswerBounds)) return Error(400, *err);
        auto id = ServerId(a.userid);
        if (!id) return Error(400, "userid must be a server id");
        if (!StoreOperatorAnswer(store, *id, a.message, Now())) return Error(404, "no such account");
        return Done("answer stored");
    }

    // ---- the operator's console (every answer needs the operator key) ----
    std::optional<HttpResponse> OperatorRefused(const HttpRequest& req) const {
        // Returns the refusal to send, or nullopt when the request may go on. The empty key is
        // tested first, so an unset operator key closes these endpoints instead of being compared
        // with what the caller sent.
        if (options.operatorKey.empty()) return Error(404, "operator answers are turned off (server.api.operatorKey)");
        if (!SameSecret(BearerKey(req.Header("authorization")), options.operatorKey)) return Unauthorized();
        return std::nullopt;
    }

    // What the console shows of an account: the public figures and the sessions.
    static json::Json OperatorAccount(const store::Account& a) {
        const auto s = Profile(a);
        json::Json row = json::Json::object();
        row["userid"] = std::to_string(a.id);
        row["name"] = a.username;
        row["balance"] = a.balance;
        row["tournament"] = a.multibalance;
        row["level"] = s.level.empty() ? "1" : s.level;
        row["last_login"] = LocalDateTimeText(a.updatedAt);
        row["sessions"] = s.login_count.empty() ? "0" : s.login_count;
        return row;
    }

    // One page of feedback threads with the latest state of each account. A full page costs up to
    // 1 + 2 * 50 = 101 store reads: the list, then an account and its messages for each thread.
    HttpResponse OperatorThreads(const HttpRequest& req) {
        if (auto refused = OperatorRefused(req)) return *refused;
        auto page = PageOf(req.target, kConsoleThreads);
        if (!page) return BadPage();
        json::Json threads = json::Json::array();
        for (int64_t id : store.FeedbackThreads(*page)) {
            auto account = store.GetAccount(id);
            // A thread can outlast its account; it is then listed with the userid alone, so the
            // console must not count on the other fields.
            json::Json thread = account ? OperatorAccount(*account) : json::Json{{"userid", std::to_string(id)}};
            json::Json messages = json::Json::array();
            for (const auto& f : store.FeedbackOf(id, store::Page{options.feedbackPageSize, 0}))
                messages.push_back(
                    {{"messagetype", f.messagetype}, {"message", f.message}, {"time", LocalDateTimeText(f.createdAt)}});
            thread["messages"] = std::move(messages);
            threads.push_back(std::move(thread));
        }
        return HttpResponse{200, json::Json{{"success", true}, {"payload", std::move(threads)}}.dump()};
    }

    // Searches by text, and text of digits is also tried as a server id, whose account is put
    // first.
    HttpResponse OperatorAccounts(const HttpRequest& req, const std::string& text) {
        if (auto refused = OperatorRefused(req)) return *refused;
        if (text.empty() || text.size() > kMaxSearchBytes) return Error(400, "search for 1 to 64 bytes");
        json::Json rows = json::Json::array();
        if (auto id = ServerId(text))
            if (auto a = store.GetAccount(*id)) rows.push_back(OperatorAccount(*a));
        // An account found by id may turn up in the search too. It can only be in row 0, so
        // comparing with that row is enough to avoid listing it twice.
        for (const auto& a : store.SearchAccounts(text, kConsoleThreads))
            if (rows.empty() || rows[0]["userid"] != std::to_string(a.id)) rows.push_back(OperatorAccount(a));
        return HttpResponse{200, json::Json{{"success", true}, {"payload", std::move(rows)}}.dump()};
    }

    // Sends the rows the public boards use, joined as text because they are JSON already; parsing
    // them again would only cost time.
    HttpResponse OperatorBoards(const HttpRequest& req) {
        if (auto refused = OperatorRefused(req)) return *refused;
        CatchUp();
        std::string body = "{\"success\":true,\"weekly\":" + Rows(Board::Weekly)->rows +
                           ",\"tournament\":" + Rows(Board::Tournament)->rows + "}";
        return HttpResponse{200, std::move(body)};
    }

    // Passes the game server's figures on as one JSON object. The answer comes from another
    // process, so it is limited to 64 figures with names of at most 64 bytes.
    HttpResponse OperatorRooms(const HttpRequest& req) {
        if (auto refused = OperatorRefused(req)) return *refused;
        if (!options.gameMetrics) return Error(404, "no game server is configured for the console");
        auto text = options.gameMetrics();
        if (!text) return Error(502, "the game server did not answer");
        // "name value" lines; anything else in the answer is dropped.
        json::Json figures = json::Json::object();
        size_t start = 0;
        while (start < text->size() && figures.size() < 64) {
            size_t end = text->find('\n', start);
            if (end == std::string::npos) end = text->size();
            const std::string line = text->substr(start, end - start);
            // Moves past the line before it is examined, so the "continue" below goes on with the
            // next line. After a last line without a newline this lies beyond the text and ends
            // the loop.
            start = end + 1;
            const auto space = line.find(' ');
            if (space == std::string::npos || space == 0 || space > 64) continue;
            // The line "rooms 12" becomes {"rooms":12}. A value that is not a whole number drops
            // the line, and a repeated name keeps its last value.
            if (auto v = webapi::ParseInt64(line.substr(space + 1))) figures[line.substr(0, space)] = *v;
        }
        return HttpResponse{200, json::Json{{"success", true}, {"payload", std::move(figures)}}.dump()};
    }

    // Open to callers without a key, so requests are limited by address before the ad is looked
    // up.
    HttpResponse ServeAd(const HttpRequest& req, const std::string& unit) {
        if (auto limited = OverLimit(adRequests, options.adRequests, req, "ad requests")) return *limited;
        return ads.Serve(unit, Now());
    }

    HttpResponse AdCounts(const HttpRequest& req) {
        if (auto refused = OperatorRefused(req)) return *refused;
        return ads.Counts();
    }

    // Builds the table for each request, with matches already worked out and the handlers waiting
    // as lambdas; only the chosen one runs. The lambdas refer to locals of this function and must
    // not be kept beyond it.
    HttpResponse Route(const HttpRequest& req) {
        auto path = SplitPath(req.target);
        if (!path.ok) return Error(400, "malformed percent-encoding in the path");
        const auto& s = path.segments;
        const std::string& m = req.method;
        auto is = [&](std::initializer_list<const char*> shape) {
            // Comparing the sizes first is also what allows the lambdas below to use s[1] and
            // s[2]: a route runs only if its shape, with that many segments, has matched.
            if (s.size() != shape.size()) return false;
            size_t i = 0;
            for (const char* part : shape) {
                // A null part stands for a parameter and matches any text, even an empty one; the
                // handler checks its form.
                if (part && s[i] != part) return false;
                ++i;
            }
            return true;
        };
        struct Route {
            const char* method;
            bool matches;
            std::function<HttpResponse()> run;
        };
        const Route routes[] = {
            {"GET", is({"health"}), [&] { return Done("ok"); }},
            {"POST", is({"usercreate"}), [&] { return Register(req); }},
            {"PATCH", is({"usersession", nullptr}), [&] { return PutSession(req, s[1]); }},
            {"GET", is({"userleaderboard", kAppId, nullptr}), [&] { return GlobalBoard(Board::Weekly, s[2]); }},
            {"GET", is({"tournleaderboard", kAppId, nullptr}), [&] { return GlobalBoard(Board::Tournament, s[2]); }},
            {"POST", is({"socialleaderboard"}), [&] { return SocialBoard(Board::Weekly, req); }},
            {"POST", is({"tsocialleaderboard"}), [&] { return SocialBoard(Board::Tournament, req); }},
            {"GET", is({"userfblogin", kAppId, nullptr}), [&] { return SignIn(store::Identity::Social, req, s[2]); }},
            {"GET", is({"useremaillogin", kAppId, nullptr}), [&] { return SignIn(store::Identity::Email, req, s[2]); }},
            {"POST", is({"creategift"}), [&] { return CreateGift(req); }},
            {"GET", is({"sendgift", kAppId, nullptr}), [&] { return OpenGifts(req, s[2]); }},
            {"PATCH", is({"giftpatch", nullptr}), [&] { return ConsumeGift(req, s[1]); }},
            {"POST", is({"feedback"}), [&] { return Feedback(req); }},
            {"GET", is({"feedbackhistory", kAppId, nullptr}), [&] { return FeedbackHistory(req, s[2]); }},
            {"GET", is({"otherplayer", kAppId, nullptr}), [&] { return OtherPlayer(s[2]); }},
            {"POST", is({"operator", "reply"}), [&] { return OperatorReply(req); }},
            {"GET", is({"console"}),
             [&] {
                 // The redirect adds the slash: "/console/" splits into "console" and an empty
                 // segment, which the next route hands to ConsoleFile.
                 return HttpResponse{301, "", "text/plain", {{"Location", "/console/"}}};
             }},
            {"GET", is({"console", nullptr}), [&] { return ConsoleFile(s[1]).value_or(Error(404, "no such path")); }},
            {"GET", is({"operator", "feedback"}), [&] { return OperatorThreads(req); }},
            {"GET", is({"operator", "accounts", nullptr}), [&] { return OperatorAccounts(req, s[2]); }},
            {"GET", is({"operator", "boards"}), [&] { return OperatorBoards(req); }},
            {"GET", is({"operator", "rooms"}), [&] { return OperatorRooms(req); }},
            {"GET", is({"gameticket", kAppId, nullptr}), [&] { return GameTicket(req, s[2]); }},
            {"GET", is({"ads", kAppId, nullptr}), [&] { return ServeAd(req, s[2]); }},
            {"GET", is({"adpicture", kAppId, nullptr}), [&] { return ads.Picture(s[2]); }},
            {"POST", is({"adevent"}), [&] { return ads.Report(req.body); }},
            {"GET", is({"operator", "adcounts"}), [&] { return AdCounts(req); }},
            {"GET", is({"seatbalance", kAppId, nullptr}), [&] { return SeatBalance(req, s[2]); }},
            {"POST", is({"tableround"}), [&] { return TableRound(req); }},
            {"GET", is({"operator", "ledger", nullptr}), [&] { return OperatorLedger(req, s[2]); }},
            {"GET", is({"operator", "flags"}), [&] { return OperatorFlags(req); }},
            {"POST", is({"operator", "flags", nullptr, "clear"}), [&] { return OperatorClearFlag(req, s[2]); }},
        };
        // Remembers that some route had this path, so a wrong method gets 405 and an unknown path
        // 404. The search goes on after a method mismatch because another entry may have the same
        // shape with the right method.
        bool pathKnown = false;
        for (const auto& r : routes) {
            if (!r.matches) continue;
            pathKnown = true;
            if (m == r.method) return r.run();
        }
        return pathKnown ? Error(405, "method not allowed here") : Error(404, "no such path");
    }
};

ApiService::ApiService(store::Store& store, SocialCheck& social, ApiOptions options)
    : impl_(std::make_unique<Impl>(store, social, std::move(options))) {
    // Fills the ranking before the first request can be handled; a StoreError thrown here leaves
    // the constructor.
    RefreshBoards();
}

ApiService::~ApiService() = default;

// Answers one request. "/metrics" is served ahead of the counting, so reading the figures does not
// change them; it must match exactly, without a query.
HttpResponse ApiService::Handle(const HttpRequest& request) {
    auto& metrics = impl_->metrics;
    // Open like the game server's: counts only, nothing of a player or a key.
    if (request.method == "GET" && request.target == "/metrics") {
        HttpResponse r;
        r.contentType = "text/plain; charset=utf-8";
        r.body = metrics.Text();
        return r;
    }
    ApiMetrics::InFlight inFlight(metrics);
    const auto start = std::chrono::steady_clock::now();
    HttpResponse response;
    try {
        response = impl_->Route(request);
    } catch (const store::StoreError& e) {
        // The target is cut to 80 characters, since a client chooses its length and could
        // otherwise fill the log. The error text goes to the log only; the client gets a general
        // message.
        std::cerr << "api: store failed on " << request.method << " " << request.target.substr(0, 80) << ": "
                  << e.what() << "\n";
        response = Error(503, "storage unavailable, try again");
    }
    metrics.Record(request.target, response.status,
                   std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
    return response;
}

// Loads the whole ranking anew from the store. It runs as a feed step, so no catch-up can apply
// changes halfway through the load.
void ApiService::RefreshBoards() {
    auto& impl = *impl_;
    auto load = [&impl] {
        // The feed starts before the load: what the load's read misses comes with the feed.
        if (impl.options.shared) impl.options.shared->RestartBoardFeed();
        auto week = impl.Week()->start;
        impl.boards.Load(impl.store.BoardEntries(), week);
    };
    // Never shared: a catch-up that ran meanwhile brings only changes and cannot stand in for a
    // full load.
    impl.FeedStep(load, false);
}

}  // namespace sicbo::server
