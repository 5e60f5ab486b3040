#pragma once
// Pieces the desktop loop and the demo share.
#include <iosfwd>
#include <memory>
#include <string>

namespace render {
class FrontEnd;
class Image;
struct FrontEndOptions;
}  // namespace render

namespace sicbo::app {

// The front end as the game uses it: made with options, the painted art and the felt of every
// shipped layout registered in engine::Assets (after any engine reset: a Harness makes one),
// and the flat shadows laid on the felt. Null with the reason in *why.
std::unique_ptr<render::FrontEnd> CreateFrontEnd(const render::FrontEndOptions& options, std::string* why);
// Offscreen at width x height without sound (demo, tests, benchmarks). Multisampled only on a
// graphics card (render_context.h); with `pictures`, also on a software rasteriser, for a run
// that draws only the frames it keeps (the demos), where smooth edges are worth their time.
std::unique_ptr<render::FrontEnd> CreateOffscreenFrontEnd(int width, int height, std::string* why,
                                                          bool pictures = false);
// The engine's frame-rate wish, 60 when it has none.
int TargetFps();
// One frame of the desktop loop, the same for the game and its window tests: the window's
// events are pumped into the engine; false when the window was closed or the game asked to
// quit (and nothing more is done). Otherwise the engine runs its frame of dt real seconds,
// drawn through the render callback, and the frame is shown. When a screenshot is wanted
// (wantShot, or F12 was pressed) and shot is given, the frame is read into *shot before it
// is shown (a window's back buffer is undefined afterwards); *shot stays empty otherwise.
bool DesktopFrame(render::FrontEnd& fe, double dt, bool wantShot = false, render::Image* shot = nullptr);
// Writes a PNG (making its folder) and says where; false when it cannot be written.
bool SaveScreenshot(const render::Image& image, const std::string& path, std::ostream& log);
// The desktop loop's turn before each frame: the window's events (its close button or a quit
// event asks the game to end), then a quit signal (app/quit_signals.h). False once the game is
// ending; the loop then stops and ends the engine (engine::Engine::Shutdown).
bool KeepRunning(render::FrontEnd& fe);

}  // namespace sicbo::app
