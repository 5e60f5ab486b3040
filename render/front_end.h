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
    // The 3D objects, then the canvases over them.
    void DrawFrame();
    void EndFrame();
    Image Screenshot() { return context_->ReadPixels(); }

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
    std::unique_ptr<RenderContext> context_;
    std::unique_ptr<GpuCache> cache_;
    std::unique_ptr<Renderer3D> r3d_;
    std::unique_ptr<Batch2D> batch_;
    std::unique_ptr<TextRenderer> text_;
    std::unique_ptr<WorldRenderer> world_;
    std::unique_ptr<CanvasRenderer> canvas_;
    InputBridge input_;
    bool inFrame_ = false;
};

}  // namespace render
