#pragma once
// One offscreen OpenGL context for all GL tests (Mesa's llvmpipe through EGL here). Where no
// context can be made the tests skip with the reason.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "render/batch2d.h"
#include "render/gpu_cache.h"
#include "render/render_context.h"
#include "render/renderer3d.h"
#include "render/text.h"

namespace render::testing {

struct GlWorld {
    std::unique_ptr<RenderContext> context;
    std::unique_ptr<GpuCache> cache;
    std::unique_ptr<Renderer3D> r3d;
    std::unique_ptr<Batch2D> batch;
    std::unique_ptr<TextRenderer> text;
    std::string whyNot;
    ~GlWorld();
};

// Made on first use at 320 × 240.
GlWorld& World();

class GlTest : public ::testing::Test {
protected:
    void SetUp() override;
    GlWorld& w() { return World(); }
    // Clears to `background`, runs draw, and returns the frame.
    template <class F>
    Image Frame(F draw, glm::vec4 background = {0, 0, 0, 1}) {
        RenderContext& ctx = *w().context;
        ctx.BeginFrame();
        w().r3d->Clear(background);
        draw();
        ctx.EndFrame();
        return ctx.ReadPixels();
    }
    // Pixel in screen coordinates (origin lower left, as the passes draw).
    static Rgba AtScreen(const Image& img, int x, int y) { return img.At(x, img.height() - 1 - y); }
};

}  // namespace render::testing
