/*
 * Runs the animators' state machines: each frame moves the current state's time on, looks for a
 * transition to take and writes the clip's pose to transforms. Enabled animators sit in one shared
 * list, which AdvanceAnimators walks once per call. Parameters are kept per animator, triggers in
 * one map and numeric values in another, and both are filled from the shared controller by
 * EnsureInit. Setters only store values; they take effect when Advance next tests the transitions.
 * Play and Advance both change state through Enter, so the pose and the event come in the same
 * order either way.
 */
#include "engine/animator.h"

#include <algorithm>
#include <cmath>

#include "engine/live_list.h"
#include "engine/log.h"
#include "engine/time.h"
#include "engine/world.h"

namespace engine {
namespace {
detail::LiveList<Animator>& Live() {
    static detail::LiveList<Animator> v;
    return v;
}
}  // namespace

void detail::AdvanceAnimators() {
    auto& w = W();
    ++w.busy;
    // The loop runs over a copy, so handlers that enable or disable animators change the live list
    // without disturbing it. One disabled earlier in the same pass is still in the copy, hence the
    // check below.
    auto list = Live().items();  // an animator may be disabled by a state-entered handler
    for (Animator* a : list) {
        if (!a->isActiveAndEnabled()) continue;
        a->Advance(a->updateMode == Animator::UpdateMode::UnscaledTime ? Time::unscaledDeltaTime : Time::deltaTime);
    }
    --w.busy;
}
void detail::ResetAnimators() { Live().Clear(); }

glm::vec4 AnimationTrack::Sample(float t) const {
    if (keys.empty()) return glm::vec4(0.0f);
    if (t <= keys.front().time) return keys.front().value;
    if (t >= keys.back().time) return keys.back().value;
    // Finds the first key later than t. The two early returns put t strictly between the first and
    // last key, so the result is neither begin nor end and it - 1 is valid. With keys at 0, 1 and
    // 3 and t = 2, b is the key at 3, a the one at 1, and f is 0.5. The keys must be sorted by
    // time.
    auto it = std::upper_bound(keys.begin(), keys.end(), t, [](float v, const Key& k) { return v < k.time; });
    const Key& b = *it;
    const Key& a = *(it - 1);
    float span = b.time - a.time;
    float f = span > 0 ? (t - a.time) / span : 1.0f;
    if (property == Property::LocalRotation) {
        // Keys hold quaternions as xyzw, while this glm constructor takes w first; the return
        // below puts them back in key order.
        glm::quat qa(a.value.w, a.value.x, a.value.y, a.value.z), qb(b.value.w, b.value.x, b.value.y, b.value.z);
        glm::quat q = glm::slerp(qa, qb, f);
        return {q.x, q.y, q.z, q.w};
    }
    return a.value + (b.value - a.value) * f;
}

AnimatorController& AnimatorController::AddState(std::string stateName, float length, bool loop,
                                                 std::shared_ptr<const AnimationClip> clip) {
    AnimatorState s;
    s.name = std::move(stateName);
    // A clip's own length wins over the argument: length 2 with a 1.5 second clip gives 1.5. It
    // must be read before the clip is moved from below.
    s.length = clip ? clip->length : length;
    s.loop = loop;
    s.clip = std::move(clip);
    states.push_back(std::move(s));
    return *this;
}

AnimatorController& AnimatorController::AddParameter(std::string paramName, AnimatorParameterType type,
                                                     float defaultValue) {
    parameters.push_back({std::move(paramName), type, defaultValue});
    return *this;
}

AnimatorController& AnimatorController::AddTransition(AnimatorTransition t) {
    transitions.push_back(std::move(t));
    return *this;
}

// Of several states with one name the first is found. The pointer goes into the states vector, so
// adding a state can invalidate it.
const AnimatorState* AnimatorController::FindState(std::string_view n) const {
    for (const auto& s : states)
        if (s.name == n) return &s;
    return nullptr;
}

const AnimatorController::Parameter* AnimatorController::FindParameter(std::string_view n) const {
    for (const auto& p : parameters)
        if (p.name == n) return &p;
    return nullptr;
}

// The unsigned arithmetic wraps by design, and the result may be negative as an int: an empty name
// gives 2166136261, which becomes -2128831035.
int Animator::StringToHash(std::string_view name) {
    uint32_t h = 2166136261u;  // FNV-1a
    for (unsigned char c : name) {
        h ^= c;
        h *= 16777619u;
    }
    return static_cast<int>(h);
}

void Animator::OnEnable() {
    Live().Add(this);
    EnsureInit();
}
void Animator::OnDisable() { Live().Remove(this); }

// Does its work once per controller, recognised by address, so callers can call it freely.
// Assigning another controller makes the next call drop all parameter values and start again in
// the new one's first state.
void Animator::EnsureInit() {
    if (!controller || initFor_ == controller.get()) return;
    // Set before Enter below, because a stateEntered handler may set a parameter and so come back
    // here; the early return then stops the recursion.
    initFor_ = controller.get();
    values_.clear();
    triggers_.clear();
    for (const auto& p : controller->parameters) {
        if (p.type == AnimatorParameterType::Trigger)
            triggers_[p.name] = false;
        else
            values_[p.name] = p.defaultValue;
    }
    state_.clear();
    if (!controller->states.empty()) Enter(controller->states.front(), 0.0f);
}

// Hashes every parameter name until one matches, so the cost grows with the parameter count, and
// of two colliding names the first is taken. The setters by hash ignore an unknown hash without a
// log line.
const std::string* Animator::NameOf(int hash) const {
    if (!controller) return nullptr;
    for (const auto& p : controller->parameters)
        if (StringToHash(p.name) == hash) return &p.name;
    return nullptr;
}

void Animator::SetTrigger(std::string_view name) {
    EnsureInit();
    auto it = triggers_.find(name);
    if (it == triggers_.end()) {
        Log("Animator: no trigger \"" + std::string(name) + "\" on '" + this->name() + "'");
        return;
    }
    it->second = true;
}
void Animator::SetTrigger(int hash) {
    // The comma expression initialises first and then looks the name up.
    if (const std::string* n = (EnsureInit(), NameOf(hash))) SetTrigger(*n);
}
void Animator::ResetTrigger(std::string_view name) {
    EnsureInit();
    if (auto it = triggers_.find(name); it != triggers_.end()) it->second = false;
}
void Animator::ResetTrigger(int hash) {
    if (const std::string* n = (EnsureInit(), NameOf(hash))) ResetTrigger(*n);
}
void Animator::ResetAllTriggers() {
    for (auto& [k, v] : triggers_) v = false;
}

void Animator::SetBool(std::string_view name, bool v) {
    EnsureInit();
    auto it = values_.find(name);
    if (it == values_.end()) {
        Log("Animator: no parameter \"" + std::string(name) + "\" on '" + this->name() + "'");
        return;
    }
    it->second = v ? 1.0f : 0.0f;
}
void Animator::SetBool(int hash, bool v) {
    if (const std::string* n = (EnsureInit(), NameOf(hash))) SetBool(*n, v);
}
bool Animator::GetBool(std::string_view name) const {
    auto it = values_.find(name);
    return it != values_.end() && it->second != 0.0f;
}
bool Animator::GetBool(int hash) const {
    const std::string* n = NameOf(hash);
    return n && GetBool(*n);
}
// Unlike SetBool, an unknown name is ignored without a log line. SetInteger comes through here
// too.
void Animator::SetFloat(std::string_view name, float v) {
    EnsureInit();
    if (auto it = values_.find(name); it != values_.end()) it->second = v;
}
float Animator::GetFloat(std::string_view name) const {
    auto it = values_.find(name);
    return it == values_.end() ? 0.0f : it->second;
}
// Integers share the float map, so they are exact only up to 16777216 in size.
void Animator::SetInteger(std::string_view name, int v) { SetFloat(name, static_cast<float>(v)); }
int Animator::GetInteger(std::string_view name) const { return static_cast<int>(std::lround(GetFloat(name))); }
bool Animator::HasParameter(std::string_view name) const {
    return controller && controller->FindParameter(name) != nullptr;
}

// Jumps straight to the state without testing conditions or using up triggers, so one that is set
// can still fire a transition at the next Advance.
void Animator::Play(std::string_view stateName, float normalizedTime) {
    EnsureInit();
    if (!controller) return;
    const AnimatorState* s = controller->FindState(stateName);
    if (!s) {
        Log("Animator: no state \"" + std::string(stateName) + "\" on '" + name() + "'");
        return;
    }
    Enter(*s, normalizedTime);
}

// Time is stored in seconds: 0.5 into a 2 second state gives 1. The clip is applied before the
// event, so handlers already see the new state's pose.
void Animator::Enter(const AnimatorState& s, float normalizedTime) {
    state_ = s.name;
    stateTime_ = normalizedTime * s.length;
    ApplyClip();
    std::string entered = s.name;  // handlers may change the state again
    stateEntered.Invoke(entered);
}

AnimatorStateInfo Animator::GetCurrentAnimatorStateInfo(int) const {
    AnimatorStateInfo info;
    if (!controller) return info;
    const AnimatorState* s = controller->FindState(state_);
    if (!s) return info;
    info.name = s->name;
    info.shortNameHash = StringToHash(s->name);
    // Playing time at the state's own speed: 2 seconds at speed 2 or -2 gives 1. Speed 0 keeps the
    // plain length to avoid a division by zero, and the animator's own speed is not counted.
    info.length = s->speed != 0 ? s->length / std::fabs(s->speed) : s->length;
    info.normalizedTime = s->length > 0 ? stateTime_ / s->length : 1.0f;
    info.loop = s->loop;
    info.speed = s->speed;
    return info;
}

// All conditions must hold, and an empty list holds. Triggers are looked up first, then the
// numeric values; a name found in neither makes the transition fail.
bool Animator::ConditionsHold(const AnimatorTransition& t) {
    for (const auto& c : t.conditions) {
        if (auto tr = triggers_.find(c.parameter); tr != triggers_.end()) {
            bool set = tr->second;
            // For a trigger only the If mode asks for it to be set; every other mode asks for it
            // to be unset, and the threshold is not used.
            if ((c.mode == AnimatorCondition::Mode::If) != set) return false;
            continue;
        }
        auto it = values_.find(c.parameter);
        if (it == values_.end()) return false;
        float v = it->second;
        switch (c.mode) {
            case AnimatorCondition::Mode::If:
                if (v == 0.0f) return false;
                break;
            case AnimatorCondition::Mode::IfNot:
                if (v != 0.0f) return false;
                break;
            case AnimatorCondition::Mode::Greater:
                if (!(v > c.threshold)) return false;
                break;
            case AnimatorCondition::Mode::Less:
                if (!(v < c.threshold)) return false;
                break;
            case AnimatorCondition::Mode::Equals:
                if (v != c.threshold) return false;
                break;
            case AnimatorCondition::Mode::NotEqual:
                if (v == c.threshold) return false;
                break;
        }
    }
    return true;
}

void Animator::ConsumeTriggers(const AnimatorTransition& t) {
    for (const auto& c : t.conditions)
        if (auto tr = triggers_.find(c.parameter); tr != triggers_.end()) tr->second = false;
}

void Animator::Advance(float dt) {
    EnsureInit();
    if (!controller) return;
    const AnimatorState* s = controller->FindState(state_);
    if (!s) return;
    // Normalized time keeps counting past 1 (passes of a loop; a finished one-shot holds its
    // last pose), so exit times and "has it finished" checks read it directly.
    stateTime_ += dt * speed * s->speed;
    // A state without length counts as finished at once, so an exit time of 1 is met on the first
    // Advance.
    const float normalized = s->length > 0 ? stateTime_ / s->length : 1.0f;
    // The first pass tries the current state's own transitions, the second those from any state,
    // each in the order they were added. An any-state transition therefore wins only when no own
    // one can fire.
    for (int pass = 0; pass < 2; ++pass) {
        for (const auto& t : controller->transitions) {
            bool fromHere = pass == 0 ? t.from == state_ : t.from.empty();
            if (!fromHere) continue;
            if (pass == 1 && t.to == state_ && !t.canTransitionToSelf) continue;
            // The time is not wrapped for loops: with exit time 0.5 in a 2 second state, this is
            // met from second 1 on, in later passes as well.
            if (t.hasExitTime && normalized < t.exitTime) continue;
            if (!t.hasExitTime && t.conditions.empty()) continue;  // would fire every frame
            if (!ConditionsHold(t)) continue;
            const AnimatorState* to = controller->FindState(t.to);
            if (!to) continue;
            // Triggers are used up before Enter, so one set again by a stateEntered handler stays
            // for the next Advance. A transition whose target does not exist was skipped above and
            // leaves its triggers set.
            ConsumeTriggers(t);
            Enter(*to, 0.0f);
            // At most one transition per call, and the new state starts at 0 without the leftover
            // time. Handlers run by Enter may have changed the state or the controller, so nothing
            // found above may be used after it.
            return;
        }
    }
    ApplyClip();
}

void Animator::ApplyClip() {
    if (!controller) return;
    const AnimatorState* s = controller->FindState(state_);
    if (!s || !s->clip) return;
    float t = stateTime_;
    // The state's loop flag decides, not the clip's. At 3.5 seconds a 2 second clip is sampled at
    // 1.5; without looping the time runs on and Sample holds the last key.
    if (s->loop && s->clip->length > 0) t = std::fmod(t, s->clip->length);
    for (const auto& track : s->clip->tracks) {
        // Looked up on each call, so a child that is missing now is skipped and gets its pose once
        // it exists.
        Transform* target = track.path.empty() ? transform() : transform()->Find(track.path);
        if (!target) continue;
        glm::vec4 v = track.Sample(t);
        switch (track.property) {
            case AnimationTrack::Property::LocalPosition: target->SetLocalPosition(glm::vec3(v)); break;
            case AnimationTrack::Property::LocalScale: target->SetLocalScale(glm::vec3(v)); break;
            case AnimationTrack::Property::LocalEuler: target->SetLocalEulerAngles(glm::vec3(v)); break;
            case AnimationTrack::Property::LocalRotation:
                target->SetLocalRotation(glm::quat(v.w, v.x, v.y, v.z));
                break;
        }
    }
}

}  // namespace engine
