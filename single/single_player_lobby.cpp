/*
 * Runs the lobby panel: shows the balance, draws each table's lock from the player's level and
 * turns button names into joins. A click goes from OnButtonClick through TableJoinClick, which
 * checks the index and the level, to onJoinTable, which writes the choice into GameVar and loads
 * the next scene. Lock pictures change only when SetTableLocks runs, whereas a click tests the
 * level afresh.
 */
#include "single/single_player_lobby.h"

#include <string>

#include "engine/scene.h"
#include "engine/ui.h"
#include "player/csharp_extensions.h"
#include "player/game_var.h"
#include "player/local_player.h"
#include "single/table_fx.h"
#include "single/table_messages.h"

namespace sicbo {

void SinglePlayerLobby::Awake() { instance = this; }

void SinglePlayerLobby::OnDestroy() {
    if (instance == this) instance = nullptr;
}

void SinglePlayerLobby::Display() {
    isActive = true;
    SetTableLocks();
    if (balanceText) balanceText->text = "$" + CSharpExtensions::ToKMBT(LocalPlayer::balance);
    (panel ? panel : gameObject())->SetActive(true);
}

void SinglePlayerLobby::Hide() {
    isActive = false;
    // onJoinTable sets this flag, and while it is true the panel closes without the sound.
    if (!GameVar::isBackfromsingleplayer) table_fx::PlayClip("close_button_sound");
    (panel ? panel : gameObject())->SetActive(false);
}

void SinglePlayerLobby::updatesingleplayerlobby() { SetTableLocks(); }

void SinglePlayerLobby::SetTableLocks() {
    for (int i = 0; i < SinglePlayerTables::kCount; ++i) {
        const bool on = SinglePlayerTables::IsUnlocked(i, LocalPlayer::level);
        // Kept apart from the picture, so ShowsUnlocked can answer even for an entry that has no
        // image.
        unlockedShown_[static_cast<size_t>(i)] = on;
        if (engine::Image* image = tableImages[static_cast<size_t>(i)]) image->sprite = on ? onSprite : offSprite;
    }
}

bool SinglePlayerLobby::ShowsUnlocked(int tableno) const {
    return SinglePlayerTables::IsTable(tableno) && unlockedShown_[static_cast<size_t>(tableno)];
}

void SinglePlayerLobby::TableJoinClick(int tableno) {
    if (!SinglePlayerTables::IsTable(tableno)) {
        GameVar::LogString("TableJoinClick: no table " + std::to_string(tableno));
        return;
    }
    if (SinglePlayerTables::IsUnlocked(tableno, LocalPlayer::level)) {
        onJoinTable(tableno);
    } else {
        table_fx::ShowToast(
            std::string(messages::kLobbyLocked) +
                CSharpExtensions::ToKMBT(SinglePlayerTables::roomMaxlimit[static_cast<size_t>(tableno)]),
            2.0f, toastPanel);
    }
}

void SinglePlayerLobby::onJoinTable(int tableno) {
    // Checked again because this method is public and uses the number as an index below.
    if (!SinglePlayerTables::IsTable(tableno)) return;
    table_fx::StopClip("lobbymusic");
    GameVar::isBackfromsingleplayer = true;
    GameVar::SinglePlayerTableno = tableno;
    GameVar::joinedUpperLimit = SinglePlayerTables::roomMaxlimit[static_cast<size_t>(tableno)];
    engine::SceneManager::LoadScene(InstantiatingTables ? "SinglePlayerScene3DSplash" : "SinglePlayerScene3D");
}

void SinglePlayerLobby::OnButtonClick(const std::string& btnName) {
    if (btnName == "back") {
        Hide();
        return;
    }
    if (btnName.rfind("table", 0) == 0) {
        // "table10" leaves "10". At most two digits reach std::stoi, so it can neither overflow
        // nor throw; "table99" gets through here and is turned away by TableJoinClick.
        const std::string digits = btnName.substr(5);
        if (!digits.empty() && digits.size() <= 2 && digits.find_first_not_of("0123456789") == std::string::npos)
            TableJoinClick(std::stoi(digits));
    }
}

}  // namespace sicbo
