#pragma once
// The contents of the rankings panel of the home screen (behaviour in home/): the weekly and
// tournament tabs, each with its all-players and friends boards, the week's countdown, the row
// template, the own-rank rows and the player card. It fills a panel the home scene made
// (framed, titled, with its close button).
namespace sicbo {
class HomeSceneRanking;
}  // namespace sicbo

namespace sicbo::scenes {

void BuildRankingPanel(HomeSceneRanking* ranking);

}  // namespace sicbo::scenes
