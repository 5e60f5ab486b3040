#pragma once
// What the fixtures that run the game in an offscreen window share (WindowLoop, WindowGame,
// GameRun): the fresh profile, the drawing of every engine frame, and what a person does as the
// window's own events. Pushed into SDL's queue, the events reach the game when its loop next
// pumps the window (the desktop loop's turn, or FrontEnd::PumpEvents). Window points have the
// top-left origin, as SDL reports the mouse. A push that SDL refuses is a test failure.
#include <SDL2/SDL.h>

#include <cstdint>
#include <string>

#include <glm/glm.hpp>

#include "render/front_end.h"

namespace sicbo::e2e {

// A fresh profile in the preference file at prefsPath that can sit at `table`, the game's log
// switched off.
void UseFreshProfile(const std::string& prefsPath, int table, uint64_t seed);
// Every engine frame drawn into fe as the desktop loop draws it (begin, draw, end).
void DrawEveryEngineFrame(render::FrontEnd& fe);

// The mouse (not a touch) moved to windowPoint, by `moved` since the last motion.
void PushMouseMotion(glm::vec2 windowPoint, glm::vec2 moved);
// The left button pressed or released at windowPoint.
void PushMouseButton(bool down, glm::vec2 windowPoint);
// The left button pressed and released there: a click landing in one frame.
void PushClick(glm::vec2 windowPoint);
// A key pressed or released.
void PushKey(bool down, SDL_Keycode key);
// A key pressed and released, both in the queue for the same frame.
void PushKeyPress(SDL_Keycode key);
// Typed text, as the window reports it to the focused text field.
void PushText(const std::string& utf8);
// The application asked to quit (SDL_QUIT), and the window's close button.
void PushQuit();
void PushWindowClose();

}  // namespace sicbo::e2e
