// The listener a sign-in returns to takes one redirect of its own sign-in and nothing else.
#include <gtest/gtest.h>

#include <chrono>
#include <optional>
#include <thread>

#include "engine/http/loopback_listener.h"
#include "engine/main_thread.h"
#include "server/api/http_fetch.h"

namespace engine {
namespace {

using sicbo::server::Fetch;

// Drains the main thread's queue until the listener has answered or the time is up.
bool DrainUntil(const std::function<bool()>& done, double seconds = 5.0) {
    // The steady clock keeps the limit right even if the system time is changed during the run.
    const auto end = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
    while (!done() && std::chrono::steady_clock::now() < end) {
        MainThread::Drain();
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    // Asked once more instead of judged by how the loop ended, so an answer drained in the last
    // pass counts even if the time ran out during it.
    return done();
}

TEST(LoopbackListener, TakesOnlyTheRedirectOfItsOwnSignInThenCloses) {
    std::optional<LoopbackListener::Fields> got;
    int calls = 0;
    LoopbackListener listener("/signed-in", "st4te", 30.0, [&](const LoopbackListener::Fields& f) {
        got = f;
        ++calls;
    });
    ASSERT_TRUE(listener.listening());
    const std::string uri = listener.redirectUri();
    ASSERT_EQ(uri.rfind("http://127.0.0.1:", 0), 0u) << uri;
    const std::string origin = uri.substr(0, uri.size() - std::string("/signed-in").size());

    // Each URL departs from an acceptable redirect in one respect, so a status other than 400
    // points to the check that let it through.
    const std::string refused[] = {
        uri + "?code=abc&state=wrong",  // another sign-in's state
        uri + "?code=abc",              // no state
        uri + "?state=st4te",           // neither code nor error
        origin + "/other?code=abc&state=st4te",
        uri + "?code=abc&state=st4te&state=st4te",  // a key twice
        uri + "?code=%zz&state=st4te",              // a malformed escape
    };
    for (const auto& url : refused) {
        auto r = Fetch("GET", url);
        EXPECT_EQ(r.status, 400) << url;
    }
    EXPECT_EQ(Fetch("POST", uri + "?code=abc&state=st4te", "x").status, 400);
    // An oversized request may be dropped with no reply at all, so the test only rules out a 200.
    auto huge = Fetch("GET", uri + "?code=" + std::string(9000, 'a') + "&state=st4te");
    EXPECT_NE(huge.status, 200) << "above 8 KiB: dropped";
    // Callbacks arrive through the main thread's queue; without this drain a wrongly accepted
    // redirect would still be waiting there and the count of 0 would prove nothing.
    MainThread::Drain();
    EXPECT_EQ(calls, 0) << "nothing of that reached the game";

    // "%2B" must be decoded exactly once: left alone it would stay "the%2Bcode", and a second form
    // decoding would turn the plus into a space.
    auto good = Fetch("GET", uri + "?code=the%2Bcode&state=st4te");
    EXPECT_EQ(good.status, 200);
    EXPECT_NE(good.body.find("return to the game"), std::string::npos);
    ASSERT_TRUE(DrainUntil([&] { return calls > 0; }));
    EXPECT_EQ((*got)["code"], "the+code");

    auto again = Fetch("GET", uri + "?code=second&state=st4te", "", {}, 1000);
    EXPECT_FALSE(again.ok && again.status == 200) << "closed after the one redirect";
    MainThread::Drain();
    EXPECT_EQ(calls, 1);
}

TEST(LoopbackListener, ADeadlineHandsOverNothingAndAClosedListenerIsSilent) {
    std::optional<LoopbackListener::Fields> got;
    LoopbackListener late("/signed-in", "s", 0.2, [&](const LoopbackListener::Fields& f) { got = f; });
    // The optional tells a call with empty fields, which is how the deadline is reported, from no
    // call at all.
    ASSERT_TRUE(DrainUntil([&] { return got.has_value(); }));
    EXPECT_TRUE(got->empty());

    int calls = 0;
    std::string uri;
    {
        LoopbackListener closed("/signed-in", "s", 30.0, [&](const LoopbackListener::Fields&) { ++calls; });
        uri = closed.redirectUri();
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    auto r = Fetch("GET", uri + "?code=c&state=s", "", {}, 1000);
    EXPECT_FALSE(r.ok && r.status == 200);
    // The condition is never true, so this drains for the full 0.3 seconds and gives a late
    // callback time to show up.
    DrainUntil([] { return false; }, 0.3);
    EXPECT_EQ(calls, 0);
}

}  // namespace
}  // namespace engine
