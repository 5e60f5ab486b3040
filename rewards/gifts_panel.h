#pragma once
// The home screen's gifts panel: two tabs, the spin wheel and the mystery gift. While either
// runs, the tabs cannot be switched and the panel cannot be closed (canToggle).
#include "home/home_panel.h"

namespace engine {
class Text;
}

namespace sicbo {

class GiftsPanel : public HomePanel {
public:
    static inline GiftsPanel* instance = nullptr;

    engine::GameObject* MysteryPanel = nullptr;
    engine::GameObject* SpinPanel = nullptr;
    engine::Text* balance = nullptr;
    bool spinActive = true;
    bool canToggle = true;

    void Awake() override;
    void OnDestroy() override;
    void Update() override;
    void Display() override;
    void Hide() override;
    void Toggle();

private:
    void ShowTab();
};

}  // namespace sicbo
