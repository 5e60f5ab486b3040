/*
 * Keeps one shared set of endpoint addresses, which LoadSettings fills from the settings and
 * GetUrl can move to the staging base.
 */
#include "webapi/web_urls.h"

#include "common/settings.h"

namespace sicbo {

void WebUrls::LoadSettings() {
    const auto& s = Settings::Global();
    auto withSlash = [](std::string base) {
        // Endpoint names are appended directly, so a base without a final slash would run into
        // them. An empty base stays empty.
        if (!base.empty() && base.back() != '/') base.push_back('/');
        return base;
    };
    Production = withSlash(s.GetString("webapi.production", "http://127.0.0.1:8080/"));
    Staging = withSlash(s.GetString("webapi.staging", "http://127.0.0.1:8080/"));
    urlForPing = s.GetString("webapi.probeUrl", "http://127.0.0.1:8080/health");
    BuildOn(Production);
}

// Needs LoadSettings first, because Staging is empty until then. Returning to Production takes
// another LoadSettings.
void WebUrls::GetUrl(bool stage) {
    if (stage) BuildOn(Staging);
}

// The 7 in these paths repeats kAppId as a literal, so the two must change together.
void WebUrls::BuildOn(const std::string& base) {
    usercreate = base + "usercreate";
    urlUpdateSession = base + "usersession/";
    urlDashboard = base + "userleaderboard/7/";
    urlGetServerID = base + "userfblogin/7/";
    urlCheckAppleId = base + "useremaillogin/7/";
    urlSendGift = base + "creategift";
    urlReceivedGifts = base + "sendgift/7/";
    urlConsumeGift = base + "giftpatch/";
    urlFeedback = base + "feedback";
    urlFeedbackChat = base + "feedbackhistory/7/";
    urlGameTicket = base + "gameticket/7/";
    urlSocialLeaderboard = base + "socialleaderboard";
    urlGetTournmentLeaderboard = base + "tournleaderboard/7/";
    urlGetTournmentSocialboard = base + "tsocialleaderboard";
    urlGEtOtherplayerData = base + "otherplayer/7/";
    urlForPRofile = base + "/checkUser/7/";
}

}  // namespace sicbo
