#pragma once
// The window and its OpenGL 3.3 core context (kept to what OpenGL ES 3 also offers), or an
// offscreen context (SDL's "offscreen" video driver on Mesa through EGL) that draws into a
// framebuffer of our own and can be read back — tests, benchmarks and screenshots use it.
#include <memory>
#include <string>

#include "render/image.h"

namespace render {

struct ContextOptions {
    int width = 1280;
    int height = 720;
    std::string title = "Sic Bo";
    bool offscreen = false;
    // With no display to open a window on, carry on offscreen instead of failing.
    bool fallbackToOffscreen = true;
    bool vsync = true;
    bool resizable = true;
    // Multisampling of every pass (0 or 1: none): the edges of the table, the chips and the
    // panels smooth. Offscreen, a multisampled framebuffer resolved by a blit at the end of
    // each frame. On a software rasteriser (Mesa's llvmpipe) four samples cost more than a
    // whole table frame (bench/render/render_scene_bench), so there it is dropped, as is the
    // full look (fullLook()), unless fullLookOnSoftware (pictures drawn one at a time, as the
    // demo's, can afford both).
    int samples = 4;
    bool fullLookOnSoftware = false;
};

class RenderContext {
public:
    // nullptr with the reason in *error when no context can be made (no GL at all).
    static std::unique_ptr<RenderContext> Create(const ContextOptions& options, std::string* error = nullptr);
    ~RenderContext();
    RenderContext(const RenderContext&) = delete;
    RenderContext& operator=(const RenderContext&) = delete;

    // Size of what is drawn, in pixels.
    int width() const { return width_; }
    int height() const { return height_; }
    bool offscreen() const { return offscreen_; }
    // Samples per pixel of the frame's target (0: not multisampled).
    int samples() const { return samples_; }
    // Offscreen: a new count of samples (0: none), the targets made again; false when the
    // count cannot be had (the context then draws without). A window keeps what it was
    // opened with (false).
    bool SetSamples(int samples);
    // "4.5 (Core Profile) Mesa ... | llvmpipe ..."
    std::string description() const;
    // Drawn by the processor (llvmpipe, softpipe), not a graphics card.
    bool software() const;
    // Whether the game dresses itself in its full look: the room (carpet, wood, padded rail)
    // and the panels' look. On a graphics card, or on a software rasteriser when asked; there
    // it costs more than a third of the table's frame, and the plain look keeps the frame rate.
    bool fullLook() const { return fullLook_; }
    // SDL_Window*, for the event pump; nullptr never (offscreen has a hidden window).
    void* nativeWindow() const { return window_; }

    // The framebuffer a frame is drawn into (0: the window's).
    unsigned frameTarget() const { return offscreen_ ? (msFbo_ ? msFbo_ : fbo_) : 0; }
    // Binds the frame's target and viewport. Call once per frame before drawing.
    void BeginFrame();
    // Resolves multisampling; shows the frame (window) or keeps it for ReadPixels (offscreen).
    void EndFrame();
    // What was drawn, top row first: offscreen after EndFrame; in a window before EndFrame
    // (the back buffer is undefined once shown).
    Image ReadPixels();
    // The drawable changed size (window resized) or a new offscreen size is wanted.
    void Resize(int width, int height);
    // Re-reads the window's drawable size (after a resize event); true when it changed.
    bool SyncDrawableSize();
    void SetTitle(const std::string& title);

private:
    RenderContext() = default;
    bool CreateTargets();
    void DestroyTargets();

    void* window_ = nullptr;     // SDL_Window*
    void* glContext_ = nullptr;  // SDL_GLContext
    bool offscreen_ = false;
    int width_ = 0, height_ = 0;
    int samples_ = 0;
    bool fullLook_ = true;
    // Offscreen targets: a resolved colour buffer and, with multisampling, a multisampled one.
    unsigned fbo_ = 0, colour_ = 0, depth_ = 0;
    unsigned msFbo_ = 0, msColour_ = 0, msDepth_ = 0;
};

}  // namespace render
