/*
 * Ties a component to its object and, through that, to the world, its log and its scheduler.
 * world(), log() and startRoutine() all go through object(), so they throw NullReference while the
 * component is unattached.
 */
#include "engine/core/component.h"

#include "engine/services/errors.h"
#include "engine/core/scene_source.h"
#include "engine/core/scene_object.h"
#include "engine/core/scheduler.h"
#include "engine/core/world.h"

namespace engine {

// A copy gets a handle of its own and takes over only the enabled flag, not the owner or the
// routines.
Component::Component(const Component& other) : Handled(other), enabled_(other.enabled_) {}

Component::~Component() = default;

SceneObject& Component::object() const {
    if (!object_) throw NullReference("component is not attached to an object");
    return *object_;
}

World& Component::world() const { return object().world(); }
Log& Component::log() const { return world().log(); }

std::string Component::describe() const {
    std::string type = type_ ? type_->name : demangle(typeid(*this).name());
    return type + " on '" + (object_ ? object_->path() : std::string("?")) + "'";
}

void Component::setEnabled(bool enabled) {
    if (enabled_ == enabled) return;
    enabled_ = enabled;
    // Refreshed before onEnabledChanged(), so the hook sees the new state.
    refreshRunnable();
    if (object_ && object_->live_) {
        // Start is queued only for a component that has not started yet; enabling it again later
        // does not repeat it.
        if (enabled && created_ && !started_ && object_->activeInHierarchy()) world().queueStart(*this);
        onEnabledChanged();
    }
}

bool Component::isActiveAndEnabled() const { return enabled_ && object_ && object_->activeInHierarchy(); }

// A cached result: it must be recomputed whenever one of these inputs changes.
void Component::refreshRunnable() { runnable_ = started_ && enabled_ && object_ && object_->activeInHierarchy_; }

void Component::startRoutine(std::string name, Routine routine) {
    world().scheduler().start(*this, std::move(name), std::move(routine));
}

void Component::stopRoutine(std::string_view name) {
    // The check also lets an unattached component without routines call this, as world() would
    // throw.
    if (!routines_.empty()) world().scheduler().stop(*this, name);
}

void Component::stopAllRoutines() {
    if (!routines_.empty()) world().scheduler().stopAll(*this);
}

}  // namespace engine
