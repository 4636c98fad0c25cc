#pragma once
// Templates (prefabs): a prototype's detached objects that spawning copies,
// and the small handle scene data holds to one.
#include "engine/core/handle.h"

#include <memory>
#include <string>
#include <vector>

namespace engine {

class SceneObject;

// Maps references inside a template's prototype to the matching parts of a copy.
struct Remap {
    const std::vector<Handled*>* clones = nullptr;
    Handled* map(Handled* target) const {
        if (!target || !clones) return target;
        const auto i = target->cloneIndex();
        return (i >= 0 && static_cast<std::size_t>(i) < clones->size()) ? (*clones)[static_cast<std::size_t>(i)]
                                                                        : target;
    }
};

// A template's prototype: detached objects in pre-order ([0] is the root) that
// spawning copies.
class Prototype {
public:
    Prototype();
    ~Prototype();
    std::string path;
    std::vector<std::unique_ptr<SceneObject>> objects;
    std::size_t cloneSlots = 0;  // objects + components
    bool failed = false;
    std::string error;  // why it failed
};

// A template object (prefab) that can be spawned; owned by the loader's template cache.
class Template {
public:
    Template() = default;
    explicit Template(const Prototype* prototype) : prototype_(prototype) {}
    const Prototype* get() const { return prototype_; }
    explicit operator bool() const { return prototype_ != nullptr; }
    const Prototype& operator*() const;
    const Prototype* operator->() const { return &**this; }
    const std::string& path() const;  // "" when empty
    bool operator==(const Template&) const = default;

private:
    const Prototype* prototype_ = nullptr;
};

}  // namespace engine
