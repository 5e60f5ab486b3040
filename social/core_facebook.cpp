/*
 * Signs the player in through the browser with an OAuth authorization code and PKCE, keeps the
 * access token in PlayerPrefs and uses it for Graph calls. LoginFacebook starts SignIn, which
 * waits for the redirect to a loopback listener, trades the code for a token and hands the user id
 * to OnLogin. CoreWebAPI holds a copy of the token, so it is updated when the token is stored,
 * restored or cleared. Awake also makes the picture cache here the source of profile pictures.
 * Logout wipes the preferences and puts selected LocalPlayer values back.
 */
#include "social/core_facebook.h"

#include <spawn.h>
#include <sys/wait.h>

#include <cctype>
#include <map>
#include <thread>
#include <vector>

#include "common/crypto.h"
#include "common/json_record.h"
#include "common/settings.h"
#include "engine/async_operation.h"
#include "engine/clock.h"
#include "engine/graphics.h"
#include "engine/http/loopback_listener.h"
#include "engine/http/web_request.h"
#include "engine/prefs.h"
#include "player/game_var.h"
#include "player/local_player.h"
#include "player/table_ledger.h"
#include "single/profile_picture.h"
#include "webapi/core_web_api.h"
#include "webapi/records.h"
#include "webapi/text_forms.h"

// posix_spawnp takes the child's environment as an argument; passing this one gives the browser
// the game's own variables.
extern char** environ;

