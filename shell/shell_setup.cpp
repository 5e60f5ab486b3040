/*
 * Assembles a scene's effects component, assigning the templates through its PopupTemplates base
 * before adding the clips.
 */
#include "shell/shell_setup.h"

#include "shell/popup_templates.h"
#include "shell/sound_bank.h"

namespace sicbo {

GeneralFX* AddGeneralFX(engine::GameObject* host) {
    auto* fx = host->AddComponent<GeneralFX>();
    static_cast<PopupTemplates&>(*fx) = PopupTemplates::Get();
    fx->audioClips = BuildSoundBank();
    return fx;
}

}  // namespace sicbo
