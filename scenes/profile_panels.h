#pragma once
// The contents of the player's own panels of the home screen (behaviour in home/): the
// statistics with the profile editor, the settings, the rules page and the feedback chat.
// Each fills a panel the home scene made (framed, titled, with its close button).
namespace sicbo {
class HomeSceneRules;
class HomeSceneSettings;
class HomeScreenFeedback;
class HomeScreenStatistcs;
}  // namespace sicbo

namespace sicbo::scenes {

void BuildStatisticsPanel(HomeScreenStatistcs* stats);
void BuildSettingsPanel(HomeSceneSettings* settings);
void BuildRulesPanel(HomeSceneRules* rules);
void BuildFeedbackPanel(HomeScreenFeedback* feedback);

}  // namespace sicbo::scenes
