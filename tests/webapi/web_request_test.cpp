// The engine's web requests against a local HTTP server: methods, bodies and headers reach
// it, replies come back on the main thread only, and every failure is told apart.
#include <gtest/gtest.h>

#include <atomic>
#include <thread>

#include "common/json_record.h"
#include "engine/http/web_request.h"
#include "engine/main_thread.h"
#include "engine/object.h"
#include "engine/routine.h"
#include "pump.h"
#include "server/api/http_server.h"

namespace sicbo::testing {
namespace {

using engine::WebRequest;

// Starts a small HTTP server for each test and sends the engine's requests to it, the reply being
// chosen by the request target. A request is sent from the test's thread, its reply waits in the
// main-thread queue, and only a drain marks the request done. Tests therefore either drain by hand
// while polling or run engine frames. Beyond plain round trips, they check the error flags,
// byte-exact downloads and a coroutine that waits for a reply.
class WebRequestTest : public ::testing::Test {
protected:
    void SetUp() override {
        server_ = std::make_unique<server::HttpServer>(server::HttpServerOptions{}, [](const server::HttpRequest& r) {
            if (r.target == "/echo") {
                // Sends back what arrived as JSON, so a test can compare the method, body and
                // headers as the server saw them.
                json::Json j = {{"method", r.method},
                                {"body", r.body},
                                {"x-test", r.Header("x-test")},
                                {"type", r.Header("content-type")}};
                return server::HttpResponse{200, j.dump()};
            }
            if (r.target == "/slow") {
                // Far longer than the 0.1 second timeout used below, so that request runs out of
                // time before this reply is ready.
                std::this_thread::sleep_for(std::chrono::milliseconds(800));
                return server::HttpResponse{200, "late"};
            }
            // The length 8 is given because the bytes contain zeros; without it the string would
            // end after the first four.
            if (r.target == "/picture")
                return server::HttpResponse{200, std::string("\x89PNG\0\0\x01\xff", 8), "image/png"};
            return server::HttpResponse{404, "nope", "text/plain"};
        });
        std::string error;
        ASSERT_TRUE(server_->Start(&error)) << error;
        base_ = "http://127.0.0.1:" + std::to_string(server_->port());
    }

