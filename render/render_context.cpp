/*
 * Opens an SDL window with an OpenGL 3.3 core context and gives the renderer a surface to draw
 * each frame on: the window itself, or framebuffers of its own when offscreen. Create settles the
 * video driver first, then the window, the context and the GL functions, since each step depends
 * on the one before. A frame runs from BeginFrame to EndFrame, which either shows it or resolves
 * it for ReadPixels. The size and sample count held here describe what is really in use, and may
 * differ from what was asked for.
 */
#include "render/render_context.h"

#include <SDL2/SDL.h>

#include "engine/log.h"
#include "render/internal/gl_api.h"

namespace render {

using namespace gl;

namespace {
SDL_Window* Win(void* w) { return static_cast<SDL_Window*>(w); }

void* GetProc(const char* name) { return SDL_GL_GetProcAddress(name); }

// Makes sure SDL's video part runs, on the named driver if one is given; a null driver accepts
// whatever already runs. A different running driver is shut down first, because SDL picks its
// driver at initialisation. The reason is written just on failure.
bool InitVideo(const char* driver, std::string* why) {
    if (SDL_WasInit(SDL_INIT_VIDEO)) {
        const char* current = SDL_GetCurrentVideoDriver();
        if (!driver || (current && std::string(current) == driver)) return true;
        SDL_QuitSubSystem(SDL_INIT_VIDEO);
    }
    if (driver) SDL_SetHint(SDL_HINT_VIDEODRIVER, driver);
    if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
        if (why) *why = SDL_GetError();
        return false;
    }
    return true;
}
}  // namespace

// Returns null on failure, with the reason logged and, if error is given, stored there. Window and
// context are put into ctx as soon as they exist, so an early return lets the destructor release
// them.
std::unique_ptr<RenderContext> RenderContext::Create(const ContextOptions& options, std::string* error) {
    auto fail = [&](const std::string& why) {
        engine::LogWarning("render: " + why);
        if (error) *error = why;
        return std::unique_ptr<RenderContext>();
    };
    std::unique_ptr<RenderContext> ctx(new RenderContext());
    const char* envDriver = SDL_getenv("SDL_VIDEODRIVER");
    bool offscreen = options.offscreen || (envDriver && std::string(envDriver) == "offscreen");
    std::string why;
    if (!InitVideo(offscreen ? "offscreen" : nullptr, &why)) {
        // The second try is for a missing display, so it is skipped when offscreen was already
        // what failed or when the caller did not allow it.
        if (offscreen || !options.fallbackToOffscreen) return fail("no video: " + why);
        engine::LogWarning("render: no display (" + why + "), drawing offscreen");
        offscreen = true;
        if (!InitVideo("offscreen", &why)) return fail("no video: " + why);
    }

    // SDL may land on its offscreen driver by itself when no display answers.
    if (const char* driver = SDL_GetCurrentVideoDriver(); driver && std::string(driver) == "offscreen")
        offscreen = true;

    // SDL reads these attributes when it creates the window and context, so they must be set
    // before both.
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_CORE);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
    SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 24);
    SDL_GL_SetAttribute(SDL_GL_STENCIL_SIZE, 8);
    // Offscreen, the samples belong to the framebuffer made in CreateTargets, so the hidden window
    // needs none.
    bool windowSamples = !offscreen && options.samples > 1;
    SDL_GL_SetAttribute(SDL_GL_MULTISAMPLEBUFFERS, windowSamples ? 1 : 0);
    SDL_GL_SetAttribute(SDL_GL_MULTISAMPLESAMPLES, windowSamples ? options.samples : 0);

    Uint32 flags = SDL_WINDOW_OPENGL | SDL_WINDOW_ALLOW_HIGHDPI;
    if (offscreen)
        flags |= SDL_WINDOW_HIDDEN;
    else if (options.resizable)
        flags |= SDL_WINDOW_RESIZABLE;
    int w = std::max(1, options.width), h = std::max(1, options.height);
    SDL_Window* window =
        SDL_CreateWindow(options.title.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, w, h, flags);
    if (!window && windowSamples) {
        // Some drivers refuse multisampled windows: ask again without.
        SDL_GL_SetAttribute(SDL_GL_MULTISAMPLEBUFFERS, 0);
        SDL_GL_SetAttribute(SDL_GL_MULTISAMPLESAMPLES, 0);
        window = SDL_CreateWindow(options.title.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, w, h, flags);
    }
    if (!window) return fail(std::string("no window: ") + SDL_GetError());
    ctx->window_ = window;
    SDL_GLContext gl = SDL_GL_CreateContext(window);
    if (!gl) return fail(std::string("no OpenGL 3.3 core context: ") + SDL_GetError());
    ctx->glContext_ = gl;
    const char* missing = nullptr;
    // The functions can be looked up now because creating the context made it current. The
    // software check below already calls one of them.
    if (!gl::Load(&GetProc, &missing)) return fail(std::string("OpenGL lacks ") + (missing ? missing : "?"));
    const bool keepSamples = options.fullLookOnSoftware || !ctx->software();
    ctx->fullLook_ = keepSamples;
    if (windowSamples && !keepSamples) {
        // A multisampled window drawn by the processor misses the frame budget: open it
        // again without.
        SDL_GL_DeleteContext(gl);
        SDL_DestroyWindow(window);
        // Both handles are cleared at once, so that if reopening fails the destructor does not
        // release them a second time.
        ctx->glContext_ = nullptr;
        ctx->window_ = nullptr;
        SDL_GL_SetAttribute(SDL_GL_MULTISAMPLEBUFFERS, 0);
        SDL_GL_SetAttribute(SDL_GL_MULTISAMPLESAMPLES, 0);
        window = SDL_CreateWindow(options.title.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, w, h, flags);
        if (!window) return fail(std::string("no window: ") + SDL_GetError());
        ctx->window_ = window;
        gl = SDL_GL_CreateContext(window);
        if (!gl) return fail(std::string("no OpenGL 3.3 core context: ") + SDL_GetError());
        ctx->glContext_ = gl;
        // The addresses are fetched again, as on some platforms they belong to one context.
        if (!gl::Load(&GetProc, &missing)) return fail(std::string("OpenGL lacks ") + (missing ? missing : "?"));
    }
    ctx->offscreen_ = offscreen;
    // One sample or fewer counts as none and is stored as 0. Offscreen this is a request that
    // CreateTargets may lower; on a window it is replaced below by what the driver granted.
    ctx->samples_ = options.samples > 1 && keepSamples ? options.samples : 0;
    if (offscreen) {
        ctx->width_ = w;
        ctx->height_ = h;
        if (!ctx->CreateTargets()) return fail("offscreen framebuffer incomplete");
    } else {
        int got = 0;
        SDL_GL_GetAttribute(SDL_GL_MULTISAMPLESAMPLES, &got);
        ctx->samples_ = got > 1 ? got : 0;
        SDL_GL_SetSwapInterval(options.vsync ? 1 : 0);
        // The drawable size in pixels can exceed the window's size on high-density displays, so it
        // is asked for instead of using w and h.
        ctx->SyncDrawableSize();
    }
    engine::Log("render: " + ctx->description() + (offscreen ? " (offscreen)" : ""));
    return ctx;
}

