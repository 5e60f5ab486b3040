#pragma once
// The desktop front end in one piece, for app/: the window (or offscreen target), the passes,
// the bridges to the engine and the sound device. A frame of the game:
//
//   auto fe = render::FrontEnd::Create(options);
//   engine::Engine::SetRenderCallback([&] { fe->DrawFrame(); });
//   while (fe->PumpEvents() && !engine::Application::quitRequested()) {
//       fe->BeginFrame();
//       engine::Engine::Tick(dt);   // draws through the callback
//       fe->EndFrame();
//   }
#include <memory>
#include <string>
#include <vector>

#include "render/batch2d.h"
#include "render/canvas_renderer.h"
#include "render/gpu_cache.h"
#include "render/input_bridge.h"
#include "render/render_context.h"
#include "render/renderer3d.h"
#include "render/text.h"
#include "render/world_renderer.h"

namespace engine {
class AudioClip;
}

namespace render {

struct FrontEndOptions {
    ContextOptions context;
    bool sound = true;  // install the SDL2_mixer backend into engine::Audio
};

class FrontEnd {
public:
    static std::unique_ptr<FrontEnd> Create(const FrontEndOptions& options, std::string* error = nullptr);
    ~FrontEnd();

    // The game's synthesised clips (made into the cache folder on the first start).
    static std::vector<std::shared_ptr<engine::AudioClip>> GameClips();

    bool PumpEvents();
    void BeginFrame();
    // The 3D objects, then the canvases over them. With DrawOnlyChanges on, the frame is first
    // only fingerprinted (render/frame_signature.h) and drawn when the fingerprint moved on or
    // a redraw was asked for; otherwise the last frame stays on the screen.
    void DrawFrame();
    // Shows the frame (a window swaps its buffers), unless it was not drawn.
    void EndFrame();
    // Offscreen: the last frame drawn. In a window: before EndFrame, and only when this frame
    // was drawn (RequestRedraw before it).
    Image Screenshot() { return context_->ReadPixels(); }

    // Off (the default): every DrawFrame draws. The desktop loop turns it on.
    // After kStillFrames frames without a change the fingerprint is taken on every
    // kLookEvery-th frame only (a change that no input caused shows at most 3 frames late).
    static constexpr uint64_t kStillFrames = 40, kLookEvery = 4;
    void DrawOnlyChanges(bool on) { drawOnlyChanges_ = on; }
    // The next DrawFrame draws whatever its fingerprint (window events, screenshots ask so).
    void RequestRedraw() { redrawAsked_ = true; }
    // Whether the frame begun last was drawn; how many frames were drawn and left as they were.
    bool frameDrawn() const { return !skipped_; }
    uint64_t framesDrawn() const { return framesDrawn_; }
    uint64_t framesKept() const { return framesKept_; }

    RenderContext& context() { return *context_; }
    GpuCache& cache() { return *cache_; }
    Renderer3D& renderer3d() { return *r3d_; }
    Batch2D& batch() { return *batch_; }
    TextRenderer& text() { return *text_; }
    WorldRenderer& world() { return *world_; }
    CanvasRenderer& canvases() { return *canvas_; }
    InputBridge& input() { return input_; }

private:
    FrontEnd() = default;
    void DrawPasses();
    // Fingerprints the frame the passes would draw now.
    uint64_t FrameFingerprint();
    std::unique_ptr<RenderContext> context_;
    std::unique_ptr<GpuCache> cache_;
    std::unique_ptr<Renderer3D> r3d_;
    std::unique_ptr<Batch2D> batch_;
    std::unique_ptr<TextRenderer> text_;
    std::unique_ptr<WorldRenderer> world_;
    std::unique_ptr<CanvasRenderer> canvas_;
    InputBridge input_;
    bool inFrame_ = false;
    bool drawOnlyChanges_ = false;
    bool redrawAsked_ = true;
    bool skipped_ = false;
    uint64_t lastFingerprint_ = 0;
    uint64_t stillFrames_ = 0;
    uint64_t framesDrawn_ = 0, framesKept_ = 0;
};

}  // namespace render
