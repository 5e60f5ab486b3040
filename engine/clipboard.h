#pragma once
// The system clipboard as the game sees it: text put on it for the player to paste elsewhere.
// The front end installs the window system's clipboard; without one (headless) the text is
// kept in the process, so the same calls work and can be read back.
#include <functional>
#include <string>

namespace engine {

class Clipboard {
public:
    struct Backend {
        std::function<bool(const std::string&)> set;  // false when the system refused it
        std::function<std::string()> get;
    };
    // Puts text on the clipboard; false when it could not be put there.
    static bool SetText(const std::string& text);
    static std::string GetText();
    // The front end's clipboard; an empty backend goes back to the process's own.
    static void SetBackend(Backend backend);
};

}  // namespace engine
