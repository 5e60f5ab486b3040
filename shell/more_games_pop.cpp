/*
 * Wires the buttons under the pop-up to one handler, which decides by the button's object name
 * whether to open a link and close, only close, or ignore the click.
 */
#include "shell/more_games_pop.h"

#include <string>

#include "engine/application.h"
#include "engine/ui.h"
#include "shell/popup_templates.h"
#include "shell/store_links.h"

namespace sicbo {

void MoreGamesPop::Awake() {
    OnTopOfCanvas(gameObject());
    for (engine::Button* button : gameObject()->GetComponentsInChildren<engine::Button>(true)) {
        const std::string name = button->gameObject()->name;
        button->onClick.Subscribe([this, name] { OnAppIconClick(name); });
    }
}

void MoreGamesPop::OnAppIconClick(std::string_view name) {
    std::string lower(name);
    // Folds ASCII capitals, so a button named "OK" closes the pop-up just as "ok" does.
    for (char& c : lower) {
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    }
    if (lower == "ok") {
        engine::Destroy(gameObject());
    } else if (auto link = store_links::SiblingApp(lower)) {
        engine::Application::OpenURL(*link);
        engine::Destroy(gameObject());
    }
}

}  // namespace sicbo