// The framebuffers go before the context that owns them, and the context before its window.
RenderContext::~RenderContext() {
    if (glContext_) {
        DestroyTargets();
        SDL_GL_DeleteContext(static_cast<SDL_GLContext>(glContext_));
    }
    if (window_) SDL_DestroyWindow(Win(window_));
}

std::string RenderContext::description() const {
    auto str = [](GLenum what) {
        const GLubyte* s = glGetString(what);
        return s ? std::string(reinterpret_cast<const char*>(s)) : std::string("?");
    };
    return str(GL_VERSION) + " | " + str(GL_RENDERER);
}

// Looks for the names of known software renderers within the driver's renderer string. It needs a
// current context and loaded functions.
bool RenderContext::software() const {
    const GLubyte* r = glGetString(GL_RENDERER);
    const std::string renderer = r ? reinterpret_cast<const char*>(r) : "";
    for (const char* name : {"llvmpipe", "softpipe", "SwiftShader", "Software Rasterizer"})
        if (renderer.find(name) != std::string::npos) return true;
    return false;
}

// Builds the plain framebuffer that frames are read from and, with more than one sample, a
// multisampled one to draw into. It returns false just when the plain one is incomplete: if
// multisampling fails, samples_ drops to 0 and drawing goes on without it. Old targets are
// released first, so it also serves for changes of size.
bool RenderContext::CreateTargets() {
    DestroyTargets();
    glGenFramebuffers(1, &fbo_);
    glBindFramebuffer(GL_FRAMEBUFFER, fbo_);
    glGenRenderbuffers(1, &colour_);
    glBindRenderbuffer(GL_RENDERBUFFER, colour_);
    glRenderbufferStorage(GL_RENDERBUFFER, GL_RGBA8, width_, height_);
    glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, colour_);
    glGenRenderbuffers(1, &depth_);
    glBindRenderbuffer(GL_RENDERBUFFER, depth_);
    glRenderbufferStorage(GL_RENDERBUFFER, GL_DEPTH24_STENCIL8, width_, height_);
    glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_STENCIL_ATTACHMENT, GL_RENDERBUFFER, depth_);
    bool ok = glCheckFramebufferStatus(GL_FRAMEBUFFER) == GL_FRAMEBUFFER_COMPLETE;
    if (ok && samples_ > 1) {
        GLint most = 0;
        glGetIntegerv(GL_MAX_SAMPLES, &most);
        // A request beyond the driver's limit is lowered, not refused: 16 with a limit of 8
        // becomes 8.
        samples_ = std::min(samples_, static_cast<int>(most));
    }
    if (ok && samples_ > 1) {
        glGenFramebuffers(1, &msFbo_);
        glBindFramebuffer(GL_FRAMEBUFFER, msFbo_);
        glGenRenderbuffers(1, &msColour_);
        glBindRenderbuffer(GL_RENDERBUFFER, msColour_);
        glRenderbufferStorageMultisample(GL_RENDERBUFFER, samples_, GL_RGBA8, width_, height_);
        glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, msColour_);
        glGenRenderbuffers(1, &msDepth_);
        glBindRenderbuffer(GL_RENDERBUFFER, msDepth_);
        glRenderbufferStorageMultisample(GL_RENDERBUFFER, samples_, GL_DEPTH24_STENCIL8, width_, height_);
        glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_STENCIL_ATTACHMENT, GL_RENDERBUFFER, msDepth_);
        if (glCheckFramebufferStatus(GL_FRAMEBUFFER) != GL_FRAMEBUFFER_COMPLETE) {
            engine::LogWarning("render: no multisampling offscreen; drawing without");
            glDeleteFramebuffers(1, &msFbo_);
            glDeleteRenderbuffers(1, &msColour_);
            glDeleteRenderbuffers(1, &msDepth_);
            msFbo_ = msColour_ = msDepth_ = 0;
            samples_ = 0;
        }
    }
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    return ok;
}