namespace sicbo {
namespace {

using engine::WebRequest;
using webapi::PercentEncode;

constexpr const char* kNoInternet = "You're Not connected to Internet";
constexpr int64_t kShareReward = 2000;

std::string Setting(const char* key, const char* fallback) { return Settings::Global().GetString(key, fallback); }

void Call(const std::function<void()>& fn) {
    // Hooks are optional, and calling an empty std::function would throw.
    if (fn) fn();
}
void Toast(const std::string& text) {
    if (CoreFacebook::hooks.ShowHomeToast) CoreFacebook::hooks.ShowHomeToast(text, 2.0f);
}

// The browser program with the address as its one argument (no shell). It is not waited for
// on the main thread (xdg-open may run the browser in the foreground); a thread of its own
// reaps it.
bool LaunchBrowser(const std::string& url) {
    const std::string program = Setting("social.browser", "xdg-open");
    if (program.empty()) return false;
    // argv wants char pointers, hence the casts, and must end with a null pointer. Both strings
    // outlive the spawn call.
    std::vector<char*> argv{const_cast<char*>(program.c_str()), const_cast<char*>(url.c_str()), nullptr};
    pid_t pid = 0;
    if (posix_spawnp(&pid, program.c_str(), nullptr, nullptr, argv.data(), environ) != 0) return false;
    // Without waitpid the ended child would stay a zombie until the game exits. Only the pid is
    // captured, by value, since the locals may be gone by the time the thread runs.
    std::thread([pid] {
        int status = 0;
        waitpid(pid, &status, 0);
    }).detach();
    return true;
}

bool OpenInBrowser(const std::string& url) {
    return CoreFacebook::openBrowser ? CoreFacebook::openBrowser(url) : LaunchBrowser(url);
}

// The address of a Graph path, which comes with a leading '/' ("/me/friends") or without
// ("me?fields=id,name"), under social.graphUrl with or without its closing '/'.
std::string GraphUrl(const std::string& path) {
    std::string base = Setting("social.graphUrl", "http://127.0.0.1:8091/");
    if (!base.empty() && base.back() == '/') base.pop_back();
    // One slash joins the two parts: "me/feed" gets one in front, while "/me/friends" brings its
    // own.
    return base + (!path.empty() && path.front() == '/' ? "" : "/") + path;
}

std::string AccessToken() { return engine::PlayerPrefs::GetString(CoreFacebook::kAccessTokenPref, ""); }

// Returns an empty string when no random bytes are to be had; SignIn tests for that before it goes
// on.
std::string RandomUrlSafe(size_t bytes) {
    auto random = crypto::RandomBytes(bytes);
    return random ? crypto::Base64Url(*random) : std::string();
}

// The added space makes find succeed for each name: "Lucky Star" gives "Lucky" and "Lucky" gives
// "Lucky". A name that begins with a space gives an empty string.
std::string FirstWord(const std::string& name) {
    const std::string padded = name + " ";
    return padded.substr(0, padded.find(' '));
}

// Pictures of social users, downloaded once and kept (a small cache: seats, boards and gifts
// show a few dozen at most); requests for a picture on its way wait for the same download.
// Requests on their way are held here, not by their own completion handlers: a handler that
// held its request would keep both alive for good when no answer comes (the game ends first).
std::map<uint64_t, WebRequest>& Sent() {
    static std::map<uint64_t, WebRequest> sent;
    return sent;
}
// Keys count up from 1 and are not reused, so an old key cannot reach a later request.
uint64_t Keep(WebRequest request) {
    static uint64_t next = 0;
    Sent().emplace(++next, std::move(request));
    return next;
}
// Moves the request out to the caller, so it ends with the completion handler that took it. An
// unknown key gives a default WebRequest.
WebRequest Take(uint64_t key) {
    auto it = Sent().find(key);
    if (it == Sent().end()) return WebRequest();
    WebRequest request = std::move(it->second);
    Sent().erase(it);
    return request;
}

class PictureCache {
public:
    using Done = std::function<void(std::shared_ptr<engine::Sprite>)>;
    // Answers within the call for a kept picture or a refused id; otherwise done waits under its
    // id. Only the first waiter starts a download: three calls for one id while it runs make one
    // request and three callbacks. A failure is not kept, so a later call tries again.
    void Fetch(const std::string& id, Done done) {
        if (!SafeId(id)) return done(nullptr);
        if (auto it = kept_.find(id); it != kept_.end()) return done(it->second);
        auto& waiting = waiting_[id];
        waiting.push_back(std::move(done));
        if (waiting.size() > 1) return;
        const uint64_t key = Keep(WebRequest::GetPicture(GraphUrl(id + "/picture?type=large")));
        // The captured this stays valid between frames because Pictures() holds the cache as a
        // static.
        Sent()[key].SendWebRequest().OnCompleted([this, id, key] {
            // Taken out before the result is looked at, so a failed request leaves the map too.
            const WebRequest request = Take(key);
            std::shared_ptr<engine::Sprite> sprite;
            if (!request.isNetworkError() && !request.isHttpError()) {
                const auto& bytes = request.data();
                // Bytes that do not decode leave sprite null, and the waiters then get the same
                // nullptr as after a network error.
                if (auto texture = engine::DecodePicture(bytes.data(), bytes.size(), kMaxSide)) {
                    sprite = engine::Sprite::Create(std::move(texture), {}, {0.5f, 0.5f}, "picture " + id);
                }
            }
            if (sprite) {
                // With 128 pictures kept, the whole cache is emptied and the new one becomes its
                // only entry. Sprites still in use elsewhere live on through their shared_ptr.
                if (kept_.size() >= kKept) kept_.clear();
                kept_[id] = sprite;
            }
            // The list is moved out and its entry erased before a callback runs. A callback may
            // call Fetch for the same id; after a failure it would otherwise join a list whose
            // download is over, and change the vector being walked.
            auto callbacks = std::move(waiting_[id]);
            waiting_.erase(id);
            for (auto& cb : callbacks) cb(sprite);
        });
    }

private:
    static constexpr size_t kKept = 128;
    static constexpr int kMaxSide = 1024;
    // Ids go into the request path: [A-Za-z0-9._-]{1,64} only.
    static bool SafeId(const std::string& id) {
        // "." and ".." would pass the character test below but have a special meaning as path
        // segments.
        if (id.empty() || id.size() > 64 || id == "." || id == "..") return false;
        for (char c : id) {
            // The cast is needed because isalnum is undefined for negative values, which a plain
            // char above 127 can have.
            if (!std::isalnum(static_cast<unsigned char>(c)) && c != '.' && c != '_' && c != '-') return false;
        }
        return true;
    }
    std::map<std::string, std::shared_ptr<engine::Sprite>> kept_;
    std::map<std::string, std::vector<Done>> waiting_;
};

PictureCache& Pictures() {
    static PictureCache cache;
    return cache;
}

}  // namespace

CoreFacebook::CoreFacebook() = default;
CoreFacebook::~CoreFacebook() = default;
void CoreFacebook::Awake() {
    instance = this;
    // The fetcher captures nothing of this object, and the static cache keeps its pictures after
    // the object is gone.
    SetProfilePictureFetcher(
        [](const std::string& socialId, std::function<void(std::shared_ptr<engine::Sprite>)> done) {
            Pictures().Fetch(socialId, std::move(done));
        });
}
void CoreFacebook::OnDestroy() {
    // Later requests then get nullptr at once, while downloads already on their way still finish
    // through the static cache.
    SetProfilePictureFetcher(nullptr);
    listener_.reset();
    if (instance == this) instance = nullptr;
}

// Having a user means having a non-empty stored token; no server is asked.
bool CoreFacebook::HasUser() { return !AccessToken().empty(); }

CoreFacebook::Pkce CoreFacebook::NewPkce() {
    Pkce p;
    p.verifier = RandomUrlSafe(32);  // 43 characters
    // The hash covers the verifier's text, not the raw random bytes, as the S256 method requires.
    p.challenge = crypto::Base64Url(crypto::Sha256(p.verifier));
    return p;
}

// Restores the signed-in state from the stored token. It acts once; after LoginFacebook has set
// initialised_ it does nothing.
void CoreFacebook::InitFacebookSDK() {
    if (initialised_) return;
    initialised_ = true;
    LocalPlayer::isLoggedIn = HasUser();
    CoreWebAPI::SetSocialAccessToken(AccessToken());
}

void CoreFacebook::LoginFacebook() {
    if (!GameVar::isConneccted) {
        Toast(kNoInternet);
        return;
    }
    if (!initialised_) initialised_ = true;
    if (HasUser()) {
        // The token stays good for its whole life; there is nothing to refresh.
        CoreWebAPI::SetSocialAccessToken(AccessToken());
        LocalPlayer::isLoggedIn = true;
    } else {
        LocalPlayer::isLoggedIn = false;
        // The sign-in goes on while the browser is open, so the save and UI update below still see
        // isLoggedIn as false; OnLogin repeats both on success. The signingIn() test keeps a
        // second click from starting another.
        if (!signingIn()) StartCoroutine(SignIn());
    }
    LocalPlayer::SaveLocalPlayer();
    Call(hooks.UpdateSceneUI);
}

engine::Routine CoreFacebook::SignIn() {
    const Pkce pkce = NewPkce();
    // The same value goes to the listener and into the authorize address, which lets a redirect be
    // matched to this attempt.
    const std::string state = RandomUrlSafe(16);
    if (pkce.verifier.empty() || state.empty()) {
        GameVar::LogString("Error: no secure random bytes for the sign-in");
        co_return;
    }
    engine::AsyncOperation redirected;
    // Shared by the callback and this coroutine, so the redirect's fields are still there once the
    // wait ends.
    auto fields = std::make_shared<engine::LoopbackListener::Fields>();
    listener_ = std::make_unique<engine::LoopbackListener>(
        "/signed-in", state, Settings::Global().GetDouble("social.loginTimeoutSeconds", 300.0),
        [redirected, fields](const engine::LoopbackListener::Fields& f) {
            *fields = f;
            // Complete comes after the fields are filled, because it lets the coroutine go on to
            // read them.
            redirected.Complete();
        });
    if (!listener_->listening()) {
        listener_.reset();
        GameVar::LogString("Error: no loopback port for the sign-in");
        co_return;
    }
    // Used in the authorize address and again in the token request, where OAuth expects the same
    // text. It is copied because the listener is gone by the second use.
    const std::string redirect = listener_->redirectUri();
    const std::string url = Setting("social.authorizeUrl", "http://127.0.0.1:8091/oauth/authorize") +
                            "?response_type=code&client_id=" + PercentEncode(Setting("social.clientId", "sicbo")) +
                            "&redirect_uri=" + PercentEncode(redirect) + "&code_challenge=" + pkce.challenge +
                            "&code_challenge_method=S256&state=" + state + "&scope=public_profile%2Cuser_friends";
    if (!OpenInBrowser(url)) {
        listener_.reset();
        GameVar::LogString("Error: the browser could not be started (social.browser)");
        co_return;
    }
    co_await redirected;
    listener_.reset();
    if (fields->empty()) {
        GameVar::LogString("Cancelled.");
        co_return;
    }
    if (fields->count("error")) {
        GameVar::LogString("Error: " + (*fields)["error"]);
        co_return;
    }
    // The verifier is sent only now; the server can hash it and compare the result with the
    // challenge from the authorize step.
    auto exchange = WebRequest::Post(
        Setting("social.tokenUrl", "http://127.0.0.1:8091/oauth/access_token"),
        "grant_type=authorization_code&client_id=" + PercentEncode(Setting("social.clientId", "sicbo")) +
            "&code=" + PercentEncode((*fields)["code"]) + "&redirect_uri=" + PercentEncode(redirect) +
            "&code_verifier=" + pkce.verifier);
    exchange.SetRequestHeader("Content-Type", "application/x-www-form-urlencoded");
    co_await exchange.SendWebRequest();
    auto reply = json::Parse(exchange.text());
    // The order matters: reply must be present and an object before its fields are looked up, and
    // both fields must be strings before they are read as such below.
    if (exchange.isNetworkError() || exchange.isHttpError() || !reply || !reply->is_object() ||
        !(*reply)["access_token"].is_string() || !(*reply)["user_id"].is_string()) {
        GameVar::LogString("Error: the code exchange failed (" +
                           (exchange.isNetworkError() ? exchange.error() : std::to_string(exchange.responseCode())) +
                           ")");
        co_return;
    }
    const std::string raw = (*reply)["user_id"].get<std::string>();
    // An empty id stops here, before a token is stored, so HasUser stays false.
    if (raw.empty()) co_return;
    // Stored before OnLogin runs, because the name request it starts reads the token back through
    // AccessToken().
    engine::PlayerPrefs::SetString(kAccessTokenPref, (*reply)["access_token"].get<std::string>());
    CoreWebAPI::SetSocialAccessToken(AccessToken());
    OnLogin(raw);
}

// Works without a CoreWebAPI instance: the two server calls are skipped, while the id, flags, save
// and UI update still happen. The name comes later through AskName, which saves and updates the UI
// again.
void CoreFacebook::OnLogin(const std::string& userId) {
    LocalPlayer::facebookID = userId;
    StartCoroutine(AskName());
    auto* api = CoreWebAPI::instance;
    if (api) api->StartCoroutine(api->CheckServerHasFBID());
    LocalPlayer::isLoggedIn = true;
    LocalPlayer::fbIDonserve = true;
    // -1 becomes -2 here, and Logout turns -2 back into -1; other indexes are kept.
    if (LocalPlayer::avatarindex == -1) LocalPlayer::avatarindex = -2;
    LocalPlayer::SaveLocalPlayer();
    if (api) api->StartCoroutine(api->UpdateUserSession());
    Call(hooks.UpdateSceneUI);
}

// Both parameters are taken by value because the coroutine goes on after the caller's own
// arguments are gone. onReply runs only for a successful, non-empty reply; a failed request leaves
// just a log line.
engine::Routine CoreFacebook::Graph(std::string path, std::function<void(const std::string&)> onReply) {
    auto request = WebRequest::Get(GraphUrl(path));
    request.SetRequestHeader("Authorization", "Bearer " + AccessToken());
    co_await request.SendWebRequest();
    if (request.isNetworkError() || request.isHttpError()) {
        GameVar::LogString("Error: " + path + " " +
                           (request.isNetworkError() ? request.error() : std::to_string(request.responseCode())));
        co_return;
    }
    if (request.text().empty()) co_return;
    onReply(request.text());
}

engine::Routine CoreFacebook::AskName() {
    // Named, not made inside the co_await: GCC 12 destroys such a temporary std::function twice.
    std::function<void(const std::string&)> onName = [](const std::string& text) {
        auto reply = json::Parse(text);
        // A reply without a text name leaves the current name and flags untouched.
        if (!reply || !reply->is_object() || !(*reply)["name"].is_string()) return;
        LocalPlayer::name = FirstWord((*reply)["name"].get<std::string>());
        LocalPlayer::isLoggedIn = true;
        LocalPlayer::SaveLocalPlayer();
        Call(hooks.UpdateSceneUI);
    };
    co_await Graph("me?fields=id,name", onName);
}

void CoreFacebook::GetPlayerFriendsData(std::function<void(const std::string& reply)> callBack) {
    // Without a token callBack is not run at all, so a caller cannot count on hearing back.
    if (!HasUser()) return;
    StartCoroutine(Graph("/me/friends", std::move(callBack)));
}

void CoreFacebook::GetPrivateFriendData(std::function<void()> loaded) {
    GetPlayerFriendsData([loaded = std::move(loaded)](const std::string& text) {
        // Cleared before parsing, so an unreadable reply leaves the list empty and loaded
        // uncalled. A failed request does not get here and keeps the old list.
        LocalPlayer::friends.clear();
        auto header = json::FromJson<webapi::Facebookheader>(text);
        if (!header) return;
        for (const auto& f : header->data) LocalPlayer::friends.push_back(PlayerFriend{f.name, f.id});
        if (loaded) loaded();
    });
}

void CoreFacebook::FacebookPostShare() {
    if (!HasUser()) return;
    auto request =
        WebRequest::Post(GraphUrl("me/feed"), "link=" + PercentEncode(Setting("links.storePage", "")) +
                                                  "&name=" + PercentEncode("Check it out!") +
                                                  "&description=" + PercentEncode("Good game!") +
                                                  "&picture=" + PercentEncode(Setting("links.sharePicture", "")));
    request.SetRequestHeader("Authorization", "Bearer " + AccessToken());
    request.SetRequestHeader("Content-Type", "application/x-www-form-urlencoded");
    const uint64_t key = Keep(std::move(request));
    Sent()[key].SendWebRequest().OnCompleted([key] {
        const WebRequest request = Take(key);
        if (request.isNetworkError() || request.isHttpError()) {
            GameVar::LogString("Error: " + (request.isNetworkError() ? request.error() : request.text()));
            return;
        }
        if (request.text().empty()) return;
        // Paid only after a successful, non-empty reply; the failure paths return above.
        TableLedger::PayBonus(kShareReward);
        LocalPlayer::SaveLocalPlayer();
        Call(hooks.UpdateSceneUI);
    });
}

void CoreFacebook::LogoutFacebook() {
    if (!GameVar::isConneccted) {
        Toast(kNoInternet);
        Call(hooks.UpdateSceneUI);
        Call(hooks.UpdateSettingsUI);
        return;
    }
    // Stays set until the last line of Logout, so another click during its server calls does not
    // start a second wipe.
    if (signingOut_) return;
    signingOut_ = true;
    StartCoroutine(Logout());
}

engine::Routine CoreFacebook::Logout() {
    auto* api = CoreWebAPI::instance;
    // Goes first, while LocalPlayer and the token still belong to the signed-in player.
    if (api) co_await api->UpdateUserSession();
    // Held in locals because the wipe and reload below would lose them. A time that does not parse
    // is not written back.
    const auto mystery = engine::ParseDateTime(LocalPlayer::mystrytime);
    const auto bonus = engine::ParseDateTime(LocalPlayer::lastBouns);
    const auto spin = engine::ParseDateTime(LocalPlayer::spinwheeltime);
    const bool firstTime = LocalPlayer::firstTime, namePop = LocalPlayer::haddisplayednamePop;
    const int64_t logins = LocalPlayer::logincount;
    const int32_t offline = LocalPlayer::gameplayedoffline, online = LocalPlayer::gameplayedonline;

    listener_.reset();
    // Clears the web API's copy; DeleteAll then removes the stored token, after which HasUser is
    // false.
    CoreWebAPI::SetSocialAccessToken("");
    engine::PlayerPrefs::DeleteAll();
    // Must follow the wipe, or it could read the old player's stored values, and must precede the
    // lines below, which overwrite part of what it loads.
    LocalPlayer::LoadLocalPlayer();

    if (LocalPlayer::avatarindex == -2) LocalPlayer::avatarindex = -1;
    LocalPlayer::logincount = logins;
    LocalPlayer::haddisplayednamePop = namePop;
    LocalPlayer::firstTime = firstTime;
    LocalPlayer::gameplayedonline = online;
    LocalPlayer::gameplayedoffline = offline;
    if (mystery) LocalPlayer::mystrytime = engine::FormatDateTime(*mystery);
    if (bonus) LocalPlayer::lastBouns = engine::FormatDateTime(*bonus);
    if (spin) LocalPlayer::spinwheeltime = engine::FormatDateTime(*spin);
    LocalPlayer::fbIDonserve = true;
    LocalPlayer::mystrygiftcreted = false;
    // DeleteAll emptied the store, so without this save the values put back above would exist only
    // in memory.
    LocalPlayer::SaveLocalPlayer();

    // Awaited, so the session upload further down does not start until the registration call has
    // ended.
    if (api) co_await api->RigsterUser();
    Call(hooks.UpdateSettingsUI);
    Call(hooks.UpdateSceneUI);
    if (api) co_await api->UpdateUserSession();
    Call(hooks.CloseGameConnection);
    signingOut_ = false;
}

}  // namespace sicbo
