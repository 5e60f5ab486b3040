#pragma once
// Transform: where an object is (position, rotation, scale; glm) and its place in the tree.
//
// World space is right-handed with y up; an object "faces" -z (forward()), as does a camera.
// Euler angles are degrees, applied as yaw about y, then pitch about x, then roll about z.
// Children keep their order (by position): GetChild(i), SetSiblingIndex, SetAsLastSibling.
//
// UI objects (with a RectTransform) keep their x/y place in the RectTransform (anchors and
// anchored position); localPosition() and SetLocalPosition() read and write it there, so
// "move under the canvas at local position zero" works the same for UI and 3D objects.
#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>
#include <string_view>
#include <vector>

namespace engine {

class GameObject;
class RectTransform;
namespace detail {
struct World;
}

class Transform {
public:
    GameObject* gameObject() const { return gameObject_; }

    // Local (relative to the parent).
    glm::vec3 localPosition() const;
    void SetLocalPosition(glm::vec3 p);
    glm::quat localRotation() const { return localRotation_; }
    void SetLocalRotation(glm::quat q);
    glm::vec3 localEulerAngles() const;
    void SetLocalEulerAngles(glm::vec3 degrees);
    glm::vec3 localScale() const { return localScale_; }
    void SetLocalScale(glm::vec3 s);

    // World.
    glm::vec3 position() const;
    void SetPosition(glm::vec3 p);
    glm::quat rotation() const;
    void SetRotation(glm::quat q);
    glm::vec3 eulerAngles() const;
    void SetEulerAngles(glm::vec3 degrees);
    glm::vec3 lossyScale() const;
    void SetPositionAndRotation(glm::vec3 p, glm::quat q);

    glm::vec3 forward() const;  // rotation * (0, 0, -1)
    glm::vec3 right() const;    // rotation * (1, 0, 0)
    glm::vec3 up() const;       // rotation * (0, 1, 0)

    glm::mat4 localMatrix() const;
    glm::mat4 localToWorldMatrix() const;
    glm::mat4 worldToLocalMatrix() const;
    glm::vec3 TransformPoint(glm::vec3 local) const;
    glm::vec3 InverseTransformPoint(glm::vec3 world) const;
    glm::vec3 TransformDirection(glm::vec3 local) const;
    glm::vec3 InverseTransformDirection(glm::vec3 world) const;

    void Translate(glm::vec3 delta, bool worldSpace = false);
    void Rotate(glm::vec3 eulerDegrees, bool worldSpace = false);
    void LookAt(glm::vec3 target, glm::vec3 worldUp = {0, 1, 0});

    // Tree.
    Transform* parent() const { return parent_; }
    Transform* root();
    // worldPositionStays: keep the world placement (true) or the local values (false).
    void SetParent(Transform* parent, bool worldPositionStays = true);
    int childCount() const { return static_cast<int>(children_.size()); }
    Transform* GetChild(int index) const;  // nullptr when out of range
    const std::vector<Transform*>& children() const { return children_; }
    int GetSiblingIndex() const;
    void SetSiblingIndex(int index);
    void SetAsFirstSibling();
    void SetAsLastSibling();
    // A direct child by name, or a path "a/b/c" of names; nullptr when absent.
    Transform* Find(std::string_view nameOrPath) const;
    bool IsChildOf(const Transform* ancestor) const;  // true for itself too

    RectTransform* rectTransform() const { return rect_; }

private:
    friend class GameObject;
    friend class RectTransform;
    friend class Canvas;
    friend struct detail::World;
    explicit Transform(GameObject* owner) : gameObject_(owner) {}
    void DetachFromParent();

    GameObject* gameObject_;
    Transform* parent_ = nullptr;
    std::vector<Transform*> children_;
    RectTransform* rect_ = nullptr;
    bool screenSpaceRoot_ = false;  // an overlay canvas: placed in screen pixels, whatever its parent
    glm::vec3 localPosition_{0.0f};
    glm::quat localRotation_{1.0f, 0.0f, 0.0f, 0.0f};
    glm::vec3 localScale_{1.0f};
};

// Euler (degrees, yaw y / pitch x / roll z) to quaternion and back.
glm::quat EulerToQuat(glm::vec3 degrees);
glm::vec3 QuatToEuler(glm::quat q);

}  // namespace engine
