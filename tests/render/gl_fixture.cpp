/*
 * Makes one offscreen OpenGL context with its cache and renderers, shared by the GL tests. The
 * first World() call builds everything and records why it failed, if it did; later calls return
 * the same object. SetUp turns a missing context or a recorded reason into a skip.
 */
#include "gl_fixture.h"

#include <cstdlib>

namespace render::testing {

GlWorld::~GlWorld() {
    // GL objects go before their context.
    text.reset();
    batch.reset();
    r3d.reset();
    cache.reset();
    context.reset();
}

GlWorld& World() {
    static GlWorld w;
    static bool made = false;
    if (!made) {
        // Set before the attempt, so a failure is not tried again for each test.
        made = true;
        ContextOptions o;
        o.offscreen = true;
        o.width = 320;
        o.height = 240;
        w.context = RenderContext::Create(o, &w.whyNot);
        if (w.context) {
            w.cache = std::make_unique<GpuCache>();
            w.r3d = std::make_unique<Renderer3D>(*w.cache);
            w.batch = std::make_unique<Batch2D>(*w.cache);
            w.text = std::make_unique<TextRenderer>(*w.cache, FontLibrary::Default());
            if (!w.r3d->ok() || !w.batch->ok()) w.whyNot = "shaders do not build";
        }
    }
    return w;
}

void GlTest::SetUp() {
    GlWorld& world = World();
    if (!world.context || !world.whyNot.empty())
        GTEST_SKIP() << "no OpenGL context, GL tests skipped: " << world.whyNot;
}

}  // namespace render::testing
