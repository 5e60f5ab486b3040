/*
 * Stands in for the web browser when a script logs in. The constructor hooks
 * CoreFacebook::openBrowser so that a page the game opens is only remembered; Browse then fetches
 * it, posts its form and follows the redirect back to the game. BrowserWait runs game frames
 * during each request, so the game can go on working meanwhile. The hook is static and the
 * destructor clears it, so two instances must not overlap.
 */
#include "app/drive_browser.h"

#include <cstring>
#include <regex>
#include <utility>

#include "engine/http/web_request.h"
#include "social/core_facebook.h"
#include "webapi/text_forms.h"

namespace sicbo::app {
namespace {

std::string HtmlUnescape(std::string text) {
    const std::pair<const char*, const char*> entities[] = {
        {"&lt;", "<"}, {"&gt;", ">"}, {"&quot;", "\""}, {"&#39;", "'"}, {"&amp;", "&"}};
    // The ampersand comes last, so &amp;lt; ends as &lt; and is not unescaped twice.
    for (const auto& [from, to] : entities) {
        for (size_t at = text.find(from); at != std::string::npos; at = text.find(from, at + 1)) {
            text.replace(at, std::strlen(from), to);
        }
    }
    return text;
}

bool BrowserFail(std::string* why, std::string text) {
    *why = std::move(text);
    return false;
}

bool BrowserWait(engine::WebRequest& request, const std::function<void()>& frame, std::string* why) {
    request.SendWebRequest();
    // At most 600 frames, which is 15 seconds at 40 frames a second. Status codes are left to the
    // caller.
    for (int i = 0; i < 40 * 15 && !request.isDone(); ++i) frame();
    if (!request.isDone() || request.isNetworkError()) {
        return BrowserFail(why, request.url() + ": " + (request.isDone() ? request.error() : "no answer"));
    }
    return true;
}

}  // namespace

DriveBrowser::DriveBrowser(std::function<void()> frame) : frame_(std::move(frame)) {
    CoreFacebook::openBrowser = [this](const std::string& url) {
        opened_ = url;
        return true;
    };
}

DriveBrowser::~DriveBrowser() { CoreFacebook::openBrowser = nullptr; }

bool DriveBrowser::Browse(const std::string& action, const std::string& password, const std::string& name,
                          std::string* why) {
    if (opened_.empty()) {
        *why = "the game opened no page in the browser";
        return false;
    }
    // Taking the address empties opened_, so a page serves one attempt, even a failed one.
    const std::string page = std::exchange(opened_, "");
    auto get = engine::WebRequest::Get(page);
    if (!BrowserWait(get, frame_, why)) return false;
    if (get.responseCode() != 200)
        return BrowserFail(why, "the login page answered " + std::to_string(get.responseCode()));
    std::smatch form;
    // The matches in form point into this string, so it has to stay unchanged until the post is
    // built.
    const std::string html = get.text();
    if (!std::regex_search(html, form, std::regex("<form method=\"post\" action=\"([^\"]*)\">"))) {
        return BrowserFail(why, "the login page has no form");
    }
    std::string body =
        "action=" + action + "&name=" + webapi::PercentEncode(name) + "&password=" + webapi::PercentEncode(password);
    const std::regex hidden("<input type=\"hidden\" name=\"([^\"]*)\" value=\"([^\"]*)\">");
    for (auto it = std::sregex_iterator(html.begin(), html.end(), hidden); it != std::sregex_iterator(); ++it) {
        // Unescaped before it is encoded: a value written a&amp;b is sent as a%26b.
        body +=
            "&" + webapi::PercentEncode(HtmlUnescape((*it)[1])) + "=" + webapi::PercentEncode(HtmlUnescape((*it)[2]));
    }
    // Cuts the address at the first slash after the host: with http the double slash is at 5, so
    // the search starts at 7. An address without a path is kept whole.
    const std::string origin = page.substr(0, page.find('/', page.find("//") + 2));
    auto post = engine::WebRequest::Post(origin + HtmlUnescape(form[1]), body);
    post.SetRequestHeader("Content-Type", "application/x-www-form-urlencoded");
    if (!BrowserWait(post, frame_, why)) return false;
    const std::string location = post.GetResponseHeader("Location");
    // Success is a 303 that names a Location; otherwise the page's own error text, if found, joins
    // the reason.
    if (post.responseCode() != 303 || location.empty()) {
        std::smatch error;
        const bool said = std::regex_search(post.text(), error, std::regex("id=\"error\">([^<]*)<"));
        return BrowserFail(why, "the login page answered " + std::to_string(post.responseCode()) +
                                    (said ? ": " + HtmlUnescape(error[1]) : std::string()));
    }
    auto back = engine::WebRequest::Get(location);
    if (!BrowserWait(back, frame_, why)) return false;
    if (back.responseCode() != 200)
        return BrowserFail(why, "the game's listener answered " + std::to_string(back.responseCode()));
    return true;
}

}  // namespace sicbo::app
