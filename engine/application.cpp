/*
 * Holds the application-wide state in one static record and passes quit, pause and focus reports
 * on to the active behaviours. A quit request is only noted during a frame and is carried out by
 * RunPendingQuit, which runs the callbacks once and then saves the preferences.
 */
#include "engine/application.h"

#include <cstdlib>
#include <filesystem>

#include "engine/audio.h"
#include "engine/log.h"
#include "engine/prefs.h"
#include "engine/world.h"

namespace engine {
namespace {
struct AppState {
    std::function<void(const std::string&)> urlHandler;
    std::vector<std::string> urls;
    bool quitRequested = false;
    bool quitSent = false;
    bool paused = false;
    bool playing = false;
};
AppState& A() {
    static AppState a;
    return a;
}

bool IsWebLink(const std::string& url) { return url.rfind("http://", 0) == 0 || url.rfind("https://", 0) == 0; }

template <class F>
void ForEachLiveBehaviour(F&& f) {
    auto& w = detail::W();
    ++w.busy;
    // Goes by index and reads the size anew each time, because a callback may add behaviours and
    // make the vector reallocate, which would break iterators.
    for (size_t i = 0; i < w.behaviours.size(); ++i) {
        Behaviour* b = w.behaviours[i];
        if (!b->destroying()) f(b);
    }
    --w.busy;
}
}  // namespace

void Application::OpenURL(const std::string& url) {
    if (!IsWebLink(url)) {
        Log("OpenURL: not a web link, ignored: " + url);
        return;
    }
    A().urls.push_back(url);
    Log("OpenURL: " + url);
    if (A().urlHandler) A().urlHandler(url);
}

void Application::SetOpenURLHandler(std::function<void(const std::string&)> handler) {
    A().urlHandler = std::move(handler);
}

const std::vector<std::string>& Application::openedURLs() { return A().urls; }

void Application::Quit() {
    A().quitRequested = true;
    if (!detail::W().inFrame) RunPendingQuit();
}

bool Application::quitRequested() { return A().quitRequested; }

void Application::RunPendingQuit() {
    if (!A().quitRequested || A().quitSent) return;
    // Set before the callbacks, so a behaviour that calls Quit from OnApplicationQuit does not
    // start a second round.
    A().quitSent = true;
    ForEachLiveBehaviour([](Behaviour* b) {
        if (b->isActiveAndEnabled()) b->OnApplicationQuit();
    });
    // Saved after the callbacks so that preferences they write are included.
    if (PlayerPrefs::HasUnsavedChanges()) PlayerPrefs::Save();
}

void Application::NotifyPause(bool paused) {
    if (A().paused == paused) return;
    A().paused = paused;
    Audio::backend().SetPausedAll(paused);
    ForEachLiveBehaviour([paused](Behaviour* b) {
        if (b->isActiveAndEnabled()) b->OnApplicationPause(paused);
    });
    detail::W().Flush();
}

bool Application::isPaused() { return A().paused; }

void Application::NotifyFocus(bool focused) {
    ForEachLiveBehaviour([focused](Behaviour* b) {
        if (b->isActiveAndEnabled()) b->OnApplicationFocus(focused);
    });
    detail::W().Flush();
}

bool Application::isPlaying() { return A().playing; }
void detail::SetApplicationPlaying(bool playing) { A().playing = playing; }

std::string Application::persistentDataPath() {
    return std::filesystem::path(PlayerPrefs::DefaultStoragePath()).parent_path().string();
}

// Clearing both quit flags lets a later Quit run the callbacks again; the version is left as it
// is.
void Application::Reset() {
    AppState& a = A();
    a.urlHandler = nullptr;
    a.urls.clear();
    a.quitRequested = false;
    a.quitSent = false;
    a.paused = false;
    a.playing = false;
    targetFrameRate = -1;
}

}  // namespace engine
