#pragma once
// The addresses of the web API: two base addresses (settings webapi.production and
// webapi.staging, each ending in "/"), every endpoint path built on one of them, and the
// internet probe page (webapi.probeUrl), which is not built on a base.
#include <string>

namespace sicbo {

struct WebUrls {
    static inline std::string Production;
    static inline std::string Staging;

    static inline std::string usercreate;
    static inline std::string urlUpdateSession;
    static inline std::string urlDashboard;
    static inline std::string urlGetServerID;
    static inline std::string urlCheckAppleId;
    static inline std::string urlSendGift;
    static inline std::string urlReceivedGifts;
    static inline std::string urlConsumeGift;
    static inline std::string urlFeedback;
    static inline std::string urlFeedbackChat;
    static inline std::string urlGameTicket;
    static inline std::string urlSocialLeaderboard;
    static inline std::string urlGetTournmentLeaderboard;
    static inline std::string urlGetTournmentSocialboard;
    static inline std::string urlGEtOtherplayerData;
    static inline std::string urlForPRofile;  // kept, used by no operation

    static inline std::string urlForPing;

    // Reads the two bases and the probe page from the settings and builds every path on
    // Production.
    static void LoadSettings();
    // true: rebuilds every path on Staging (the probe page stays); false: changes nothing.
    static void GetUrl(bool stage);

private:
    static void BuildOn(const std::string& base);
};

}  // namespace sicbo
