#pragma once
// Storage of the web API: accounts with their last uploaded profile, account keys (hashes
// only), the chip ledger, gifts, feedback and the views of the house ads. One small interface; SQLite in the data
// folder is the embedded default and PostgreSQL the store of an operator who runs several servers.
//
// Every method is safe to call from several threads at once. Database failures throw
// StoreError; nothing is half-written (multi-statement changes run in one transaction).
#include <climits>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace sicbo::store {

struct StoreError : std::runtime_error {
    using std::runtime_error::runtime_error;
};

struct Account {
    int64_t id = 0;
    std::string username;
    std::string socialId;   // verified social account linked to it, "" when none
    std::string email;      // verified e-mail linked to it, "" when none
    int64_t createdAt = 0;  // Unix seconds
    int64_t updatedAt = 0;  // last session upload (or creation)
    int64_t balance = 0;
    int64_t multibalance = 0;  // tournament winnings
    std::string profile;       // JSON text of the last session upload, "" before the first
    bool flagged = false;      // an upload gained more than play explains; off the boards until cleared
};

struct SessionWrite {
    std::string username;
    int64_t balance = 0;
    int64_t multibalance = 0;
    std::string profile;
    int64_t at = 0;
    // An upload whose unexplained gain is above this flags the account.
    int64_t gainLimit = INT64_MAX;
};

// An account brought in whole (imports, seeding a benchmark).
struct NewAccount {
    std::string keyHash;
    SessionWrite session;
};

// What the ranking needs of every account.
struct BoardEntry {
    int64_t id = 0;
    int64_t balance = 0;
    int64_t multibalance = 0;
    int64_t updatedAt = 0;
};

struct GiftRecord {
    int64_t id = 0;
    std::string appid, fromUsername, giftfrom, giftto, giftname;
    int32_t gifttype = 0;
    int64_t senderId = 0;
    bool consumed = false;
    int64_t createdAt = 0;
};

struct FeedbackRecord {
    int64_t id = 0;
    int64_t accountId = 0;
    std::string appid, userid, name, message, location, language, messagetype;
    int64_t createdAt = 0;
};

// One showing of an ad as the server handed it out: served, then shown (an impression), then
// watched to its end (a completion), then, for a rewarded unit, rewarded. A view only moves
// forward, one stage at a time.
enum class AdStage : int64_t { Served = 0, Shown = 1, Completed = 2, Rewarded = 3 };

struct AdView {
    std::string view;  // the random token the client reports with
    std::string unit;
    AdStage stage = AdStage::Served;
    int64_t servedAt = 0;
};

// Per ad unit: views served and how many reached each stage.
struct AdCounts {
    std::string unit;
    int64_t served = 0, impressions = 0, completions = 0, rewards = 0;
};

enum class Identity { Social, Email };

// One line of an account's chip ledger. Entries are only ever added, never changed. Those
// that move the stored balance (registration, a session upload, an import, an older store's
// opening figure) add up to it; the others explain a move the client's next upload makes
// (a round at a shared table settled by the game server, a gift sent or received).
struct LedgerEntry {
    int64_t id = 0;
    int64_t accountId = 0;
    int64_t amount = 0;        // chips gained (negative: lost)
    int64_t balanceAfter = 0;  // moving entries: the stored balance after; else the figure reported
    std::string kind;          // see ledger_kind
    std::string reference;     // a round's key, a gift's id, "" when none
    int64_t at = 0;            // Unix seconds
    bool movesBalance = false;
    // Uploads only: the part of the amount that the explaining entries since the previous
    // upload do not explain.
    int64_t unexplained = 0;
};

namespace ledger_kind {
inline constexpr const char* kRegistration = "registration";
inline constexpr const char* kImport = "import";
inline constexpr const char* kOpening = "opening";  // the balance an account held before the ledger began
inline constexpr const char* kUpload = "upload";
inline constexpr const char* kSocialWelcome = "social_welcome";  // the chips of a newly linked social account
inline constexpr const char* kTableRound = "table_round";
inline constexpr const char* kGiftSent = "gift_sent";
inline constexpr const char* kGiftReceived = "gift_received";
}  // namespace ledger_kind

// A round at a shared table as the game server settled it for one seat.
struct RoundRecord {
    int64_t accountId = 0;
    std::string reference;  // unique per round and seat's account, see the game server's round key
    int64_t stake = 0;
    int64_t credit = 0;
    int64_t balanceBefore = 0;  // the seat's balance before its stakes went down
    int64_t balanceAfter = 0;   // balanceBefore - stake + credit
    int64_t at = 0;
};

enum class RecordOutcome { Recorded, AlreadyRecorded, NoAccount };

enum class GiftOutcome { Added, OverLimit, NoSender };
struct GiftAdded {
    GiftOutcome outcome = GiftOutcome::Added;
    int64_t id = 0;  // the new gift's, when added
};

// An account flagged by one of its uploads (the first since the flag was last cleared).
struct AccountFlag {
    int64_t accountId = 0;
    int64_t entryId = 0;  // the upload's ledger entry
    int64_t unexplained = 0;
    int64_t gainLimit = 0;
    int64_t at = 0;
};

// One window of a list answer: at most `limit` entries after the first `offset`.
struct Page {
    size_t limit = 100;
    size_t offset = 0;
};

class Store {
public:
    virtual ~Store() = default;
    // For logs: the backend and where it stores (never a password).
    virtual std::string Describe() const = 0;

