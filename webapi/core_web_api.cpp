#include "webapi/core_web_api.h"

#include <algorithm>

#include "common/settings.h"
#include "engine/http/web_request.h"
#include "engine/prefs.h"
#include "player/game_var.h"
#include "player/local_player.h"
#include "player/table_ledger.h"
#include "webapi/session_form.h"
#include "webapi/text_forms.h"
#include "webapi/web_urls.h"

namespace sicbo {
namespace {

using engine::WebRequest;
using webapi::PercentEncode;

std::string& SocialToken() {
    static std::string token;
    return token;
}

void JsonHeader(WebRequest& r) { r.SetRequestHeader("Content-Type", "application/json"); }

template <class F>
void Call(const F& hook) {
    if (hook) hook();
}

// Why a request gave nothing usable, for the log (never its headers: they hold the key).
std::string Failure(const WebRequest& r) {
    return r.method() + " " + r.url() + ": " +
           (r.isNetworkError() ? r.error() : "HTTP " + std::to_string(r.responseCode()));
}

// Counts a routine in a counter for as long as it runs, however it ends (an awaiting owner
// may be destroyed).
struct InFlight {
    int& n;
    explicit InFlight(int& count) : n(count) { ++n; }
    ~InFlight() { --n; }
    InFlight(const InFlight&) = delete;
    InFlight& operator=(const InFlight&) = delete;
};

}  // namespace

void CoreWebAPI::SetSocialAccessToken(std::string token) { SocialToken() = std::move(token); }

std::string CoreWebAPI::AccountKey() { return engine::PlayerPrefs::GetString(kAccountKeyPref, ""); }

void CoreWebAPI::WithAccountKey(WebRequest& request) const {
    auto key = AccountKey();
    if (!key.empty()) request.SetRequestHeader("Authorization", "Bearer " + key);
}

CoreWebAPI::CoreWebAPI() : isStaging(Settings::Global().GetBool("webapi.useStaging", false)) {}

void CoreWebAPI::Awake() {
    instance = this;
    WebUrls::LoadSettings();
    WebUrls::GetUrl(isStaging);
    usercreate = WebUrls::usercreate;
    urlUpdateSession = WebUrls::urlUpdateSession;
    urlDashboard = WebUrls::urlDashboard;
    urlGetServerID = WebUrls::urlGetServerID;
    urlCheckAppleId = WebUrls::urlCheckAppleId;
    urlSendGift = WebUrls::urlSendGift;
    urlReceivedGifts = WebUrls::urlReceivedGifts;
    urlConsumeGift = WebUrls::urlConsumeGift;
    urlFeedback = WebUrls::urlFeedback;
    urlFeedbackChat = WebUrls::urlFeedbackChat;
    urlSocialLeaderboard = WebUrls::urlSocialLeaderboard;
    urlGetTournmentLeaderboard = WebUrls::urlGetTournmentLeaderboard;
    urlGetTournmentSocialboard = WebUrls::urlGetTournmentSocialboard;
    urlGEtOtherplayerData = WebUrls::urlGEtOtherplayerData;
    urlForPRofile = WebUrls::urlForPRofile;
    urlForPing = WebUrls::urlForPing;
    urlGameTicket = WebUrls::urlGameTicket;
    StartCoroutine(ProbeLoop());
}

void CoreWebAPI::OnDestroy() {
    if (instance == this) instance = nullptr;
}

// The internet check: 2 s after creation, then every 3 s. A check still waiting for its
// answer is not doubled; the next one starts once it has finished.
engine::Routine CoreWebAPI::ProbeLoop() {
    co_await engine::WaitForSecondsRealtime{2};
    for (;;) {
        if (!probing_) StartCoroutine(CheckInternetConnectivity());
        co_await engine::WaitForSecondsRealtime{3};
    }
}

engine::Routine CoreWebAPI::CheckInternetConnectivity() { co_await CheckNetwork(); }

engine::Routine CoreWebAPI::CheckNetwork() {
    probing_ = true;
    auto request = WebRequest::Get(urlForPing);
    // An answer slower than the check's own period counts as offline.
    request.SetTimeout(Settings::Global().GetDouble("webapi.probeTimeoutSeconds", 3.0));
    co_await request.SendWebRequest();
    probing_ = false;
    // Any answer, an HTTP error included, means the device is online.
    GameVar::isConneccted = !request.isNetworkError();
}

engine::Routine CoreWebAPI::RigsterUser() {
    // One registration at a time: a second call waits for the first instead of making a
    // second account.
    if (registering_) {
        co_await engine::WaitWhile{[this] { return registering_; }};
        co_return;
    }
    registering_ = true;
    auto request = WebRequest::Post(usercreate, R"({"username":"Guest","appid":"7"})");
    JsonHeader(request);
    co_await request.SendWebRequest();
    registering_ = false;
    if (request.isNetworkError()) {
        GameVar::LogString("registration failed: " + Failure(request));
        co_return;
    }
    auto reply = json::FromJson<webapi::UserRegistrationHeader>(request.text());
    if (!reply || !reply->success) {
        GameVar::LogString("registration refused: " + (reply ? reply->message : std::string("unreadable reply")));
        co_return;
    }
    if (reply->payload.id <= 0 || reply->payload.apikey.empty()) {
        GameVar::LogString("registration reply without an account id or key");
        co_return;
    }
    LocalPlayer::serverID = std::to_string(reply->payload.id);
    LocalPlayer::name = reply->payload.username + LocalPlayer::serverID;
    engine::PlayerPrefs::SetString(kAccountKeyPref, reply->payload.apikey);
    // The id and its key are stored together at once, so a crash cannot orphan the account.
    LocalPlayer::SaveLocalPlayer();
    engine::PlayerPrefs::Save();
    // The new account's ticket, so the game server hears of the player at once; and the
    // player's chips, so a shared table's seat (funded from the account) starts from them
    // instead of the empty account the registration made.
    StartCoroutine(FetchGameTicket());
    StartCoroutine(UpdateUserSession());
}

engine::Routine CoreWebAPI::UpdateUserSession() {
    if (LocalPlayer::serverID.empty()) co_return;
    // Uploads go one at a time, in the order asked, each with the profile as it is when it
    // leaves: two at once could arrive the other way round and leave the older figures stored.
    // The marks come off however the routine ends (an awaiting owner may be destroyed).
    const InFlight counted{uploadsInFlight_};
    // An account check on its way may book the welcome chips of a new social account: an
    // upload waits for it, so it leaves with them (one sent before would store the balance
    // without them over the booked one).
    if (uploadSending_ || accountChecking_)
        co_await engine::WaitWhile{[this] { return uploadSending_ || accountChecking_; }};
    struct Sending {
        bool& on;
        explicit Sending(bool& flag) : on(flag) { on = true; }
        ~Sending() { on = false; }
    } sending{uploadSending_};
    Call(hooks.SaveRewardData);
    auto request = WebRequest::Patch(urlUpdateSession + PercentEncode(LocalPlayer::serverID),
                                     json::ToJson(webapi::SessionFromProfile()));
    JsonHeader(request);
    WithAccountKey(request);
    co_await request.SendWebRequest();
    if (request.isNetworkError() || request.isHttpError())
        GameVar::LogString("session upload failed: " + Failure(request));
}

engine::Routine CoreWebAPI::Update_Player_Info() { co_await UpdateUserSession(); }

engine::Routine CoreWebAPI::CheckServerHasFBID() {
    co_await CheckServerAccount(urlGetServerID + PercentEncode(LocalPlayer::facebookID),
                                "You have logged in with FaceBook");
}

engine::Routine CoreWebAPI::CheckServerHasAppleId() {
    co_await CheckServerAccount(urlCheckAppleId + PercentEncode(LocalPlayer::emailid), "You have logged in with Apple");
}

engine::Routine CoreWebAPI::CheckServerAccount(std::string url, std::string dialogText) {
    const InFlight checking{accountChecking_};
    auto request = WebRequest::Get(std::move(url));
    WithAccountKey(request);  // lets the server link a new social account to this one
    if (!SocialToken().empty()) request.SetRequestHeader("X-Social-Token", SocialToken());
    co_await request.SendWebRequest();
    // A refused check (401) or a failing server is no verdict on the account: reading its
    // "success": false as "new account" would hand out the welcome chips again and again.
    if (request.isNetworkError() || request.isHttpError()) {
        GameVar::LogString("account check failed: " + Failure(request));
        co_return;
    }
    auto reply = json::FromJson<webapi::UserRegistrationHeader>(request.text());
    if (!reply) {
        GameVar::LogString("account check: unreadable reply");
        co_return;
    }
    if (reply->success) {
        if (reply->payload.apikey.empty()) {
            GameVar::LogString("account check: the server sent no key for the account");
            co_return;
        }
        if (auto why = webapi::ApplyServerProfile(reply->payload)) {
            GameVar::LogString("account check: " + *why + "; the profile stays as it was");
            co_return;
        }
        engine::PlayerPrefs::SetString(kAccountKeyPref, reply->payload.apikey);
        Call(hooks.ReloadRewardData);
        Call(hooks.UpdateSceneUI);
        LocalPlayer::SaveLocalPlayer();
        if (hooks.ShowDialog) hooks.ShowDialog(dialogText);
        Call(hooks.CloseGameConnection);
    } else {
        TableLedger::PayBonus(chips::kNewSocialAccountGift);
        StartCoroutine(UpdateUserSession());
        if (hooks.ShowHomeToast) hooks.ShowHomeToast("Congratulation you have recieved 100K Chips", 2.0f);
        Call(hooks.UpdateSceneUI);
        Call(hooks.CloseGameConnection);
    }
    Call(hooks.SendPlayerInfo);
}

engine::Routine CoreWebAPI::UpdateDashboard(std::function<void(const webapi::DashboardHeader&)> callBackSuccess) {
    co_await GlobalBoard(urlDashboard + PercentEncode(LocalPlayer::serverID), std::move(callBackSuccess));
}

engine::Routine CoreWebAPI::TournmentLeaderboard(std::function<void(const webapi::DashboardHeader&)> callBackSuccess) {
    co_await GlobalBoard(urlGetTournmentLeaderboard + PercentEncode(LocalPlayer::serverID), std::move(callBackSuccess));
}

engine::Routine CoreWebAPI::GlobalBoard(std::string url, std::function<void(const webapi::DashboardHeader&)> callBack) {
    auto request = WebRequest::Get(std::move(url));
    co_await request.SendWebRequest();
    if (request.isNetworkError()) {
        GameVar::LogString("leaderboard failed: " + Failure(request));
        co_return;
    }
    if (request.text().size() > kMaxBoardReplyBytes) {
        GameVar::LogString("leaderboard: the reply is larger than a board");
        co_return;
    }
    auto header = json::FromJson<webapi::DashboardHeader>(request.text());
    if (!header) {
        GameVar::LogString("leaderboard: unreadable reply");
        co_return;
    }
    // Handed over whatever its success: the screen decides.
    if (callBack) callBack(*header);
}

engine::Routine CoreWebAPI::GetFaceBookLeaderboard(std::string FbList) {
    co_await SocialBoard(urlSocialLeaderboard, std::move(FbList), false);
}

engine::Routine CoreWebAPI::GetTournmentSocialLeaderboard(std::string FbList) {
    co_await SocialBoard(urlGetTournmentSocialboard, std::move(FbList), true);
}

engine::Routine CoreWebAPI::SocialBoard(std::string url, std::string FbList, bool tournament) {
    // The list comes from the social network's friend list: it is read as a list of texts
    // and written again, so an id holding quotes cannot change the request's other keys.
    auto list = json::Parse(FbList);
    if (!list || !list->is_array() ||
        !std::all_of(list->begin(), list->end(), [](const json::Json& v) { return v.is_string(); })) {
        GameVar::LogString("friends board: the friend list is not a list of ids");
        co_return;
    }
    json::Json body = json::Json::object();
    body["appid"] = webapi::kAppId;
    body["list"] = *list;
    auto request = WebRequest::Post(std::move(url), body.dump());
    JsonHeader(request);
    co_await request.SendWebRequest();
    if (request.isNetworkError()) {
        GameVar::LogString("friends board failed: " + Failure(request));
        co_return;
    }
    if (request.text().size() > kMaxBoardReplyBytes) {
        GameVar::LogString("friends board: the reply is larger than a board");
        co_return;
    }
    auto header = json::FromJson<webapi::DashboardHeader>(request.text());
    if (!header) {
        GameVar::LogString("friends board: unreadable reply");
        co_return;
    }
    if (!header->success) co_return;
    const auto& hook = tournament ? hooks.OnSocialTournmentRankeingLeaderBoard : hooks.OnSocialRankeingLeaderBoard;
    if (hook) hook(*header);
}

engine::Routine CoreWebAPI::SendFriendGift(webapi::Gift gift, std::function<void(const std::string&)> onRefused) {
    auto request = WebRequest::Post(urlSendGift, json::ToJson(gift));
    JsonHeader(request);
    WithAccountKey(request);
    if (!SocialToken().empty()) request.SetRequestHeader("X-Social-Token", SocialToken());
    co_await request.SendWebRequest();
    if (request.isNetworkError() || request.isHttpError()) GameVar::LogString("gift not sent: " + Failure(request));
    if (!request.isNetworkError() && request.isHttpError() && onRefused) {
        auto reply = json::Parse(request.text());
        const bool said = reply && reply->is_object() && (*reply)["message"].is_string();
        onRefused(said ? (*reply)["message"].get<std::string>() : "gift not sent");
    }
}

engine::Routine CoreWebAPI::GetReceivedGifts(std::string userID) {
    auto request = WebRequest::Get(urlReceivedGifts + PercentEncode(userID));
    WithAccountKey(request);
    co_await request.SendWebRequest();
    auto reply = json::FromJson<webapi::ReceivedGiftsHeader>(request.text());
    if (!reply || !reply->success) {
        GameVar::LogString("received gifts not loaded: " + Failure(request));
        co_return;
    }
    RecievGift.clear();
    RecievGift = std::move(reply->payload);
}

engine::Routine CoreWebAPI::ConsumeGift(std::string comsumedGiftID, std::function<void(bool)> done) {
    auto request = WebRequest::Patch(urlConsumeGift + PercentEncode(comsumedGiftID), "");
    JsonHeader(request);
    WithAccountKey(request);
    co_await request.SendWebRequest();
    const bool failed = request.isNetworkError() || request.isHttpError();
    if (failed) GameVar::LogString("gift not consumed: " + Failure(request));
    if (done) done(!failed);
}

engine::Routine CoreWebAPI::SubmitFeekback(std::string feedbackMessage, std::function<void(bool)> done) {
    webapi::FeedbackPayload f{
        webapi::kAppId, LocalPlayer::serverID, LocalPlayer::name, std::move(feedbackMessage), "", "Android", "1"};
    auto request = WebRequest::Post(urlFeedback, json::ToJson(f));
    JsonHeader(request);
    WithAccountKey(request);
    co_await request.SendWebRequest();
    const bool failed = request.isNetworkError() || request.isHttpError();
    if (failed) GameVar::LogString("feedback not sent: " + Failure(request));
    if (done) done(!failed);
}

engine::Routine CoreWebAPI::FeedbackAllMessage() {
    chatlist.clear();
    auto request = WebRequest::Get(urlFeedbackChat + PercentEncode(LocalPlayer::serverID));
    JsonHeader(request);
    WithAccountKey(request);
    co_await request.SendWebRequest();
    if (request.isNetworkError()) {
        GameVar::LogString("feedback history failed: " + Failure(request));
        co_return;
    }
    auto reply = json::FromJson<webapi::FeedbackHeader>(request.text());
    if (!reply || !reply->success) co_return;
    for (auto& m : reply->payload) chatlist.push_back(std::move(m));
}

engine::Routine CoreWebAPI::FetchGameTicket() {
    if (LocalPlayer::serverID.empty() || AccountKey().empty()) co_return;  // not registered yet
    const std::string id = LocalPlayer::serverID;
    auto request = WebRequest::Get(urlGameTicket + PercentEncode(id));
    JsonHeader(request);
    WithAccountKey(request);
    co_await request.SendWebRequest();
    if (request.isNetworkError()) {
        GameVar::LogString("game ticket failed: " + Failure(request));
        co_return;
    }
    auto reply = json::FromJson<webapi::GameTicketHeader>(request.text());
    if (!reply || !reply->success || reply->payload.ticket.empty() || id != LocalPlayer::serverID) co_return;
    LocalPlayer::gameTicket = reply->payload.ticket;
    if (hooks.SendPlayerInfo) hooks.SendPlayerInfo();
}

engine::Routine CoreWebAPI::OtherUserData(std::string otheruserid, std::function<void()> OndataRecieve) {
    auto request = WebRequest::Get(urlGEtOtherplayerData + PercentEncode(otheruserid));
    JsonHeader(request);
    co_await request.SendWebRequest();
    if (request.isNetworkError()) {
        GameVar::LogString("player data failed: " + Failure(request));
        co_return;
    }
    auto reply = json::Parse(request.text());
    if (!reply || !reply->is_object()) co_return;
    webapi::OtherPlayerHeader header;
    from_json(*reply, header);
    if (!header.success) co_return;
    GameVar::PlayerData = std::move(*reply);
    if (OndataRecieve) OndataRecieve();
}

}  // namespace sicbo