    // Waits (draining the main-thread queue like a frame does) until the request is done.
    static void Finish(WebRequest& r) {
        // Gives up after 5000 rounds of at least 1 ms, so a lost reply fails the test instead of
        // hanging it.
        for (int i = 0; i < 5000 && !r.isDone(); ++i) {
            engine::MainThread::Drain();
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        // A fatal failure here leaves only this helper; the calling test goes on to its own
        // checks.
        ASSERT_TRUE(r.isDone());
    }

    std::unique_ptr<server::HttpServer> server_;
    std::string base_;
};

TEST_F(WebRequestTest, CompletesOnlyWhenTheMainThreadDrains) {
    auto r = WebRequest::Get(base_ + "/echo");
    r.SendWebRequest();
    // Watches the queue length without draining, so the reply can be caught waiting there while
    // the request is still open.
    for (int i = 0; i < 5000 && engine::MainThread::Pending() == 0; ++i) {
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    ASSERT_GT(engine::MainThread::Pending(), 0u) << "the reply never reached the main-thread queue";
    EXPECT_FALSE(r.isDone()) << "a reply must not complete on the network thread";
    EXPECT_EQ(r.text(), "");
    engine::MainThread::Drain();
    EXPECT_TRUE(r.isDone());
    EXPECT_EQ(r.responseCode(), 200);
}

TEST_F(WebRequestTest, MethodsBodiesAndHeadersReachTheServer) {
    // Holds a two-byte and a three-byte UTF-8 character, so a body that is re-encoded or cut by
    // character count would not match.
    const std::string body = "{\"name\":\"Zo\xC3\xAB \xE2\x82\xAC\"}";
    struct Case {
        WebRequest request;
        const char* method;
        std::string body;
    };
    // The last case sends PATCH with an empty body, which must still arrive as PATCH.
    Case cases[] = {{WebRequest::Get(base_ + "/echo"), "GET", ""},
                    {WebRequest::Post(base_ + "/echo", body), "POST", body},
                    {WebRequest::Patch(base_ + "/echo", body), "PATCH", body},
                    {WebRequest::Patch(base_ + "/echo", ""), "PATCH", ""}};
    for (auto& c : cases) {
        c.request.SetRequestHeader("X-Test", "yes");
        c.request.SetRequestHeader("Content-Type", "application/json");
        c.request.SendWebRequest();
        Finish(c.request);
        ASSERT_FALSE(c.request.isNetworkError()) << c.request.error();
        auto echo = json::Parse(c.request.text());
        ASSERT_TRUE(echo) << c.request.text();
        EXPECT_EQ((*echo)["method"], c.method);
        EXPECT_EQ((*echo)["body"], c.body);
        // Sent as "X-Test" but looked up as "x-test", so the server's header lookup must ignore
        // case.
        EXPECT_EQ((*echo)["x-test"], "yes");
        EXPECT_EQ((*echo)["type"], "application/json");
    }
}

TEST_F(WebRequestTest, EachFailureHasItsFlag) {
    auto missing = WebRequest::Get(base_ + "/missing");
    missing.SendWebRequest();
    Finish(missing);
    // A 404 is still a reply: it sets the HTTP flag alone, and its status and body stay readable.
    EXPECT_TRUE(missing.isHttpError());
    EXPECT_FALSE(missing.isNetworkError());
    EXPECT_EQ(missing.responseCode(), 404);
    EXPECT_EQ(missing.text(), "nope");

    // Nobody listens on a port that was just given back.
    auto closed = std::make_unique<server::HttpServer>(
        server::HttpServerOptions{}, [](const server::HttpRequest&) { return server::HttpResponse{}; });
    std::string error;
    ASSERT_TRUE(closed->Start(&error));
    // The port is noted before the server is destroyed, and the server is gone before the request
    // is sent; otherwise it could still answer.
    auto port = closed->port();
    closed.reset();
    auto refused = WebRequest::Get("http://127.0.0.1:" + std::to_string(port) + "/");
    refused.SendWebRequest();
    Finish(refused);
    EXPECT_TRUE(refused.isNetworkError());
    EXPECT_FALSE(refused.isHttpError());
    // Without a reply there is no status, so the code stays 0.
    EXPECT_EQ(refused.responseCode(), 0);
    EXPECT_FALSE(refused.error().empty());

    auto slow = WebRequest::Get(base_ + "/slow");
    slow.SetTimeout(0.1);
    slow.SendWebRequest();
    Finish(slow);
    EXPECT_TRUE(slow.isNetworkError());
    EXPECT_NE(slow.error().find("timed out"), std::string::npos) << slow.error();

    auto aborted = WebRequest::Get(base_ + "/slow");
    aborted.SendWebRequest();
    // Nothing has drained the queue since sending, so the request cannot be complete yet when it
    // is aborted.
    aborted.Abort();
    Finish(aborted);
    EXPECT_TRUE(aborted.isNetworkError());
    EXPECT_EQ(aborted.error(), "aborted");

    // A foreign scheme, no scheme, an empty host and a user name in the address: each must still
    // end as done with the network flag set, so a waiting caller is not left hanging.
    for (const char* url : {"ftp://127.0.0.1/", "not a url", "http:///nohost", "http://user:pw@127.0.0.1/"}) {
        auto bad = WebRequest::Get(url);
        bad.SendWebRequest();
        Finish(bad);
        EXPECT_TRUE(bad.isNetworkError()) << url;
    }
}

TEST_F(WebRequestTest, DownloadsKeepTheirBytes) {
    auto picture = WebRequest::GetPicture(base_ + "/picture");
    // The audio request gets a reply typed image/png and still has to deliver the raw bytes.
    auto audio = WebRequest::GetAudioMpeg(base_ + "/picture");
    picture.SendWebRequest();
    audio.SendWebRequest();
    Finish(picture);
    // Both requests are under way together, so the drains of the first wait may already have
    // completed this one.
    Finish(audio);
    const std::vector<uint8_t> expected = {0x89, 'P', 'N', 'G', 0, 0, 1, 0xff};
    EXPECT_EQ(picture.data(), expected);
    EXPECT_EQ(audio.data(), expected);
    EXPECT_EQ(picture.GetResponseHeader("Content-Type"), "image/png");
    EXPECT_EQ(picture.kind(), WebRequest::Kind::Picture);
}

class Waiter : public engine::Behaviour {
public:
    std::string url;
    std::string got;
    // Stays -1 until the routine has passed both of its waits, which is what the test polls for.
    int framesAfter = -1;
    engine::Routine Run() {
        auto r = WebRequest::Get(url);
        // The request is a local of the coroutine, so it lives on across this wait and its text
        // can be read afterwards.
        co_await r.SendWebRequest();
        got = r.text();
        co_await engine::NextFrame{};
        framesAfter = 1;
    }
};

TEST_F(WebRequestTest, ARoutineWaitsForARequest) {
    engine::Harness h;
    auto* waiter = engine::GameObject::Create("waiter")->AddComponent<Waiter>();
    waiter->url = base_ + "/echo";
    waiter->StartCoroutine(waiter->Run());
    // Starting the routine runs it only as far as its first wait; the text arrives in a later
    // frame.
    EXPECT_TRUE(waiter->got.empty());
    ASSERT_TRUE(Pump(h, [&] { return waiter->framesAfter == 1; }));
    EXPECT_NE(waiter->got.find("\"method\":\"GET\""), std::string::npos);
}

}  // namespace
}  // namespace sicbo::testing
