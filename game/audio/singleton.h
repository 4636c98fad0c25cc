#pragma once
// A self-creating singleton component: `Singleton<T>::Instance(world)` hands
// out the one live T, finding it in the loaded scenes or creating it on its own
// object (which survives scene loads) when there is none.
//
// Once the recorded instance is destroyed (its scene replaced, or the game
// ending) the look-up refuses for the rest of the run, so code running during
// shut-down cannot bring back a ghost instance.
#include "engine/services/errors.h"
#include "engine/services/log.h"
#include "engine/core/world.h"

#include <mutex>

template <class T>
class Singleton : public engine::Component {
public:
    bool DontDestroy = false;  // scene data; nothing reads it

    // Class-wide state of each concrete T.
    inline static engine::Ref<T> _instance;
    inline static std::mutex _lock;
    inline static bool applicationIsQuitting = false;

    // The instance, or an empty Ref once the instance has been destroyed.
    static engine::Ref<T> Instance(engine::World& world) {
        if (applicationIsQuitting) {
            world.log().warning("[Singleton] Instance '" + engine::typeName<T>() +
                                "' already destroyed on application quit. Won't create again - returning null.");
            return {};
        }
        const std::lock_guard<std::mutex> guard(_lock);
        if (!_instance) find(world);
        return _instance;
    }

    void onDestroy() override {
        if (_instance.get() == this) applicationIsQuitting = true;
    }

private:
    static void find(engine::World& world) {
        const std::vector<T*> found = world.findAll<T>();
        _instance = found.empty() ? nullptr : found.front();
        if (found.size() > 1) {
            world.log().error(
                "[Singleton] Something went really wrong  - there should never be more than 1 singleton! Reopening "
                "the scene might fix it.");
            return;
        }
        if (found.empty()) {
            engine::SceneObject& holder = world.createObject(engine::typeName<T>());
            // The creation step runs inside this call.
            _instance = &holder.template addComponent<T>();
            holder.name = "(singleton) " + engine::typeName<T>();
            holder.markSurviveLoads();
            world.log().info("[Singleton] An instance of " + engine::typeName<T>() + " is needed in the scene, so '" +
                             holder.name + "' was created to survive scene loads.");
            return;
        }
        world.log().info("[Singleton] Using instance already created: " + _instance->object().name);
    }
};
