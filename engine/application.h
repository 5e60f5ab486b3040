#pragma once
// The application as the game sees it: frame-rate wish, links, quit, pause.
#include <functional>
#include <string>
#include <vector>

namespace engine {

class Application {
public:
    // Frames per second the front end should aim for (-1: as fast as the display allows).
    static inline int targetFrameRate = -1;
    // The game's version as the settings panel shows it.
    static inline std::string version = "1.0.0";

    // Opens a link outside the game. Headless it is only recorded; the front end installs a
    // handler that really opens it. Only http(s) links are passed on (anything else is logged
    // and dropped).
    static void OpenURL(const std::string& url);
    static void SetOpenURLHandler(std::function<void(const std::string&)> handler);
    static const std::vector<std::string>& openedURLs();

    // Asks the application to end: every behaviour gets OnApplicationQuit once (at the end of
    // the current frame, or at once outside a frame) and the preference store is saved. The
    // front end then leaves its loop when quitRequested() and calls Engine::Shutdown().
    static void Quit();
    static bool quitRequested();

    // The front end (or a test) reports the app going to or coming back from the background:
    // every active behaviour gets OnApplicationPause(paused); repeated reports of the same
    // state are ignored.
    static void NotifyPause(bool paused);
    static bool isPaused();
    static void NotifyFocus(bool focused);

    // True while the frame loop runs (between the first Tick and Shutdown/Reset).
    static bool isPlaying();
    // The user's data folder of the game (see prefs.h), created on demand by its users.
    static std::string persistentDataPath();

    static void Reset();
    // Engine internal: runs the quit callbacks when asked for.
    static void RunPendingQuit();
};

}  // namespace engine
