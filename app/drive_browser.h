#pragma once
// The browser of a driven game (and of the tests that drive one in their own process): it
// takes the address the game opens in the browser (CoreFacebook::openBrowser, while it
// lives), reads the login page there, fills in the form's name and password beside its hidden
// fields, sends it, and follows the redirect back to the game's loopback listener, each over
// HTTP while the game's frames run.
#include <functional>
#include <string>

namespace sicbo::app {

class DriveBrowser {
public:
    // `frame` runs one frame of the game while a request waits for its answer.
    explicit DriveBrowser(std::function<void()> frame);
    ~DriveBrowser();
    DriveBrowser(const DriveBrowser&) = delete;
    DriveBrowser& operator=(const DriveBrowser&) = delete;

    // "signin" or "create" on the page opened last; false with the reason.
    bool Browse(const std::string& action, const std::string& password, const std::string& name, std::string* why);
    // Whether the game has opened a page since the last Browse.
    bool opened() const { return !opened_.empty(); }

private:
    std::function<void()> frame_;
    std::string opened_;
};

}  // namespace sicbo::app
