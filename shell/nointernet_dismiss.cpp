/*
 * Connects the click of each child button named "Dismiss" to onDismiss, which destroys the object
 * this component sits on.
 */
#include "shell/nointernet_dismiss.h"

#include "engine/ui.h"

namespace sicbo {

void NointernetDismiss::Awake() {
    for (engine::Button* button : gameObject()->GetComponentsInChildren<engine::Button>(true)) {
        if (button->gameObject()->name == "Dismiss") button->onClick.Subscribe([this] { onDismiss(); });
    }
}

void NointernetDismiss::onDismiss() { engine::Destroy(gameObject()); }

}  // namespace sicbo
