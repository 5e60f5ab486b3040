#pragma once
// SIGTERM and SIGINT end the game the way the window's close button does: the handler only
// notes the signal (it is async-signal-safe), and the loop that runs the frames asks the
// application to quit at its next turn, so every quit handler runs and the profile is saved
// before the program ends. A second signal while the game is ending kills it as usual.
namespace sicbo::app {

// Installs the handlers for SIGTERM and SIGINT.
void InstallQuitSignals();
// The signal that asked the game to end, 0 while none has.
int QuitSignal();
// The loops' turn: when a signal has come, asks the application to quit (engine::Application::
// Quit, which runs the quit handlers at once outside a frame, at the end of the frame inside one).
// True when a signal has come.
bool HonourQuitSignal();
// What the program returns after a quit a signal asked for: 128 + the signal, as a shell
// reports a program the signal ended; `otherwise` when no signal came.
int ExitCodeAfterQuit(int otherwise);
// Forgets the signal (tests).
void ResetQuitSignal();

}  // namespace sicbo::app