// Tells whether exactly the wanted count is in use. If the driver allows 8, asking for 16 returns
// false but leaves 8 working; asking for 1 means none. A window's samples are fixed at its
// creation, so there it returns false and changes nothing.
bool RenderContext::SetSamples(int samples) {
    if (!offscreen_) return false;
    samples_ = samples > 1 ? samples : 0;
    const int wanted = samples_;
    CreateTargets();
    return samples_ == wanted;
}

void RenderContext::DestroyTargets() {
    // Without loaded functions no target can have been made, and the delete calls could not be
    // used.
    if (!gl::Loaded()) return;
    unsigned fbos[] = {fbo_, msFbo_};
    unsigned rbs[] = {colour_, depth_, msColour_, msDepth_};
    for (unsigned f : fbos)
        if (f) glDeleteFramebuffers(1, &f);
    for (unsigned r : rbs)
        if (r) glDeleteRenderbuffers(1, &r);
    // Zero marks "not made", which lets the next call skip these and tells EndFrame whether there
    // is anything to resolve.
    fbo_ = colour_ = depth_ = msFbo_ = msColour_ = msDepth_ = 0;
}

void RenderContext::BeginFrame() {
    SDL_GL_MakeCurrent(Win(window_), static_cast<SDL_GLContext>(glContext_));
    glBindFramebuffer(GL_FRAMEBUFFER, frameTarget());
    glViewport(0, 0, width_, height_);
}

void RenderContext::EndFrame() {
    if (offscreen_) {
        if (msFbo_) {
            glBindFramebuffer(GL_READ_FRAMEBUFFER, msFbo_);
            glBindFramebuffer(GL_DRAW_FRAMEBUFFER, fbo_);
            // Averages the samples into the plain framebuffer. Both have the same size, as a
            // multisampled blit requires, and just the colour is copied since nobody reads the
            // depth afterwards.
            glBlitFramebuffer(0, 0, width_, height_, 0, 0, width_, height_, GL_COLOR_BUFFER_BIT, GL_NEAREST);
        }
        glBindFramebuffer(GL_FRAMEBUFFER, fbo_);
        // Offscreen frames are only seen through ReadPixels; wait so a frame's time is its
        // whole cost, as on a display.
        glFinish();
    } else {
        SDL_GL_SwapWindow(Win(window_));
    }
}

// Offscreen, call this after EndFrame, which resolves the samples into fbo_. On a window, call it
// before, because the back buffer's contents are undefined once swapped. OpenGL's first row is the
// bottom one, hence the flip.
Image RenderContext::ReadPixels() {
    Image img(width_, height_);
    if (offscreen_) {
        glBindFramebuffer(GL_READ_FRAMEBUFFER, fbo_);
    } else {
        glBindFramebuffer(GL_READ_FRAMEBUFFER, 0);
        glReadBuffer(GL_BACK);
    }
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(0, 0, width_, height_, GL_RGBA, GL_UNSIGNED_BYTE, img.data());
    return img.FlippedVertically();
}

// Sizes below 1 are raised to 1, and an unchanged size returns without rebuilding anything.
// Offscreen the targets are made anew, so the last frame's picture is lost.
void RenderContext::Resize(int width, int height) {
    width = std::max(1, width);
    height = std::max(1, height);
    if (width == width_ && height == height_) return;
    if (offscreen_) {
        width_ = width;
        height_ = height;
        SDL_SetWindowSize(Win(window_), width, height);
        CreateTargets();
    } else {
        SDL_SetWindowSize(Win(window_), width, height);
        SyncDrawableSize();
    }
}

// Takes over the window's size in pixels and tells whether it differed from the one held. The
// stored size stays at least 1 even when the window reports 0. Offscreen the size is set by Create
// and Resize alone, so nothing is read.
bool RenderContext::SyncDrawableSize() {
    if (offscreen_) return false;
    int w = 0, h = 0;
    SDL_GL_GetDrawableSize(Win(window_), &w, &h);
    bool changed = w != width_ || h != height_;
    width_ = std::max(1, w);
    height_ = std::max(1, h);
    return changed;
}

void RenderContext::SetTitle(const std::string& title) { SDL_SetWindowTitle(Win(window_), title.c_str()); }

}  // namespace render
