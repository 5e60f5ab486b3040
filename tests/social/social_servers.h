#pragma once
// The social network and the web API that checks its tokens, both on loopback in a test's
// process over one data folder, and the settings file a game run as a program reads to reach
// them (the tests' own settings, SICBO_SETTINGS, with these servers' addresses).
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>

#include "common/json_record.h"
#include "server/api/api_server.h"
#include "server/api/social_check.h"
#include "server/social/social_service.h"

namespace sicbo::testing {

struct SocialServers {
    std::unique_ptr<server::social::SocialServer> social;
    std::unique_ptr<server::ApiServer> api;

    // Both servers started on free ports (the web API signing game tickets with serviceKey when
    // one is given); a test failure when either does not start.
    void Start(const std::filesystem::path& dataDir, const std::string& serviceKey = "") {
        server::social::SocialServerConfig sc;
        sc.store.dataDir = dataDir.string();
        sc.social.passwordIterations = 1000;
        sc.social.signInPerAddress = {};
        social = std::make_unique<server::social::SocialServer>(sc);
        std::string error;
        ASSERT_TRUE(social->Start(&error)) << error;
        server::ApiServerConfig ac;
        ac.http.port = 0;
        ac.store.dataDir = dataDir.string();
        ac.boardRefreshSeconds = 0;
        ac.api.registrations = {};
        ac.api.posts = {};
        ac.api.serviceKey = serviceKey;
        ac.social = server::MakeGraphSocialCheck(social->baseUrl(), 2000);
        api = std::make_unique<server::ApiServer>(ac);
        ASSERT_TRUE(api->Start(&error)) << error;
    }
    void Stop() {
        if (api) api->Stop();
        if (social) social->Stop();
    }
    // Writes the settings of a driven game to `file`: these servers, the game server at
    // gamePort (9: none), no real browser, no voice.
    void WriteGameSettings(const std::filesystem::path& file, int gamePort) const {
        const char* shipped = std::getenv("SICBO_SETTINGS");
        ASSERT_NE(shipped, nullptr) << "run through ctest (it names the tests' settings)";
        std::ifstream in(shipped);
        std::stringstream text;
        text << in.rdbuf();
        auto parsed = json::Parse(text.str());
        ASSERT_TRUE(parsed && parsed->is_object());
        auto settings = *parsed;
        const std::string apiBase = api->baseUrl(), socialBase = social->baseUrl();
        settings["webapi"]["production"] = apiBase;
        settings["webapi"]["staging"] = apiBase;
        settings["webapi"]["probeUrl"] = apiBase + "health";
        settings["social"]["authorizeUrl"] = socialBase + "oauth/authorize";
        settings["social"]["tokenUrl"] = socialBase + "oauth/access_token";
        settings["social"]["graphUrl"] = socialBase;
        settings["social"]["browser"] = "false";  // never a real browser from a test
        settings["gameserver"]["host"] = "127.0.0.1";
        settings["gameserver"]["port"] = gamePort;
        settings["tts"]["host"] = "http://127.0.0.1:9/";
        std::ofstream(file) << settings.dump(2);
    }
};

}  // namespace sicbo::testing
