/*
 * Implements the nodes of the scene tree: lookup by path, reparenting, world poses and attached
 * components. Each node stores only its local transform, and world values are worked out by
 * walking up the parents on every call. Changes to the active flag or the parent of a live object
 * are passed to the world's activateTree(), which gets the parent's active state, or true for a
 * root.
 */
#include "engine/core/scene_object.h"

#include "engine/core/scene_source.h"
#include "engine/core/world.h"

#include <algorithm>

namespace engine {

SceneObject::SceneObject(World* world, std::string objectName) : name(std::move(objectName)), world_(world) {}

SceneObject::~SceneObject() = default;

void SceneObject::setActive(bool active) {
    if (activeSelf_ == active) return;
    activeSelf_ = active;
    if (live_ && !dead_) world_->activateTree(*this, parent_ ? parent_->activeInHierarchy_ : true);
}

SceneObject& SceneObject::child(std::size_t index) const {
    if (index >= children_.size())
        throw std::out_of_range("child index " + std::to_string(index) + " out of range for '" + path() + "' (" +
                                std::to_string(children_.size()) + " children)");
    return *children_[index];
}

// Takes one name per turn: "arm/hand" looks for "arm" here, then for "hand" below it. Dead
// children are skipped, the first of several equal names wins, and an empty path returns this
// object.
SceneObject* SceneObject::find(std::string_view relativePath) const {
    const SceneObject* at = this;
    while (!relativePath.empty()) {
        const auto slash = relativePath.find('/');
        const std::string_view part = relativePath.substr(0, slash);
        const SceneObject* next = nullptr;
        for (const SceneObject* c : at->children_)
            if (c->name == part && !c->dead_) {
                next = c;
                break;
            }
        if (!next) return nullptr;
        at = next;
        relativePath = slash == std::string_view::npos ? std::string_view{} : relativePath.substr(slash + 1);
    }
    return const_cast<SceneObject*>(at);
}

void SceneObject::setParent(SceneObject* parent, bool keepWorldPose) {
    if (parent == parent_) return;
    // The walk starts at the new parent itself, so making an object its own parent is refused too.
    // It runs before anything is changed, so a throw leaves the tree intact.
    for (SceneObject* p = parent; p; p = p->parent_)
        if (p == this) throw std::invalid_argument("cannot make '" + path() + "' a child of its own descendant");
    // The pose must be read while the old parent is still linked; the setters below convert it
    // using the new one. Scale is not compensated.
    const glm::vec3 pos = worldPosition();
    const glm::quat rot = worldRotation();
    if (parent_) {
        auto& siblings = parent_->children_;
        siblings.erase(std::find(siblings.begin(), siblings.end(), this));
    }
    parent_ = parent;
    if (parent_) parent_->children_.push_back(this);
    if (keepWorldPose) {
        setWorldPosition(pos);
        setWorldRotation(rot);
    }
    if (live_ && !dead_) world_->activateTree(*this, parent_ ? parent_->activeInHierarchy_ : true);
}

std::string SceneObject::path() const { return parent_ ? parent_->path() + "/" + name : name; }

glm::mat4 SceneObject::worldMatrix() const {
    return parent_ ? parent_->worldMatrix() * transform.matrix() : transform.matrix();
}

glm::vec3 SceneObject::worldPosition() const {
    return parent_ ? glm::vec3(parent_->worldMatrix() * glm::vec4(transform.position, 1.0f)) : transform.position;
}

glm::quat SceneObject::worldRotation() const {
    return parent_ ? parent_->worldRotation() * transform.rotation : transform.rotation;
}

void SceneObject::setWorldPosition(glm::vec3 position) {
    transform.position =
        parent_ ? glm::vec3(glm::inverse(parent_->worldMatrix()) * glm::vec4(position, 1.0f)) : position;
}

void SceneObject::setWorldRotation(glm::quat rotation) {
    transform.rotation = parent_ ? glm::inverse(parent_->worldRotation()) * rotation : rotation;
}

Component& SceneObject::addComponent(std::unique_ptr<Component> component, bool hasUpdate) {
    // Taken before the move below; the component itself stays at the same address.
    Component& c = *component;
    c.object_ = this;
    c.hasUpdate_ = hasUpdate;
    if (!c.type_ && world_) c.type_ = world_->scenes().typeOf(typeid(c));
    components_.push_back(std::move(component));
    if (live_ && world_) world_->objectsChanged();
    // On a live, active object onCreate() runs before this call returns, while the start is only
    // queued.
    if (live_ && !dead_ && activeInHierarchy_) {
        c.created_ = true;
        world_->guarded(c, "onCreate", [&] { c.onCreate(); });
        world_->queueStart(c);
    }
    return c;
}

void SceneObject::markSurviveLoads() {
    SceneObject* root = this;
    while (root->parent_) root = root->parent_;
    // The flag is kept on the root, so marking any node covers its whole tree. survivesLoads()
    // asks the current root, so moving a node to another tree can change its answer.
    root->surviveLoads_ = true;
}

bool SceneObject::survivesLoads() const {
    const SceneObject* root = this;
    while (root->parent_) root = root->parent_;
    return root->surviveLoads_;
}

void SceneObject::throwMissingComponent(const std::string& type) const {
    throw NullReference("'" + path() + "' has no " + type);
}

}  // namespace engine
