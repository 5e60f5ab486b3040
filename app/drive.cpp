#include "app/drive.h"

#include <chrono>
#include <cstring>
#include <utility>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <regex>
#include <thread>

#include "app/desktop_internal.h"
#include "app/first_scene.h"
#include "app/services.h"
#include "engine/application.h"
#include "engine/clock.h"
#include "engine/engine_loop.h"
#include "engine/http/web_request.h"
#include "engine/scene.h"
#include "render/front_end.h"
#include "render/image.h"
#include "scenes/driver.h"
#include "social/core_facebook.h"
#include "webapi/text_forms.h"

namespace sicbo::app {
namespace {

// A script larger than this is refused before it is read.
constexpr std::uintmax_t kMaxScriptBytes = 1 << 20;

std::string HtmlUnescape(std::string text) {
    const std::pair<const char*, const char*> entities[] = {
        {"&lt;", "<"}, {"&gt;", ">"}, {"&quot;", "\""}, {"&#39;", "'"}, {"&amp;", "&"}};
    for (const auto& [from, to] : entities) {
        for (size_t at = text.find(from); at != std::string::npos; at = text.find(from, at + 1)) {
            text.replace(at, std::strlen(from), to);
        }
    }
    return text;
}

// The browser of a driven game: it reads the login page the game opened, fills in the form's
// name and password beside its hidden fields, sends it, and follows the redirect back to the
// game's loopback listener, each over HTTP while the game's frames run.
class DriveBrowser {
public:
    explicit DriveBrowser(std::function<void()> frame) : frame_(std::move(frame)) {
        CoreFacebook::openBrowser = [this](const std::string& url) {
            opened_ = url;
            return true;
        };
    }
    ~DriveBrowser() { CoreFacebook::openBrowser = nullptr; }

    bool Browse(const std::string& action, const std::string& password, const std::string& name, std::string* why) {
        if (opened_.empty()) {
            *why = "the game opened no page in the browser";
            return false;
        }
        const std::string page = std::exchange(opened_, "");
        auto get = engine::WebRequest::Get(page);
        if (!Wait(get, why)) return false;
        if (get.responseCode() != 200)
            return Fail(why, "the login page answered " + std::to_string(get.responseCode()));
        std::smatch form;
        const std::string html = get.text();
        if (!std::regex_search(html, form, std::regex("<form method=\"post\" action=\"([^\"]*)\">"))) {
            return Fail(why, "the login page has no form");
        }
        std::string body = "action=" + action + "&name=" + webapi::PercentEncode(name) +
                           "&password=" + webapi::PercentEncode(password);
        const std::regex hidden("<input type=\"hidden\" name=\"([^\"]*)\" value=\"([^\"]*)\">");
        for (auto it = std::sregex_iterator(html.begin(), html.end(), hidden); it != std::sregex_iterator(); ++it) {
            body += "&" + webapi::PercentEncode(HtmlUnescape((*it)[1])) + "=" +
                    webapi::PercentEncode(HtmlUnescape((*it)[2]));
        }
        const std::string origin = page.substr(0, page.find('/', page.find("//") + 2));
        auto post = engine::WebRequest::Post(origin + HtmlUnescape(form[1]), body);
        post.SetRequestHeader("Content-Type", "application/x-www-form-urlencoded");
        if (!Wait(post, why)) return false;
        const std::string location = post.GetResponseHeader("Location");
        if (post.responseCode() != 303 || location.empty()) {
            std::smatch error;
            const bool said = std::regex_search(post.text(), error, std::regex("id=\"error\">([^<]*)<"));
            return Fail(why, "the login page answered " + std::to_string(post.responseCode()) +
                                 (said ? ": " + HtmlUnescape(error[1]) : std::string()));
        }
        auto back = engine::WebRequest::Get(location);
        if (!Wait(back, why)) return false;
        if (back.responseCode() != 200)
            return Fail(why, "the game's listener answered " + std::to_string(back.responseCode()));
        return true;
    }

private:
    static bool Fail(std::string* why, std::string text) {
        *why = std::move(text);
        return false;
    }
    bool Wait(engine::WebRequest& request, std::string* why) {
        request.SendWebRequest();
        for (int i = 0; i < 40 * 15 && !request.isDone(); ++i) frame_();
        if (!request.isDone() || request.isNetworkError()) {
            return Fail(why, request.url() + ": " + (request.isDone() ? request.error() : "no answer"));
        }
        return true;
    }

    std::function<void()> frame_;
    std::string opened_;
};

}  // namespace

int RunDrive(const DriveOptions& options, std::ostream& out) {
    namespace fs = std::filesystem;
    std::ifstream file;
    std::istream* in = &std::cin;
    if (options.file != "-") {
        std::error_code ec;
        const auto size = fs::file_size(options.file, ec);
        if (ec || size > kMaxScriptBytes) {
            std::cerr << "sicbo: cannot read the script " << options.file << (ec ? "" : " (larger than 1 MiB)") << "\n";
            return 2;
        }
        file.open(options.file);
        if (!file) {
            std::cerr << "sicbo: cannot read the script " << options.file << "\n";
            return 2;
        }
        in = &file;
    }

    engine::Harness harness(engine::Clock::SystemNow());
    std::unique_ptr<render::FrontEnd> fe;
    if (options.offscreen) {
        std::string why;
        fe = CreateOffscreenFrontEnd(options.width, options.height, &why);
        if (!fe) {
            std::cerr << "sicbo: no offscreen OpenGL context: " << why << "\n";
            return 2;
        }
    }
    RegisterGameScenes();
    engine::SceneManager::LoadScene(kFirstScene);

    using Clock = std::chrono::steady_clock;
    scenes::DriveHost host;
    const auto start = Clock::now();
    double played = 0.0;
    host.frame = [&] {
        if (engine::Application::quitRequested()) return;
        harness.Frame(host.frameSeconds);
        played += host.frameSeconds;
        std::this_thread::sleep_until(
            start + std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(played)));
    };
    host.advanceClock = [&](double seconds) { harness.clock().Advance(seconds); };
    if (fe) {
        host.shot = [&](const std::string& name, std::string* why) {
            fe->DrawFrame();
            const std::string path = (fs::path(options.shotDir) / (name + ".png")).string();
            if (SaveScreenshot(fe->Screenshot(), path, std::cerr)) return true;
            *why = "cannot write " + path;
            return false;
        };
    }
    DriveBrowser browser(host.frame);
    host.browse = [&browser](const std::string& action, const std::string& password, const std::string& name,
                             std::string* why) { return browser.Browse(action, password, name, why); };
    scenes::ScriptDriver driver(host);
    const int result = driver.Run(*in, out);

    engine::Application::Quit();
    FinishSessionUploads(2.0);
    engine::Engine::Tick(0.0);
    return result;
}

}  // namespace sicbo::app
