/*
 * The record is written and the chips credited before the save, so the saved profile holds both. A
 * prize of zero or less still records and saves.
 */
#include "rewards/reward_payout.h"

#include "home/home_scene_ui_handler.h"
#include "player/local_player.h"
#include "player/table_ledger.h"
#include "webapi/core_web_api.h"

namespace sicbo::rewards {

void PayPrize(int64_t chips, const std::function<void()>& record) {
    if (record) record();
    if (chips > 0) TableLedger::PayBonus(chips);
    LocalPlayer::SaveLocalPlayer();
}

void AfterPrize() {
    if (auto* home = HomeSceneUIHandler::instance) home->UpdateSceneUI();
    if (auto* api = CoreWebAPI::instance) api->StartCoroutine(api->Update_Player_Info());
}

}  // namespace sicbo::rewards
