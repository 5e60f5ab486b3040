// Frame time of the table at 1280 × 720, offscreen: an empty frame (clear and finish) and a
// busy table (felt, rail, ~60 chips in stacks, three dice, labels), measured side by side
// in the same run. Median and 99th percentile of each, and their ratio.
//
//   LP_NUM_THREADS=2 taskset -c 0,1 render_frame_bench [frames] [width] [height] [picture.png]
#include <algorithm>
#include <chrono>
#include <ctime>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <vector>

#include "render/felt_layout_file.h"
#include "render/render_context.h"
#include "render/table_preview.h"

using namespace render;

namespace {
struct Stats {
    double median, p99, mean;
    double cpuPerFrame;  // CPU time of all the process's threads (llvmpipe's too)
};

double CpuMs() {
    timespec ts{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &ts);
    return ts.tv_sec * 1e3 + ts.tv_nsec / 1e6;
}

Stats Measure(RenderContext& ctx, int frames, const std::function<void()>& draw) {
    std::vector<double> ms;
    double cpuStart = 0;
    for (int i = 0; i < frames + 5; ++i) {
        if (i == 5) cpuStart = CpuMs();
        auto t0 = std::chrono::steady_clock::now();
        ctx.BeginFrame();
        draw();
        ctx.EndFrame();  // waits for the frame to finish
        double t = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count();
        if (i >= 5) ms.push_back(t);  // the first frames compile shaders and upload textures
    }
    std::sort(ms.begin(), ms.end());
    double sum = 0;
    for (double v : ms) sum += v;
    size_t p99 = std::min(ms.size() - 1, static_cast<size_t>(ms.size() * 0.99));
    return {ms[ms.size() / 2], ms[p99], sum / ms.size(), (CpuMs() - cpuStart) / frames};
}
}  // namespace

int main(int argc, char** argv) {
    int frames = argc > 1 ? std::max(10, std::atoi(argv[1])) : 200;
    ContextOptions options;
    options.offscreen = true;
    options.width = argc > 2 ? std::atoi(argv[2]) : 1280;
    options.height = argc > 3 ? std::atoi(argv[3]) : 720;
    std::string why;
    auto ctx = RenderContext::Create(options, &why);
    if (!ctx) {
        std::fprintf(stderr, "no OpenGL context: %s\n", why.c_str());
        return 1;
    }
    auto layout = LoadFeltLayout(std::string(SICBO_SOURCE_DIR) + "/assets/layouts/singleplayer.json");
    if (!layout) return 1;
    GpuCache cache;
    Renderer3D r3d(cache);
    Batch2D batch(cache);
    TextRenderer text(cache, FontLibrary::Default());
    TablePreview table(cache, text, *layout);
    const char* threads = std::getenv("LP_NUM_THREADS");
    std::printf("render_frame_bench: %s, %dx%d, %d frames, LP_NUM_THREADS=%s, %d chips\n", ctx->description().c_str(),
                ctx->width(), ctx->height(), frames, threads ? threads : "(all cores)", table.chipCount());
    Stats empty = Measure(*ctx, frames, [&] { r3d.Clear({0, 0, 0, 1}); });
    Stats busy = Measure(*ctx, frames, [&] { table.Draw(r3d, batch, ctx->width(), ctx->height()); });
    std::printf("%-12s median %7.2f ms   p99 %7.2f ms   mean %7.2f ms   cpu %7.2f ms/frame\n", "empty frame",
                empty.median, empty.p99, empty.mean, empty.cpuPerFrame);
    std::printf(
        "%-12s median %7.2f ms   p99 %7.2f ms   mean %7.2f ms   cpu %7.2f ms/frame   (%d 3D draws, %d 2D batches)\n",
        "busy table", busy.median, busy.p99, busy.mean, busy.cpuPerFrame, r3d.drawCalls(), batch.drawCalls());
    std::printf("busy / empty: median %.1fx\n", busy.median / std::max(empty.median, 1e-3));
    if (argc > 4) {
        ctx->BeginFrame();
        table.Draw(r3d, batch, ctx->width(), ctx->height());
        ctx->EndFrame();
        if (!ctx->ReadPixels().WritePng(argv[4])) return 1;
    }
    return 0;
}
