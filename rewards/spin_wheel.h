#pragma once
// The daily spin wheel: twelve chip prizes by level band, once every 24 hours. The wheel turns
// in four rounds that slow step by step and stops on a segment whose prize is paid.
// SpinWheelAnimation lives on the gifts panel's wheel tab; SpiningWheel is the second, simpler
// wheel panel (its own panel, its own level bands, a toast for the result, a cancel button).
#include <array>
#include <cstdint>
#include <string>

#include "engine/object.h"
#include "engine/routine.h"
#include "home/home_panel.h"
#include "rewards/prize_tables.h"

namespace engine {
class Text;
class Transform;
}  // namespace engine

namespace sicbo {

// The spin both wheels share: the steps of PlanSpin on the wheel's transform, with their
// sounds and pauses. The wheel keeps its angle from one spin to the next.
class WheelSpinner {
public:
    engine::Transform* spinWheel = nullptr;
    float angle = 0.0f;  // degrees about the wheel's forward axis
    // Runs one spin from a first draw of randomVal; leaves `angle` on the stopping segment.
    engine::Routine Spin(int randomVal);
    int Segment() const { return rewards::SegmentAt(angle); }
    void Show() const;
};

class SpinWheelAnimation : public engine::Behaviour {
public:
    static inline SpinWheelAnimation* instance = nullptr;

    engine::GameObject* availablePanel = nullptr;
    engine::GameObject* congratsPanel = nullptr;
    engine::Text* congratsText = nullptr;
    engine::GameObject* notAvailablePanel = nullptr;
    engine::Text *timeLeftHoursText = nullptr, *timeLeftMinutesText = nullptr, *timeLeftSecondsText = nullptr;
    float TimeInterval = 0.001f;
    int RandomVal = 0;
    bool Allow = true;
    engine::GameObject* SpinWheelButtonEnable = nullptr;
    std::array<engine::Text*, 12> SpinWheelText{};
    WheelSpinner spinWheel;

    int64_t lastPrize = 0;  // the prize of the last spin, for tests

    void Awake() override;
    void OnDestroy() override;
    void Update() override;
    void Display();
    void OnSpinButtonClicked();
    void HideCongratsPanel();
    const rewards::WheelRow& GetSpinWheelBonusArray() const;
    void SetGiftTime();
    void CheckAndSetMysteryGift();
    bool spinning() const { return spinning_; }

private:
    engine::Routine SpinAndPay();
    bool spinning_ = false;
};

class SpiningWheel : public HomePanel {
public:
    static inline SpiningWheel* instance = nullptr;

    engine::GameObject* SpinWheelCancelButton = nullptr;
    engine::GameObject* SpinWheelButtonEnable = nullptr;
    std::array<engine::Text*, 12> SpinWheelText{};
    WheelSpinner spinWheel;
    bool Allow = false;
    int64_t lastPrize = 0;

    void Awake() override;
    void OnDestroy() override;
    void DisplaySpinPanel();
    void HideSpiningWheelPanel();
    void OnSpinButtonClicked();
    void OnCancelButtonClicked();
    void Display() override { DisplaySpinPanel(); }
    const rewards::WheelRow& GetSpinWheelBonusArray() const;

private:
    engine::Routine SpinAndPay();
};

}  // namespace sicbo
