// Builder of the provisional "HomeScene" and its header.
#include "scenes/provisional_home.h"

#include <string>

#include "engine/application.h"
#include "engine/assets.h"
#include "engine/graphics.h"
#include "engine/input.h"
#include "engine/prefs.h"
#include "engine/ui.h"
#include "player/csharp_extensions.h"
#include "player/game_var.h"
#include "player/local_player.h"
#include "scenes/scene_builders.h"
#include "scenes/single_player_assets.h"
#include "scenes/ui_kit.h"
#include "shell/general_fx.h"
#include "single/session_upload.h"
#include "single/single_player_lobby.h"
#include "single/table_catalogue.h"

namespace sicbo::scenes {

// The upload comes before the return flags are cleared, so it runs while they still stand as the
// last visit left them.
void ProvisionalHomeHeader::Start() {
    GameVar::Platform = GameVar::kPlatformName;
    // One session upload on every arrival, so that the account learns what the last visit
    // (or the last run, closed at a table) left in the profile.
    UploadUserSession();
    // Clears at most one flag per start, the first found set in this order.
    if (GameVar::isBackfromsingleplayer) {
        GameVar::isBackfromsingleplayer = false;
    } else if (GameVar::isBackFromMultiplayer) {
        GameVar::isBackFromMultiplayer = false;
    } else if (GameVar::isBackfromTournment) {
        GameVar::isBackfromTournment = false;
    } else if (GameVar::isBackefromPrivateRoom) {
        GameVar::isBackefromPrivateRoom = false;
    }
}

// Reads LocalPlayer anew each frame, so code that changes the balance or level need not notify the
// header. Each label is tested, so a header with only some of them works.
void ProvisionalHomeHeader::Update() {
    if (nameText) nameText->text = LocalPlayer::name;
    if (levelText) levelText->text = "LEVEL " + std::to_string(LocalPlayer::level.value());
    if (balanceText) balanceText->text = "$" + CSharpExtensions::ToKMBT(LocalPlayer::balance);
}

// GetKeyDown is true only in the frame the key goes down, so holding Escape goes back once.
void ProvisionalHomeBackKey::Update() {
    if (engine::Input::GetKeyDown(engine::KeyCode::Escape)) goBack();
}

// The open lobby is handled first and returns, so one press cannot both close it and raise the
// quit question. Without a GeneralFX instance the key does nothing when the lobby is closed.
void ProvisionalHomeBackKey::goBack() {
    if (lobby && lobby->isActive) {
        lobby->OnButtonClick("back");
        return;
    }
    GeneralFX* fx = GeneralFX::instance;
    if (!fx) return;
    fx->PlayClip("close_button_sound");
    fx->ShowStaticDialog(
        [] {
            // Stored before Quit, so that the value is set when shutdown begins.
            engine::PlayerPrefs::SetString("firststart", "0");
            engine::Application::Quit();
        },
        [] {}, true);  // an empty no-action: two buttons, and "no" only closes it
}

// Registers the assets first because the lobby's sprites are looked up by key further down.
// Widgets are then created and wired, and the canvas is activated last, when the fields are
// filled.
void BuildProvisionalHomeScene(const SinglePlayerSceneSettings& s) {
    RegisterSinglePlayerAssets(s);
    using engine::Color;
    const Color kBar = Color(0.05f, 0.07f, 0.09f, 0.85f);
    const Color kButton = Color::Bytes(40, 62, 84);

    engine::GameObject* canvas = ui::SceneFrame(Color::Bytes(16, 44, 32), 1.0f);

    engine::GameObject* header =
        ui::Panel(canvas, "Header", {{0.5f, 1.0f}, {0.5f, 1.0f}, {0.0f, 0.0f}, {1920.0f, 110.0f}}, kBar)->gameObject();
    // Anchor and pivot are both at the top middle, so at offset 0 the bar hangs from the screen's
    // upper edge and covers 110 units.
    header->rectTransform()->pivot = {0.5f, 1.0f};
    auto* headerView = header->AddComponent<ProvisionalHomeHeader>();
    headerView->nameText = ui::Label(header, "PlayerName", {{0.0f, 0.5f}, {0.0f, 0.5f}, {40.0f, 0.0f}, {500.0f, 60.0f}}, "", 36,
                                     engine::TextAnchor::MiddleLeft);
    // With the pivot on the left, the offset of 40 is the margin of the label's left edge, not of
    // its centre; the balance mirrors this on the right.
    headerView->nameText->gameObject()->rectTransform()->pivot = {0.0f, 0.5f};
    headerView->levelText = ui::Label(header, "PlayerLevel", {{0.5f, 0.5f}, {0.5f, 0.5f}, {0.0f, 0.0f}, {300.0f, 60.0f}}, "", 36);
    headerView->balanceText = ui::Label(header, "PlayerBalance", {{1.0f, 0.5f}, {1.0f, 0.5f}, {-40.0f, 0.0f}, {400.0f, 60.0f}},
                                        "", 40, engine::TextAnchor::MiddleRight, Color::Bytes(212, 170, 60));
    headerView->balanceText->gameObject()->rectTransform()->pivot = {1.0f, 0.5f};

    engine::Button* offline = ui::Button(canvas, "OfflineButton", {{0.5f, 0.5f}, {0.5f, 0.5f}, {0.0f, 0.0f}, {460.0f, 150.0f}},
                                         "OFFLINE MODE", Color::Bytes(46, 140, 72), 40);

    // An empty root carries the lobby component, so hiding the panel below it does not deactivate
    // the component itself.
    engine::GameObject* lobbyRoot = ui::Node(canvas, "SinglePlayerLobby", {{0.5f, 0.5f}, {0.5f, 0.5f}, {0.0f, 0.0f}, {0.0f, 0.0f}});
    auto* lobby = lobbyRoot->AddComponent<SinglePlayerLobby>();
    lobby->InstantiatingTables = s.InstantiatingTables;
    engine::GameObject* panel =
        ui::Panel(lobbyRoot, "LobbyPanel", {{0.5f, 0.5f}, {0.5f, 0.5f}, {0.0f, -40.0f}, {1500.0f, 820.0f}}, kBar, true)->gameObject();
    ui::Label(panel, "Title", {{0.5f, 1.0f}, {0.5f, 1.0f}, {0.0f, -50.0f}, {800.0f, 60.0f}}, "SINGLE PLAYER", 44);
    lobby->balanceText = ui::Label(panel, "LobbyBalance", {{1.0f, 1.0f}, {1.0f, 1.0f}, {-200.0f, -50.0f}, {300.0f, 60.0f}}, "", 34,
                                   engine::TextAnchor::MiddleRight, Color::Bytes(212, 170, 60));
    lobby->onSprite = engine::Assets::Get<engine::Sprite>(refs::kTableOpen);
    lobby->offSprite = engine::Assets::Get<engine::Sprite>(refs::kTableLocked);
    engine::ObjectRef<SinglePlayerLobby> lobbyRef = lobby;
    for (int i = 0; i < SinglePlayerTables::kCount; ++i) {
        // Six tables to a line, 240 apart, with the line taken from the integer division: table 7
        // gets x = -600 + 240 = -360 and y = 150 - 300 = -150.
        const float x = -600.0f + 240.0f * static_cast<float>(i % 6);
        const float y = 150.0f - 300.0f * static_cast<float>(i / 6);
        // The name doubles as the click's message and counts from 0, while the caption counts from
        // 1: "table7" is shown as TABLE 8.
        const std::string name = "table" + std::to_string(i);
        const auto idx = static_cast<size_t>(i);
        engine::Button* entry = ui::Button(
            panel, name, {{0.5f, 0.5f}, {0.5f, 0.5f}, {x, y}, {220.0f, 260.0f}},
            "TABLE " + std::to_string(i + 1) + "\nLIMIT " + CSharpExtensions::ToKMB(SinglePlayerTables::roomMaxlimit[idx]) +
                "\nLEVEL " + std::to_string(SinglePlayerTables::UnlocAt[idx]),
            Color::white(), 26);
        lobby->tableImages[idx] = entry->GetComponent<engine::Image>();
        entry->onClick.Subscribe([lobbyRef, name] { if (lobbyRef) lobbyRef->OnButtonClick(name); });
    }
    engine::Button* back = ui::Button(panel, "LobbyBack", {{0.0f, 1.0f}, {0.0f, 1.0f}, {110.0f, -50.0f}, {160.0f, 80.0f}}, "BACK",
                                      kButton, 30);
    // The same string that the Escape key sends, so both ways out take one path.
    back->onClick.Subscribe([lobbyRef] { if (lobbyRef) lobbyRef->OnButtonClick("back"); });
    lobby->panel = panel;
    panel->SetActive(false);
    offline->onClick.Subscribe([lobbyRef] { if (lobbyRef) lobbyRef->Display(); });
    // Placed on the canvas, not in the lobby panel, so it does not disappear when that panel is
    // hidden.
    lobby->toastPanel = ui::Node(canvas, "ToastPanel", {{0.5f, 1.0f}, {0.5f, 1.0f}, {0.0f, -300.0f}, {0.0f, 0.0f}});
    // Sits on the header, which this builder leaves active, so the key also works while the lobby
    // is closed.
    header->AddComponent<ProvisionalHomeBackKey>()->lobby = lobby;

    canvas->SetActive(true);
}

}  // namespace sicbo::scenes
