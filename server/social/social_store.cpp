/*
 * Keeps accounts, friendships, sign-in codes, tokens, pictures and shares in SQL, with the same
 * queries for SQLite and PostgreSQL; only the table definitions differ by dialect. Methods that
 * write borrow the pool's writer connection, and plain lookups go through its Read. Rows become
 * structs by column position, so the column order of a statement must match the code that unpacks
 * it. Expiry is judged against the time the caller passes in, as nothing here reads a clock.
 */
#include "server/social/social_store.h"

#include "common/crypto.h"
#include "server/store/sql_pool.h"
#include "webapi/text_forms.h"

namespace sicbo::server::social {
namespace {

constexpr int64_t kPublicIdBase = 100000000000000;  // public ids have 15 digits
constexpr int64_t kPublicIdEnd = 999999999999999;

// INTEGER is only 32 bits wide in PostgreSQL, so ids and times need BIGINT there, while SQLite
// accepts AUTOINCREMENT only on a column spelled INTEGER PRIMARY KEY. IF NOT EXISTS leaves an
// existing table as it is: a column added to this text does not reach a database that already has
// the table.
std::vector<std::string> Schema(const std::string& dialect) {
    const bool sqlite = dialect == "sqlite";
    const std::string serial = sqlite ? "INTEGER PRIMARY KEY AUTOINCREMENT" : "BIGSERIAL PRIMARY KEY";
    const std::string integer = sqlite ? "INTEGER" : "BIGINT";
    return {
        "CREATE TABLE IF NOT EXISTS social_users(id " + serial +
            ", name TEXT NOT NULL UNIQUE, password_hash TEXT NOT NULL, created_at " + integer + " NOT NULL)",
        "CREATE TABLE IF NOT EXISTS social_friends(a " + integer + " NOT NULL, b " + integer +
            " NOT NULL, PRIMARY KEY(a, b))",
        "CREATE TABLE IF NOT EXISTS social_codes(code_hash TEXT PRIMARY KEY, user_id " + integer +
            " NOT NULL, redirect_uri TEXT NOT NULL, challenge TEXT NOT NULL, expires_at " + integer + " NOT NULL)",
        "CREATE TABLE IF NOT EXISTS social_tokens(token_hash TEXT PRIMARY KEY, user_id " + integer +
            " NOT NULL, expires_at " + integer + " NOT NULL)",
        "CREATE TABLE IF NOT EXISTS social_pictures(user_id " + integer + " PRIMARY KEY, png_hex TEXT NOT NULL)",
        "CREATE TABLE IF NOT EXISTS social_shares(id " + serial + ", user_id " + integer +
            " NOT NULL, link TEXT NOT NULL, title TEXT NOT NULL, description TEXT NOT NULL,"
            " picture TEXT NOT NULL, created_at " +
            integer + " NOT NULL)",
    };
}

store::SqlBackend SocialBackend(const store::StoreConfig& config) {
    auto backend = store::BackendFor(config, "social.sqlite3");
    // Replaces the table list that came with the backend, so this store brings its own tables and
    // not the web API's.
    backend.dialect.schema = Schema(backend.dialect.name);
    return backend;
}

// Expects id, name and password hash in exactly this order.
User ToUser(const store::SqlRow& r) { return User{store::IntAt(r, 0), store::TextAt(r, 1), store::TextAt(r, 2)}; }

}  // namespace

std::string PublicId(int64_t rowId) { return std::to_string(kPublicIdBase + rowId); }

std::optional<int64_t> RowIdOf(std::string_view publicId) {
    if (publicId.size() != 15) return std::nullopt;
    // Signs and spaces are turned away here, whatever the parser would accept.
    for (char c : publicId)
        if (c < '0' || c > '9') return std::nullopt;
    auto n = webapi::ParseInt64(publicId);
    // Row ids start at 1, so the base itself names nobody: 100000000000007 gives row 7, while
    // 100000000000000 gives nullopt.
    if (!n || *n <= kPublicIdBase || *n > kPublicIdEnd) return std::nullopt;
    return *n - kPublicIdBase;
}

struct SocialStore::Impl {
    explicit Impl(const store::StoreConfig& config) : db(SocialBackend(config)) {}
    store::SqlConnections db;
};

SocialStore::SocialStore(const store::StoreConfig& config) : impl_(std::make_unique<Impl>(config)) {}
// Defaulted here, where Impl is complete; the unique_ptr could not delete it from the header.
SocialStore::~SocialStore() = default;
std::string SocialStore::Describe() const { return impl_->db.backend().description; }

std::optional<User> SocialStore::CreateUser(std::string_view name, std::string_view passwordHash, int64_t now) {
    auto c = impl_->db.Writer();
    // The UNIQUE name decides inside the one statement, so two sign-ups racing for a name cannot
    // both win. The loser's insert returns no row, which becomes nullopt.
    auto rows = c->Run(
        "INSERT INTO social_users(name, password_hash, created_at) VALUES(?, ?, ?) ON CONFLICT(name) DO NOTHING "
        "RETURNING id, name, password_hash",
        {std::string(name), std::string(passwordHash), now});
    if (rows.empty()) return std::nullopt;
    return ToUser(rows[0]);
}

std::optional<User> SocialStore::UserNamed(std::string_view name) {
    auto rows = impl_->db.Read("SELECT id, name, password_hash FROM social_users WHERE name = ?", {std::string(name)});
    if (rows.empty()) return std::nullopt;
    return ToUser(rows[0]);
}

std::optional<User> SocialStore::GetUser(int64_t id) {
    auto rows = impl_->db.Read("SELECT id, name, password_hash FROM social_users WHERE id = ?", {id});
    if (rows.empty()) return std::nullopt;
    return ToUser(rows[0]);
}

bool SocialStore::Befriend(int64_t a, int64_t b) {
    if (a == b) return false;
    auto c = impl_->db.Writer();
    // Declared after the connection, so it is destroyed first, while the connection is still held.
    store::Transaction tx(*c, impl_->db.backend().dialect.beginWrite);
    auto found = c->Run("SELECT COUNT(*) FROM social_users WHERE id = ? OR id = ?", {a, b});
    // The two ids differ by now, so a count of 2 means both users exist. Leaving here commits
    // nothing.
    if (found.empty() || store::IntAt(found[0], 0) != 2) return false;
    // Friendship is stored once per direction: 3 and 8 give the rows (3, 8) and (8, 3). Lookups
    // can then filter on column a alone, so both rows must be written, or removed, together.
    for (auto [x, y] : {std::pair{a, b}, std::pair{b, a}}) {
        c->Run("INSERT INTO social_friends(a, b) VALUES(?, ?) ON CONFLICT DO NOTHING", {x, y});
    }
    tx.Commit();
    return true;
}

std::vector<User> SocialStore::FriendsOf(int64_t id) {
    // The empty literal fills the place ToUser reads as the password hash, so friends are listed
    // without their hashes.
    auto rows = impl_->db.Read(
        "SELECT u.id, u.name, '' FROM social_friends f JOIN social_users u ON u.id = f.b WHERE f.a = ? ORDER BY u.id",
        {id});
    std::vector<User> out;
    for (const auto& r : rows) out.push_back(ToUser(r));
    return out;
}

std::optional<User> SocialStore::FriendOf(int64_t a, int64_t b) {
    auto rows = impl_->db.Read(
        "SELECT u.id, u.name, '' FROM social_friends f JOIN social_users u ON u.id = f.b WHERE f.a = ? AND f.b = ?",
        {a, b});
    if (rows.empty()) return std::nullopt;
    return ToUser(rows[0]);
}

void SocialStore::AddCode(std::string_view codeHash, const AuthorizationCode& code) {
    auto c = impl_->db.Writer();
    c->Run("INSERT INTO social_codes(code_hash, user_id, redirect_uri, challenge, expires_at) VALUES(?, ?, ?, ?, ?)",
           {std::string(codeHash), code.userId, code.redirectUri, code.challenge, code.expiresAt});
}

std::optional<AuthorizationCode> SocialStore::TakeCode(std::string_view codeHash) {
    auto c = impl_->db.Writer();
    // Reading and deleting are one statement, so of two exchanges racing with the same code only
    // one gets the row. The delete ignores the expiry and hands it back for the caller to check.
    auto rows =
        c->Run("DELETE FROM social_codes WHERE code_hash = ? RETURNING user_id, redirect_uri, challenge, expires_at",
               {std::string(codeHash)});
    if (rows.empty()) return std::nullopt;
    return AuthorizationCode{store::IntAt(rows[0], 0), store::TextAt(rows[0], 1), store::TextAt(rows[0], 2),
                             store::IntAt(rows[0], 3)};
}

void SocialStore::AddToken(std::string_view tokenHash, int64_t userId, int64_t expiresAt) {
    auto c = impl_->db.Writer();
    c->Run("INSERT INTO social_tokens(token_hash, user_id, expires_at) VALUES(?, ?, ?)",
           {std::string(tokenHash), userId, expiresAt});
}

std::optional<int64_t> SocialStore::UserOfToken(std::string_view tokenHash, int64_t now) {
    // The exact opposite of the test in Forget: a token expiring at 100 works at 99, and at 100 is
    // both refused and ready for deletion. Expired tokens are refused even if Forget has not run.
    auto rows = impl_->db.Read("SELECT user_id FROM social_tokens WHERE token_hash = ? AND expires_at > ?",
                               {std::string(tokenHash), now});
    if (rows.empty()) return std::nullopt;
    return store::IntAt(rows[0], 0);
}

void SocialStore::Forget(int64_t now) {
    auto c = impl_->db.Writer();
    c->Run("DELETE FROM social_codes WHERE expires_at <= ?", {now});
    c->Run("DELETE FROM social_tokens WHERE expires_at <= ?", {now});
}

void SocialStore::SetPicture(int64_t userId, const std::string& png) {
    auto c = impl_->db.Writer();
    c->Run(
        "INSERT INTO social_pictures(user_id, png_hex) VALUES(?, ?) ON CONFLICT(user_id) DO UPDATE SET png_hex = "
        "excluded.png_hex",
        {userId, crypto::ToHex(reinterpret_cast<const uint8_t*>(png.data()), png.size())});
}

std::optional<std::string> SocialStore::Picture(int64_t userId) {
    auto rows = impl_->db.Read("SELECT png_hex FROM social_pictures WHERE user_id = ?", {userId});
    if (rows.empty()) return std::nullopt;
    auto bytes = crypto::FromHex(store::TextAt(rows[0], 0));
    // Damaged data throws, so it is not mistaken for a user without a picture.
    if (!bytes) throw store::StoreError("social: a stored picture is not hex");
    return std::string(bytes->begin(), bytes->end());
}

int64_t SocialStore::AddShare(const Share& share) {
    auto c = impl_->db.Writer();
    auto rows = c->Run(
        "INSERT INTO social_shares(user_id, link, title, description, picture, created_at) VALUES(?, ?, ?, ?, ?, ?) "
        "RETURNING id",
        {share.userId, share.link, share.title, share.description, share.picture, share.at});
    // Generated ids start at 1, so 0 cannot be confused with a real share.
    return rows.empty() ? 0 : store::IntAt(rows[0], 0);
}

std::vector<Share> SocialStore::SharesOf(int64_t userId) {
    auto rows = impl_->db.Read(
        "SELECT user_id, link, title, description, picture, created_at FROM social_shares WHERE user_id = ? ORDER BY "
        "id",
        {userId});
    std::vector<Share> out;
    for (const auto& r : rows) {
        // Filled by position: the selected columns follow the field order of Share.
        out.push_back(Share{store::IntAt(r, 0), store::TextAt(r, 1), store::TextAt(r, 2), store::TextAt(r, 3),
                            store::TextAt(r, 4), store::IntAt(r, 5)});
    }
    return out;
}

}  // namespace sicbo::server::social
