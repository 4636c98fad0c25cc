#pragma once
// Scene objects: a name, a tag, an own active flag, a parent and ordered
// children, a transform and components. An object is active when it and all
// its ancestors are. The world owns every object; game code holds Refs.
#include "engine/core/component.h"
#include "engine/services/errors.h"
#include "engine/core/transform.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace engine {

class SceneObject : public Handled {
public:
    SceneObject(World* world, std::string name);
    ~SceneObject() override;
    SceneObject(const SceneObject&) = delete;
    SceneObject& operator=(const SceneObject&) = delete;

    std::string name;
    std::string tag = "Untagged";
    Transform transform;  // relative to the parent

    World& world() const { return *world_; }

    bool activeSelf() const { return activeSelf_; }
    bool activeInHierarchy() const { return activeInHierarchy_; }
    // Shows or hides the object. Showing runs the creation step of every component
    // in the newly active subtree before it returns; hiding ends their routines.
    void setActive(bool active);

    SceneObject* parent() const { return parent_; }
    const std::vector<SceneObject*>& children() const { return children_; }
    // The child at `index`; throws std::out_of_range naming the object.
    SceneObject& child(std::size_t index) const;
    // Direct or nested child by relative path "A/B", or null.
    SceneObject* find(std::string_view relativePath) const;
    void setParent(SceneObject* parent, bool keepWorldPose = true);
    // "Root/Child/Grandchild".
    std::string path() const;

    glm::vec3 worldPosition() const;
    glm::quat worldRotation() const;
    glm::mat4 worldMatrix() const;
    void setWorldPosition(glm::vec3 position);
    void setWorldRotation(glm::quat rotation);

    const std::vector<std::unique_ptr<Component>>& components() const { return components_; }
    // First component of type T (or derived from it), or null.
    template <class T>
    T* getComponent() const {
        for (const auto& c : components_)
            if (auto* t = dynamic_cast<T*>(c.get())) return t;
        return nullptr;
    }
    // First component of type T; throws NullReference naming the type and the object.
    template <class T>
    T& requireComponent() const {
        if (T* t = getComponent<T>()) return *t;
        throwMissingComponent(typeName<T>());
    }
    template <class T, class... Args>
    T& addComponent(Args&&... args) {
        auto c = std::make_unique<T>(std::forward<Args>(args)...);
        T& ref = *c;
        addComponent(std::move(c), hasOwnUpdate<T>());
        return ref;
    }
    Component& addComponent(std::unique_ptr<Component> component, bool hasUpdate);

    // Survives scene loads (applies to the object's root).
    void markSurviveLoads();
    bool survivesLoads() const;
    // Queued for removal at the end of the frame.
    bool removalPending() const { return removalPending_; }

private:
    friend class World;
    friend class SceneBuilder;
    friend class Component;
    friend class TemplateCache;
    [[noreturn]] void throwMissingComponent(const std::string& type) const;

    World* world_;
    SceneObject* parent_ = nullptr;
    std::vector<SceneObject*> children_;
    std::vector<std::unique_ptr<Component>> components_;
    bool activeSelf_ = true;
    bool activeInHierarchy_ = false;
    bool live_ = false;  // part of the world's scenes (not a template or a scene being built)
    bool removalPending_ = false;
    bool surviveLoads_ = false;
    bool dead_ = false;            // being deleted by the end-of-frame flush
    std::int32_t spawnDepth_ = 0;  // 0 for a scene's objects; a copy's spawner's + 1
};

}  // namespace engine
