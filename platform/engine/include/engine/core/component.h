#pragma once
// Components: behaviour attached to a scene object.
//
// Lifecycle, run by the engine on the main thread:
//   onCreate   once, when the object first becomes active (scene load, the
//              setActive(true) call that shows it, or at once when added to an
//              active object);
//   onStart    once, at the start of the next frame after every creation step
//              of that moment, before the first onUpdate;
//   onUpdate   every frame while the object is active and the component enabled;
//   onDestroy  when the object is removed or its scene replaced (only if created).
// A fault thrown by any of these is caught, logged and the frame goes on.
//
// Order across parents and children: a tree runs parent first, depth first
// (an object's components in the order they were added, then its children in
// order), for creation, first activation and the per-frame steps alike. Removal
// goes the same way: a parent's onDestroy runs before its children's, so a
// child's onDestroy must not count on its parent's components still being in
// working order (their own onDestroy has run; their references read as
// empty once the frame's removals are done). Objects removed one by one in a
// frame are destroyed in the order they were removed, each with its subtree;
// one already destroyed with its parent is not destroyed again.
#include "engine/core/handle.h"
#include "engine/core/routine.h"

#include <string>
#include <string_view>
#include <vector>

namespace engine {

class SceneObject;
class World;
class Log;
struct ComponentType;
struct Collider;

class Component : public Handled {
public:
    Component() = default;
    // Copying copies the fields (a spawned template copy); runtime state starts fresh.
    Component(const Component& other);
    Component& operator=(const Component&) = delete;
    ~Component() override;

    SceneObject& object() const;
    World& world() const;
    Log& log() const;
    // "ObjectiveHandler on 'Canvas/Briefing'", for messages.
    std::string describe() const;
    // The registered type, or null for a type added from code without registration.
    const ComponentType* type() const { return type_; }

    bool enabled() const { return enabled_; }
    void setEnabled(bool enabled);
    bool isActiveAndEnabled() const;
    bool created() const { return created_; }
    bool started() const { return started_; }

    // Timed routines (see routine.h). The name is used by stopRoutine and in messages.
    void startRoutine(std::string name, Routine routine);
    void stopRoutine(std::string_view name);
    void stopAllRoutines();
    std::size_t routineCount() const { return routines_.size(); }

    virtual void onCreate() {}
    virtual void onStart() {}
    virtual void onUpdate() {}
    virtual void onDestroy() {}
    virtual void onTriggerEnter(SceneObject& /*other*/) {}
    virtual void onTriggerExit(SceneObject& /*other*/) {}
    // Called after the enabled flag or the object's activity changed.
    virtual void onEnabledChanged() {}
    // The application lost focus or was minimised (true), or came back (false).
    virtual void onApplicationPause(bool /*paused*/) {}

private:
    friend class World;
    friend class SceneObject;
    friend class Scheduler;
    friend class SceneBuilder;

    void refreshRunnable();

    SceneObject* object_ = nullptr;
    const ComponentType* type_ = nullptr;
    bool enabled_ = true;
    bool hasUpdate_ = false;
    bool created_ = false;
    bool started_ = false;
    bool startQueued_ = false;
    bool runnable_ = false;  // cached: started, enabled and object active; read by the update loop
    std::int32_t updateIndex_ = -1;
    std::vector<std::uint32_t> routines_;  // scheduler slots owned by this component
};

// True when T (or a base between it and Component) has its own per-frame step;
// components without one never enter the update list.
template <class T>
constexpr bool hasOwnUpdate() {
    return !std::is_same_v<decltype(&T::onUpdate), void (Component::*)()>;
}

}  // namespace engine
