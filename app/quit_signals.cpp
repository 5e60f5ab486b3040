#include "app/quit_signals.h"

#include <csignal>

#include "engine/application.h"

namespace sicbo::app {
namespace {

volatile std::sig_atomic_t g_signal = 0;

extern "C" void OnQuitSignal(int signal) { g_signal = signal; }

}  // namespace

void InstallQuitSignals() {
    struct sigaction action {};
    action.sa_handler = OnQuitSignal;
    sigemptyset(&action.sa_mask);
    // One signal ends the game cleanly; the next one, should the ending hang, ends it at once.
    action.sa_flags = SA_RESETHAND;
    sigaction(SIGTERM, &action, nullptr);
    sigaction(SIGINT, &action, nullptr);
}

int QuitSignal() { return static_cast<int>(g_signal); }

bool HonourQuitSignal() {
    if (g_signal == 0) return false;
    if (!engine::Application::quitRequested()) engine::Application::Quit();
    return true;
}

int ExitCodeAfterQuit(int otherwise) {
    const int signal = QuitSignal();
    return signal != 0 ? 128 + signal : otherwise;
}

void ResetQuitSignal() { g_signal = 0; }

}  // namespace sicbo::app
