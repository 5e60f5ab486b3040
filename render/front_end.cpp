#include "render/front_end.h"

#include "engine/audio.h"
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
    engine::Screen::SetResolution(fe->context_->width(), fe->context_->height());
    if (options.sound) engine::Audio::SetBackend(MixerAudioBackend::Open());
    return fe;
}

FrontEnd::~FrontEnd() {
    // The sound backend may hold chunks of this process's mixer: hand the engine a null one.
    engine::Audio::Reset();
}

std::vector<std::shared_ptr<engine::AudioClip>> FrontEnd::GameClips() { return LoadGameClips(); }

bool FrontEnd::PumpEvents() { return input_.Pump(*context_); }

void FrontEnd::BeginFrame() {
    if (engine::Screen::width != context_->width() || engine::Screen::height != context_->height())
        engine::Screen::SetResolution(context_->width(), context_->height());
    context_->BeginFrame();
    inFrame_ = true;
}

void FrontEnd::DrawFrame() {
    if (!inFrame_) BeginFrame();
    world_->Draw(context_->width(), context_->height());
    canvas_->Draw(*batch_, context_->width(), context_->height(), engine::Time::realtimeSinceStartup);
}

void FrontEnd::EndFrame() {
    if (!inFrame_) return;
    context_->EndFrame();
    cache_->Collect();
    inFrame_ = false;
}

}  // namespace render
