#pragma once
// Animator: a small state machine of named states with lengths, driven by parameters
// (triggers, booleans, floats, ints), enough for the dice, the win stack and the wheel.
//
// A controller (shared, built by code) lists states, parameters and transitions. Each frame
// (after routines, before LateUpdate) the animator advances the current state's time, takes
// the first transition whose conditions hold (from the current state, then from any state),
// and samples the state's clip onto its object's transforms. A trigger stays set until a
// transition uses it (or ResetTrigger). Transitions are immediate (no blending).
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>

#include "engine/event.h"
#include "engine/object.h"

namespace engine {

// Keyframed local transform values of one object below the animator (path "" = itself).
struct AnimationTrack {
    enum class Property { LocalPosition, LocalRotation, LocalScale, LocalEuler };
    std::string path;
    Property property = Property::LocalPosition;
    struct Key {
        float time;
        glm::vec4 value;  // xyz for position/scale/euler; quaternion xyzw for rotation
    };
    std::vector<Key> keys;  // by rising time
    glm::vec4 Sample(float t) const;
};

struct AnimationClip {
    std::string name;
    float length = 1.0f;
    bool loop = false;
    std::vector<AnimationTrack> tracks;
};

struct AnimatorState {
    std::string name;
    float length = 1.0f;  // seconds at speed 1 (the clip's length when it has a clip)
    bool loop = false;
    float speed = 1.0f;
    std::shared_ptr<const AnimationClip> clip;
};

enum class AnimatorParameterType { Float, Int, Bool, Trigger };

struct AnimatorCondition {
    enum class Mode { If, IfNot, Greater, Less, Equals, NotEqual };
    std::string parameter;
    Mode mode = Mode::If;
    float threshold = 0.0f;
};

struct AnimatorTransition {
    std::string from;  // "" = any state
    std::string to;
    std::vector<AnimatorCondition> conditions;
    bool hasExitTime = false;
    float exitTime = 1.0f;             // normalised time of the from-state
    bool canTransitionToSelf = false;  // any-state transitions only
};

class AnimatorController {
public:
    std::string name;
    std::vector<AnimatorState> states;  // the first is the default state
    std::vector<AnimatorTransition> transitions;
    struct Parameter {
        std::string name;
        AnimatorParameterType type;
        float defaultValue = 0.0f;
    };
    std::vector<Parameter> parameters;

    AnimatorController& AddState(std::string stateName, float length, bool loop = false,
                                 std::shared_ptr<const AnimationClip> clip = nullptr);
    AnimatorController& AddParameter(std::string paramName, AnimatorParameterType type, float defaultValue = 0);
    AnimatorController& AddTransition(AnimatorTransition t);
    const AnimatorState* FindState(std::string_view stateName) const;
    const Parameter* FindParameter(std::string_view paramName) const;
};

struct AnimatorStateInfo {
    std::string name;
    int shortNameHash = 0;
    float length = 0.0f;          // seconds
    float normalizedTime = 0.0f;  // 1 = one full pass
    bool loop = false;
    float speed = 1.0f;
    bool IsName(std::string_view n) const { return name == n; }
};

class Animator : public Behaviour {
public:
    std::shared_ptr<const AnimatorController> controller;
    float speed = 1.0f;
    enum class UpdateMode { Normal, UnscaledTime };
    UpdateMode updateMode = UpdateMode::Normal;
    // Fires with the state name whenever a state is entered.
    Event<const std::string&> stateEntered;

    static int StringToHash(std::string_view name);

    void SetTrigger(std::string_view name);
    void SetTrigger(int hash);
    void ResetTrigger(std::string_view name);
    void ResetTrigger(int hash);
    void SetBool(std::string_view name, bool v);
    void SetBool(int hash, bool v);
    bool GetBool(std::string_view name) const;
    bool GetBool(int hash) const;
    void SetFloat(std::string_view name, float v);
    float GetFloat(std::string_view name) const;
    void SetInteger(std::string_view name, int v);
    int GetInteger(std::string_view name) const;
    bool HasParameter(std::string_view name) const;
    // Clears every trigger that is still set.
    void ResetAllTriggers();

    void Play(std::string_view stateName, float normalizedTime = 0.0f);
    AnimatorStateInfo GetCurrentAnimatorStateInfo(int layer = 0) const;
    float GetCurrentStateLength() const { return GetCurrentAnimatorStateInfo().length; }
    float GetCurrentNormalizedTime() const { return GetCurrentAnimatorStateInfo().normalizedTime; }
    const std::string& currentState() const { return state_; }

    // Frame loop: advance by dt seconds (game or real time by updateMode).
    void Advance(float dt);

    void OnEnable() override;
    void OnDisable() override;

private:
    void EnsureInit();
    void Enter(const AnimatorState& s, float normalizedTime);
    void ApplyClip();
    bool ConditionsHold(const AnimatorTransition& t);
    void ConsumeTriggers(const AnimatorTransition& t);
    const std::string* NameOf(int hash) const;

    std::string state_;
    float stateTime_ = 0.0f;
    std::map<std::string, float, std::less<>> values_;
    std::map<std::string, bool, std::less<>> triggers_;
    const AnimatorController* initFor_ = nullptr;
};

}  // namespace engine
