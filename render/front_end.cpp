#include "render/front_end.h"

#include <SDL2/SDL.h>

#include "engine/audio.h"
#include "engine/clipboard.h"
#include "engine/screen.h"
#include "engine/time.h"
#include "render/mixer_backend.h"
#include "render/sound_synth.h"

namespace render {

std::unique_ptr<FrontEnd> FrontEnd::Create(const FrontEndOptions& options, std::string* error) {
    std::unique_ptr<FrontEnd> fe(new FrontEnd());
    fe->context_ = RenderContext::Create(options.context, error);
    if (!fe->context_) return nullptr;
    fe->cache_ = std::make_unique<GpuCache>();
    fe->r3d_ = std::make_unique<Renderer3D>(*fe->cache_);
    fe->batch_ = std::make_unique<Batch2D>(*fe->cache_);
    if (!fe->r3d_->ok() || !fe->batch_->ok()) {
        if (error) *error = "the renderer's shaders do not build";
        return nullptr;
    }
    fe->text_ = std::make_unique<TextRenderer>(*fe->cache_, FontLibrary::Default());
    fe->world_ = std::make_unique<WorldRenderer>(*fe->r3d_);
    fe->canvas_ = std::make_unique<CanvasRenderer>(*fe->cache_, *fe->text_);
    fe->canvas_->SetPanelLook(fe->context_->fullLook());
    engine::Screen::SetResolution(fe->context_->width(), fe->context_->height());
    if (options.sound) engine::Audio::SetBackend(MixerAudioBackend::Open());
    // The window system's clipboard (SDL keeps one of its own where the video driver has none).
    engine::Clipboard::SetBackend({[](const std::string& text) { return SDL_SetClipboardText(text.c_str()) == 0; },
                                   [] {
                                       char* text = SDL_GetClipboardText();
                                       std::string copy = text ? text : "";
                                       SDL_free(text);
                                       return copy;
                                   }});
    return fe;
}

FrontEnd::~FrontEnd() {
    // The sound backend may hold chunks of this process's mixer: hand the engine a null one.
    engine::Audio::Reset();
    engine::Clipboard::SetBackend({});
}

std::vector<std::shared_ptr<engine::AudioClip>> FrontEnd::GameClips() { return LoadGameClips(); }

bool FrontEnd::PumpEvents() {
    const bool open = input_.Pump(*context_);
    if (input_.TakeRedrawRequest()) redrawAsked_ = true;
    return open;
}

void FrontEnd::BeginFrame() {
    if (engine::Screen::width != context_->width() || engine::Screen::height != context_->height())
        engine::Screen::SetResolution(context_->width(), context_->height());
    context_->BeginFrame();
    inFrame_ = true;
    skipped_ = false;
}

void FrontEnd::DrawPasses() {
    world_->Draw(context_->width(), context_->height());
    canvas_->Draw(*batch_, context_->width(), context_->height(), engine::Time::realtimeSinceStartup);
}

uint64_t FrontEnd::FrameFingerprint() {
    FrameSignature signature;
    r3d_->Record(&signature);
    batch_->Record(&signature);
    DrawPasses();
    r3d_->Record(nullptr);
    batch_->Record(nullptr);
    // Pictures uploaded anew (a texture's pixels, a mesh, glyphs) change what the same calls draw.
    signature.Add(cache_->uploads());
    signature.Add(static_cast<uint64_t>(text_->glyphCount()));
    signature.Add(text_->atlasGeneration());
    signature.Add(context_->width());
    signature.Add(context_->height());
    return signature.value();
}

void FrontEnd::DrawFrame() {
    if (!inFrame_) BeginFrame();
    if (drawOnlyChanges_) {
        // A screen that has rested for a while is looked at on every kLookEvery-th frame only
        // (taking the fingerprint is most of what a frame at rest costs); what the player does
        // and the window's events draw at once, and whatever moves is drawn every frame again.
        const bool look = redrawAsked_ || stillFrames_ < kStillFrames || stillFrames_ % kLookEvery == 0;
        const uint64_t fingerprint = look ? FrameFingerprint() : lastFingerprint_;
        if (fingerprint == lastFingerprint_ && !redrawAsked_) {
            skipped_ = true;
            ++framesKept_;
            ++stillFrames_;
            return;
        }
        lastFingerprint_ = fingerprint;
        stillFrames_ = 0;
    }
    redrawAsked_ = false;
    skipped_ = false;
    DrawPasses();
    ++framesDrawn_;
}

void FrontEnd::EndFrame() {
    if (!inFrame_) return;
    if (!skipped_) context_->EndFrame();
    cache_->Collect();
    inFrame_ = false;
}

}  // namespace render
