#pragma once
// A headless engine with a manual clock, a fresh profile store and stand-in services; a
// canvas tagged "canvas" and a GeneralFX with the built-in templates when a test asks.
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>

#include "engine/audio.h"
#include "engine/engine_loop.h"
#include "engine/object.h"
#include "engine/ui.h"
#include "shell/general_fx.h"

namespace sicbo::testing {

class ShellTest : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    // An overlay canvas tagged "canvas" (dialogs move under it).
    engine::GameObject* MakeCanvas();
    // GeneralFX with the built-in templates and the given clips (a frame runs for its Start).
    GeneralFX* MakeFX(const std::vector<std::string>& clipNames = {"popup", "close_button_sound", "click_button_sound",
                                                                   "level_up_sound"});
    engine::NullAudioBackend& audio() { return *engine::Audio::nullBackend(); }
    static engine::Text* ChildText(engine::GameObject* root, int index);

    std::unique_ptr<engine::Harness> harness_;
    std::filesystem::path dir_;
};

}  // namespace sicbo::testing