    // A new account holding one key; returns its id.
    virtual int64_t CreateAccount(std::string_view username, std::string_view keyHash, int64_t now) = 0;
    // Many accounts with their keys and profiles in one transaction; returns their ids in order.
    virtual std::vector<int64_t> CreateAccounts(const std::vector<NewAccount>& accounts) = 0;
    // Another key for an existing account (a second device signing in); false if no account.
    virtual bool AddKey(int64_t accountId, std::string_view keyHash) = 0;
    virtual bool KeyMatches(int64_t accountId, std::string_view keyHash) = 0;
    // The account a key belongs to.
    virtual std::optional<int64_t> AccountOfKey(std::string_view keyHash) = 0;

    virtual std::optional<Account> GetAccount(int64_t id) = 0;
    virtual std::vector<Account> GetAccounts(const std::vector<int64_t>& ids) = 0;
    virtual std::optional<Account> FindByIdentity(Identity kind, std::string_view value) = 0;
    virtual std::vector<Account> FindBySocialIds(const std::vector<std::string>& socialIds) = 0;
    // Links a verified identity to the account. False when there is no such account or the
    // identity already belongs to another account.
    virtual bool LinkIdentity(int64_t accountId, Identity kind, std::string_view value) = 0;
    // LinkIdentity, and the welcome chips onto the stored balance with their balance-moving
    // ledger entry, in one transaction.
    virtual bool LinkIdentityWithWelcome(int64_t accountId, Identity kind, std::string_view value, int64_t chips,
                                         int64_t now) = 0;

    // Stores the whole profile; false when there is no such account. An upload whose
    // unexplained gain passes session.gainLimit flags the account.
    virtual bool PutSession(int64_t accountId, const SessionWrite& session) = 0;
    // Every account that is not flagged.
    virtual std::vector<BoardEntry> BoardEntries() = 0;

    // Writes a shared-table round's entry once: a second record with the same account and
    // reference changes nothing.
    virtual RecordOutcome RecordRound(const RoundRecord& round) = 0;
    // What a seat at a shared table starts from: the stored balance plus the rounds the game
    // server recorded after the upload that stored it. nullopt when there is no such account.
    virtual std::optional<int64_t> SeatBalance(int64_t accountId) = 0;
    // The account's entries, oldest first; the page counts from the oldest.
    virtual std::vector<LedgerEntry> LedgerOf(int64_t accountId, Page page) = 0;
    // Flagged accounts, by account id.
    virtual std::vector<AccountFlag> FlaggedAccounts(Page page) = 0;
    // An operator's verdict: the account is back on the boards. Its ledger stays as it is.
    // False when it was not flagged.
    virtual bool ClearFlag(int64_t accountId) = 0;

    virtual int64_t AddGift(const GiftRecord& gift) = 0;
    // Adds the gift unless its sender has sent `limit` gifts (chips or requests) after `since`
    // already: counted and written in one transaction under the sender's account lock, so
    // requests at once, or servers sharing the store, cannot pass the limit together.
    virtual GiftAdded AddGiftWithin(const GiftRecord& gift, int64_t since, int64_t limit) = 0;
    // Gifts addressed to a social id and not yet consumed, oldest first; the page counts from
    // the oldest.
    virtual std::vector<GiftRecord> OpenGiftsTo(std::string_view socialId, Page page) = 0;
    std::vector<GiftRecord> OpenGiftsTo(std::string_view socialId) { return OpenGiftsTo(socialId, Page{}); }
    virtual std::optional<GiftRecord> GetGift(int64_t id) = 0;
    // True only for the call that consumed it; a gift of chips writes the receiving account's
    // explaining entry in the same transaction (AddGift writes the sender's).
    virtual bool ConsumeGift(int64_t id, int64_t now) = 0;

    virtual int64_t AddFeedback(const FeedbackRecord& feedback) = 0;
    // The account's messages and the operator's answers, oldest first; the page counts from
    // the newest (offset 0: the latest `limit` of them).
    virtual std::vector<FeedbackRecord> FeedbackOf(int64_t accountId, Page page) = 0;
    std::vector<FeedbackRecord> FeedbackOf(int64_t accountId) { return FeedbackOf(accountId, Page{}); }

    virtual void AddAdView(const AdView& view) = 0;
    virtual std::optional<AdView> GetAdView(std::string_view view) = 0;
    // Moves the view from `from` to `to`; true only for the call that moved it.
    virtual bool AdvanceAdView(std::string_view view, AdStage from, AdStage to) = 0;
    // Every unit that served a view, by unit id.
    virtual std::vector<AdCounts> AdCountsByUnit() = 0;
    // The accounts that wrote feedback, the latest message first (the operator's console).
    virtual std::vector<int64_t> FeedbackThreads(Page page) = 0;
    // Accounts whose name holds the text (any case; % and _ are plain characters), by id.
    virtual std::vector<Account> SearchAccounts(std::string_view nameFragment, size_t limit) = 0;
};

struct StoreConfig {
    // "" or "sqlite:" (the file api.sqlite3 in dataDir), "sqlite:/path/file.sqlite3", or
    // "postgresql://user@host:port/db" (libpq URL).
    std::string url;
    std::string dataDir;
    int busyTimeoutMs = 5000;  // SQLite: how long a writer waits for the file lock
    int poolSize = 8;          // connections kept open
    std::string schema;        // PostgreSQL: schema to use (created when missing); "" = default
    // SQLite: registrations and session uploads that wait for the one writer commit in one
    // transaction (one sync to disk for all of them); false commits each on its own.
    bool groupCommit = true;
};

// Opens (and creates or upgrades) the store named by the configuration; throws StoreError.
std::unique_ptr<Store> OpenStore(const StoreConfig& config);

// The data folder when none is configured: $XDG_DATA_HOME/sicbo-server or ~/.local/share/sicbo-server.
std::string DefaultDataDir();

}  // namespace sicbo::store
