/*
 * Works out world placement on demand by walking up the parents; no matrix is cached, so a change
 * to a parent shows in its children at the next read. World setters convert through the parent and
 * end in local values. Without a parent, or on a screen-space root, local values count as world
 * values. UI objects keep x and y in the RectTransform, so matrices read localPosition(), not the
 * field.
 */
#include "engine/transform.h"

#include <algorithm>

#include <glm/gtc/matrix_transform.hpp>
#include <glm/gtx/euler_angles.hpp>
#include <glm/gtx/matrix_decompose.hpp>

#include "engine/object.h"
#include "engine/ui.h"

namespace engine {

// The matrix is Y * X * Z, so a vector is rolled first, then pitched, then yawed. QuatToEuler must
// take angles out in the same order.
glm::quat EulerToQuat(glm::vec3 d) {
    glm::vec3 r = glm::radians(d);
    return glm::quat_cast(glm::eulerAngleYXZ(r.y, r.x, r.z));
}

glm::vec3 QuatToEuler(glm::quat q) {
    float yaw, pitch, roll;
    glm::extractEulerAngleYXZ(glm::mat4_cast(glm::normalize(q)), yaw, pitch, roll);
    glm::vec3 deg = glm::degrees(glm::vec3(pitch, yaw, roll));
    // 0..360 like the editor shows them.
    for (int i = 0; i < 3; ++i) {
        if (deg[i] < 0.0f) deg[i] += 360.0f;
        // Adding 360 to a tiny negative angle such as -0.000001 rounds to exactly 360 in a float;
        // this turns it into 0.
        if (deg[i] >= 360.0f) deg[i] -= 360.0f;
    }
    return deg;
}

glm::vec3 Transform::localPosition() const {
    if (rect_) {
        glm::vec2 p = rect_->LocalPivotPosition();
        return {p.x, p.y, localPosition_.z};
    }
    return localPosition_;
}

void Transform::SetLocalPosition(glm::vec3 p) {
    if (rect_) rect_->SetLocalPivotPosition({p.x, p.y});
    localPosition_ = p;
}

void Transform::SetLocalRotation(glm::quat q) { localRotation_ = glm::normalize(q); }
glm::vec3 Transform::localEulerAngles() const { return QuatToEuler(localRotation_); }
void Transform::SetLocalEulerAngles(glm::vec3 d) { localRotation_ = EulerToQuat(d); }
void Transform::SetLocalScale(glm::vec3 s) { localScale_ = s; }

// Scale acts first, then rotation, then translation: with scale 2 and position x = 5, local x = 1
// lands at 7.
glm::mat4 Transform::localMatrix() const {
    glm::mat4 m = glm::translate(glm::mat4(1.0f), localPosition());
    m *= glm::mat4_cast(localRotation_);
    return glm::scale(m, localScale_);
}

glm::mat4 Transform::localToWorldMatrix() const {
    if (!parent_ || screenSpaceRoot_) return localMatrix();
    return parent_->localToWorldMatrix() * localMatrix();
}

glm::mat4 Transform::worldToLocalMatrix() const { return glm::inverse(localToWorldMatrix()); }

glm::vec3 Transform::position() const { return glm::vec3(localToWorldMatrix()[3]); }

void Transform::SetPosition(glm::vec3 p) {
    if (!parent_ || screenSpaceRoot_) {
        SetLocalPosition(p);
        return;
    }
    // With an unrotated parent at x = 10 and scale 2, world x = 14 becomes local x = 2.
    SetLocalPosition(glm::vec3(parent_->worldToLocalMatrix() * glm::vec4(p, 1.0f)));
}

glm::quat Transform::rotation() const {
    if (!parent_ || screenSpaceRoot_) return localRotation_;
    return glm::normalize(parent_->rotation() * localRotation_);
}

void Transform::SetRotation(glm::quat q) {
    if (!parent_ || screenSpaceRoot_) {
        SetLocalRotation(q);
        return;
    }
    SetLocalRotation(glm::inverse(parent_->rotation()) * q);
}

glm::vec3 Transform::eulerAngles() const { return QuatToEuler(rotation()); }
void Transform::SetEulerAngles(glm::vec3 d) { SetRotation(EulerToQuat(d)); }

// Multiplies scales axis by axis and ignores rotation, so it is only approximate when a turned
// child sits under an unevenly scaled parent.
glm::vec3 Transform::lossyScale() const {
    if (!parent_ || screenSpaceRoot_) return localScale_;
    return parent_->lossyScale() * localScale_;
}

void Transform::SetPositionAndRotation(glm::vec3 p, glm::quat q) {
    SetRotation(q);
    SetPosition(p);
}

glm::vec3 Transform::forward() const { return rotation() * glm::vec3(0, 0, -1); }
glm::vec3 Transform::right() const { return rotation() * glm::vec3(1, 0, 0); }
glm::vec3 Transform::up() const { return rotation() * glm::vec3(0, 1, 0); }

glm::vec3 Transform::TransformPoint(glm::vec3 p) const { return glm::vec3(localToWorldMatrix() * glm::vec4(p, 1)); }
glm::vec3 Transform::InverseTransformPoint(glm::vec3 p) const {
    return glm::vec3(worldToLocalMatrix() * glm::vec4(p, 1));
}
glm::vec3 Transform::TransformDirection(glm::vec3 d) const { return rotation() * d; }
glm::vec3 Transform::InverseTransformDirection(glm::vec3 d) const { return glm::inverse(rotation()) * d; }

void Transform::Translate(glm::vec3 d, bool worldSpace) {
    if (worldSpace)
        SetPosition(position() + d);
    else
        SetPosition(position() + TransformDirection(d));
}

// Multiplying on the left turns about the world axes, on the right about the object's own axes.
void Transform::Rotate(glm::vec3 e, bool worldSpace) {
    glm::quat q = EulerToQuat(e);
    if (worldSpace)
        SetRotation(q * rotation());
    else
        SetLocalRotation(localRotation_ * q);
}

void Transform::LookAt(glm::vec3 target, glm::vec3 worldUp) {
    glm::vec3 dir = target - position();
    if (glm::length(dir) < 1e-6f) return;
    dir = glm::normalize(dir);
    glm::vec3 up = worldUp;
    // Within about 0.8 degrees of up or its opposite, the cross product that gives the side axis
    // nearly vanishes. Looking straight down with the default up has a dot of -1, so z takes its
    // place.
    if (std::abs(glm::dot(dir, glm::normalize(up))) > 0.9999f) up = glm::vec3(0, 0, 1);
    SetRotation(glm::quatLookAt(dir, up));
}

Transform* Transform::root() {
    Transform* t = this;
    while (t->parent_) t = t->parent_;
    return t;
}

void Transform::DetachFromParent() {
    if (!parent_) return;
    auto& sib = parent_->children_;
    sib.erase(std::remove(sib.begin(), sib.end(), this), sib.end());
    parent_ = nullptr;
}

void Transform::SetParent(Transform* parent, bool worldPositionStays) {
    if (parent == parent_) return;
    if (parent && parent->IsChildOf(this)) return;  // would make a loop
    glm::vec3 wp{0.0f};
    glm::quat wr{1, 0, 0, 0};
    glm::vec3 ws{1.0f};
    // Read before detaching: afterwards the same calls would go through the new parent.
    if (worldPositionStays) {
        wp = position();
        wr = rotation();
        ws = lossyScale();
    }
    DetachFromParent();
    if (parent) {
        parent_ = parent;
        parent->children_.push_back(this);
        // A child belongs to its parent's scene.
        if (gameObject_->sceneRecord() != parent->gameObject_->sceneRecord()) {
            // The whole subtree moves to the new scene, not just this object. Detaching to no
            // parent leaves the scene as it was.
            std::vector<Transform*> stack{this};
            while (!stack.empty()) {
                Transform* t = stack.back();
                stack.pop_back();
                t->gameObject_->scene_ = parent->gameObject_->scene_;
                for (Transform* c : t->children_) stack.push_back(c);
            }
        }
    }
    if (worldPositionStays) {
        SetRotation(wr);
        glm::vec3 ps = parent_ ? parent_->lossyScale() : glm::vec3(1.0f);
        // World scale 6 under a parent scale of 2 gives local 3. An axis where the parent's scale
        // is 0 takes the world value, which avoids dividing by zero.
        localScale_ =
            glm::vec3(ps.x != 0 ? ws.x / ps.x : ws.x, ps.y != 0 ? ws.y / ps.y : ws.y, ps.z != 0 ? ws.z / ps.z : ws.z);
        SetPosition(wp);
    }
    GameObject* go = gameObject_;
    bool parentActive = parent_ ? parent_->gameObject_->activeInHierarchy() : true;
    // Comes last, once links, scene and placement are set. An object without a parent counts as
    // having an active one.
    go->ReparentActivity(parentActive && go->activeSelf());
}

Transform* Transform::GetChild(int index) const {
    if (index < 0 || index >= static_cast<int>(children_.size())) return nullptr;
    return children_[static_cast<size_t>(index)];
}

int Transform::GetSiblingIndex() const {
    if (!parent_) return 0;
    auto& sib = parent_->children_;
    return static_cast<int>(std::find(sib.begin(), sib.end(), this) - sib.begin());
}

// The index counts the list without this object: in A, B, C, moving A to 2 gives B, C, A. Larger
// values are clamped to the end, which SetAsLastSibling relies on.
void Transform::SetSiblingIndex(int index) {
    if (!parent_) return;
    auto& sib = parent_->children_;
    sib.erase(std::remove(sib.begin(), sib.end(), this), sib.end());
    index = std::clamp(index, 0, static_cast<int>(sib.size()));
    sib.insert(sib.begin() + index, this);
}

void Transform::SetAsFirstSibling() { SetSiblingIndex(0); }
void Transform::SetAsLastSibling() {
    if (parent_) SetSiblingIndex(static_cast<int>(parent_->children_.size()));
}

// Takes the first matching child at each step and does not go back: if two children are named "a"
// and only the second has a "b", "a/b" gives nullptr. An empty path also gives nullptr.
Transform* Transform::Find(std::string_view path) const {
    const Transform* t = this;
    while (!path.empty()) {
        auto slash = path.find('/');
        std::string_view part = path.substr(0, slash);
        const Transform* next = nullptr;
        for (Transform* c : t->children_)
            if (!c->gameObject_->destroying() && c->gameObject_->name == part) {
                next = c;
                break;
            }
        if (!next) return nullptr;
        t = next;
        if (slash == std::string_view::npos) break;
        path.remove_prefix(slash + 1);
    }
    return t == this ? nullptr : const_cast<Transform*>(t);
}

// A null ancestor gives false, since the loop stops before comparing null.
bool Transform::IsChildOf(const Transform* ancestor) const {
    for (const Transform* t = this; t; t = t->parent_)
        if (t == ancestor) return true;
    return false;
}

}  // namespace engine
