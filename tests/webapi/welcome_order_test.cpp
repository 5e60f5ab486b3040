// The social sign-in's account check and the session upload the sign-in starts beside it: the
// upload waits for the check, so the welcome the server books and the balance the game then
// uploads agree, whichever request the server would have taken first.
#include <gtest/gtest.h>

#include "client_fixture.h"
#include "player/local_player.h"
#include "pump.h"
#include "rules/chip_limits.h"

namespace sicbo::testing {
namespace {

TEST_F(ClientTest, TheUploadBesideANewSocialAccountsCheckLeavesWithTheWelcome) {
    Run(api->RigsterUser());
    const int64_t id = std::stoll(LocalPlayer::serverID);
    LocalPlayer::balance = 10000;
    Run(api->UpdateUserSession());
    for (int attempt = 0; attempt < 5; ++attempt) {
        SCOPED_TRACE("sign-in " + std::to_string(attempt));
        const std::string fb = "77" + std::to_string(attempt);
        LocalPlayer::facebookID = fb;
        social->Issue("token-" + fb, fb);
        CoreWebAPI::SetSocialAccessToken("token-" + fb);
        const int64_t before = LocalPlayer::balance;
        // As the sign-in does it: the check, then at once an upload.
        api->StartCoroutine(api->CheckServerHasFBID());
        api->StartCoroutine(api->UpdateUserSession());
        ASSERT_TRUE(Pump(*harness, [&] { return api->uploadsInFlight() == 0 && LocalPlayer::balance > before; }));
        EXPECT_EQ(LocalPlayer::balance, before + rules::kSocialWelcomeChips);
        EXPECT_EQ(server().store().GetAccount(id)->balance, LocalPlayer::balance);
        // No upload stored the balance without the welcome after it was booked.
        bool welcomed = false;
        for (const auto& e : server().store().LedgerOf(id, store::Page{1000, 0})) {
            if (e.kind == store::ledger_kind::kSocialWelcome && e.reference.empty() && e.balanceAfter > before)
                welcomed = true;
            if (welcomed && e.kind == store::ledger_kind::kUpload) {
                EXPECT_EQ(e.unexplained, 0) << e.balanceAfter;
            }
        }
        EXPECT_TRUE(welcomed);
    }
}

}  // namespace
}  // namespace sicbo::testing
