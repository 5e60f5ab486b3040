#pragma once
// The contents of the home scene's reward panels (behaviour in rewards/): the bonus slot
// machine, the gifts panel with the wheel and the chest, the daily tasks with the rewards
// track. Each fills a panel the home scene made (framed, titled, with its close button).
namespace engine {
class GameObject;
}

namespace sicbo {
class HomeSceneUIHandler;
class HomeScreenBouns;
class GiftsPanel;
class SpiningWheel;
class HomeSceneDailyTask;
}  // namespace sicbo

namespace sicbo::scenes {

void BuildBonusPanel(HomeScreenBouns* bonus);
void BuildGiftsPanel(GiftsPanel* gifts);
void BuildSecondWheelPanel(SpiningWheel* wheel);
// The pop-out chest: its button on the home screen and the pane it grows in.
void BuildPopOutChest(engine::GameObject* canvas, HomeSceneUIHandler* home);
void BuildDailyTaskPanel(HomeSceneDailyTask* tasks);

}  // namespace sicbo::scenes
