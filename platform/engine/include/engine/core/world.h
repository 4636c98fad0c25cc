#pragma once
// The core room: handles and references, scene objects, components and their
// lifecycle, the world and its frame, routines and the scheduler, time,
// transforms and input state. It uses only the services room; what it needs
// from the rooms above (reading scene data, physics, the audio clock) it
// reaches through the SceneSource and WorldPart interfaces they fill in.
//
// The world: every loaded scene's objects, the frame loop, timed routines,
// scene loading and the platform services, on the main thread.
//
// Sections: services and time; objects and look-ups; spawning; scenes; frame.
#include "engine/core/input.h"
#include "engine/core/scene_object.h"
#include "engine/core/scene_source.h"
#include "engine/core/template.h"
#include "engine/services/device.h"

#include <atomic>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <random>
#include <typeindex>
#include <string>
#include <thread>
#include <vector>

namespace engine {

class Log;
class PreferenceStore;
class Browser;
class AudioOutput;
class Scheduler;

struct Time {
    double delta = 0.0;          // scaled seconds of this frame
    double unscaledDelta = 0.0;  // real seconds of this frame
    double time = 0.0;           // scaled game time since the world started
    double unscaledTime = 0.0;
    float timeScale = 1.0f;  // global; keeps its value across scene loads
    std::uint64_t frame = 0;
};

struct WorldServices {
    Log* log = nullptr;
    PreferenceStore* prefs = nullptr;
    Browser* browser = nullptr;
    AudioOutput* audio = nullptr;
    Device* device = nullptr;
};

class SceneLoadWorker;

// A room above core that takes part in the frame (physics' trigger volumes,
// the audio output's clock). The world makes a part the first time it is asked
// for one (World::part<T>()), calls it at its phases in the order the parts
// were made, and removes it with the world.
class WorldPart {
public:
    virtual ~WorldPart() = default;
    virtual void onTriggerPhase() {}                        // after posted events, before updates
    virtual void onAudioPhase(double /*unscaledDelta*/) {}  // after routines, before removals
};

// An asynchronous scene load: reads and parses on the world's loading thread
// while the game runs, then activates on the main thread at the end of a frame.
class SceneLoad {
public:
    // 0 to 0.9 while reading and parsing; 1 once the scene is active. While
    // the world holds its loads at a progress, that value instead.
    float progress() const {
        const float held = heldProgress_.load();
        return held >= 0.0f ? held : progress_.load();
    }
    bool isDone() const { return done_; }
    bool failed() const { return failed_; }
    const std::string& sceneName() const { return sceneName_; }

private:
    friend class World;
    friend class SceneLoadWorker;
    std::string sceneName_;
    std::filesystem::path file_;
    std::atomic<float> progress_{0.0f};
    std::atomic<float> heldProgress_{-1.0f};  // below 0: not held at a value
    std::atomic<bool> parsed_{false};
    bool done_ = false;
    bool failed_ = false;
    int framesSeen_ = 0;  // frame ends since it was asked for
    std::unique_ptr<PreparedScene> prepared_;
};

class World {
public:
    // `scenes` reads and builds scene data (engine/data/scene_loader.h's ContentLoader).
    World(std::unique_ptr<SceneSource> scenes, WorldServices services);
    ~World();
    World(const World&) = delete;
    World& operator=(const World&) = delete;

    // --- services and time -------------------------------------------------
    SceneSource& scenes() const { return *scenes_; }
    const std::filesystem::path& contentRoot() const { return scenes_->contentRoot(); }
    Log& log() const { return *services_.log; }
    PreferenceStore& prefs() const { return *services_.prefs; }
    Browser& browser() const { return *services_.browser; }
    AudioOutput& audio() const { return *services_.audio; }
    Device& device() const { return *services_.device; }
    Input& input() { return input_; }
    Time& time() { return time_; }
    const Time& time() const { return time_; }
    Scheduler& scheduler() { return *scheduler_; }
    // The world's part of type T (a WorldPart constructible from World&), made on first use.
    template <class T>
    T& part() {
        const std::size_t slot = partSlot<T>();
        if (slot >= parts_.size()) parts_.resize(slot + 1);
        if (!parts_[slot]) {
            parts_[slot] = std::make_unique<T>(*this);
            partOrder_.push_back(parts_[slot].get());
        }
        return static_cast<T&>(*parts_[slot]);
    }
    // The part of type T if it was made; null otherwise.
    template <class T>
    T* findPart() const {
        const std::size_t slot = partSlot<T>();
        return slot < parts_.size() ? static_cast<T*>(parts_[slot].get()) : nullptr;
    }
    // The game's random numbers; seeded by the application (--seed) so runs repeat.
    std::mt19937& random() { return random_; }
    // An asset already loaded by a scene, with its type; null when not loaded.
    void* loadedAsset(std::string_view path, std::type_index* type) const { return scenes_->loadedAsset(path, type); }

    // --- objects and look-ups ---------------------------------------------
    // A new, active, empty object at the top level of the active scene (or under `parent`).
    SceneObject& createObject(std::string name, SceneObject* parent = nullptr);
    // Queues the object (and its children) for removal at the end of the frame. Null is ignored.
    void remove(SceneObject* object);

    SceneObject* findWithTag(std::string_view tag) const;  // first active object
    SceneObject* findPath(std::string_view path) const;    // "Root/Child", active or not
    // First on an active object. The answer is kept until the objects change
    // (one is made, shown, hidden or removed, or gains a component), so asking
    // on every shot or every sound costs a look-up, not a scan of the scene.
    template <class T>
    T* findFirst() const {
        const std::size_t slot = lookupSlot<T>();
        if (slot >= firstFound_.size()) firstFound_.resize(slot + 1);
        FirstFound& kept = firstFound_[slot];
        if (kept.version != objectsVersion_) {
            kept = {objectsVersion_, nullptr};
            for (const auto& o : objects_)
                if (o->activeInHierarchy_ && !o->dead_)
                    if (T* t = o->getComponent<T>()) {
                        kept.found = t;
                        break;
                    }
        }
        return static_cast<T*>(kept.found);
    }
    template <class T>
    std::vector<T*> findAll(bool includeInactive = false) const {  // every one in the loaded scenes
        std::vector<T*> out;
        for (const auto& o : objects_)
            if ((includeInactive || o->activeInHierarchy_) && !o->dead_)
                for (const auto& c : o->components_)
                    if (auto* t = dynamic_cast<T*>(c.get())) out.push_back(t);
        return out;
    }
    // Live look-ups, for "who is there now": an object queued for removal stays
    // in the scene (and in the look-ups above) until the frame ends; these pass
    // over it and everything under it.
    template <class T>
    T* findFirstLive() const {  // first on an active, live object
        for (const auto& o : objects_)
            if (o->activeInHierarchy_ && live(*o))
                if (T* t = o->getComponent<T>()) return t;
        return nullptr;
    }
    template <class T>
    std::vector<T*> findAllLive() const {  // every one on an active, live object
        std::vector<T*> out;
        for (const auto& o : objects_)
            if (o->activeInHierarchy_ && live(*o))
                for (const auto& c : o->components_)
                    if (auto* t = dynamic_cast<T*>(c.get())) out.push_back(t);
        return out;
    }
    std::vector<SceneObject*> findNamed(std::string_view name) const;  // every live one of that name, active or not
    // Not removed and not queued for removal, nor under an object that is.
    static bool live(const SceneObject& object);
    const std::vector<std::unique_ptr<SceneObject>>& objects() const { return objects_; }

    // --- spawning ------------------------------------------------------------
    // A copy of the template at the top level (or under `parent`), with world
    // position and rotation given; references inside it point into the copy.
    // A copy made by a callback of a copy made by a callback of a copy...
    // more than kMaxSpawnChain deep is refused (throws NullReference, which
    // the frame logs with the spawning component): the loader refuses
    // templates that name themselves, and this stops what it cannot see.
    static constexpr int kMaxSpawnChain = 32;
    SceneObject& spawn(const Template& tmpl, glm::vec3 position, glm::quat rotation, SceneObject* parent = nullptr);
    // Loads (once) and returns a template by path under content/; empty with an error logged on failure.
    Template loadTemplate(std::string_view path) { return scenes_->loadTemplate(*this, path); }

    // --- scenes ---------------------------------------------------------------
    // Scene names in build order; scene N's file is content/scenes/<name>.json.
    void setBuildOrder(std::vector<std::string> scenes) { buildOrder_ = std::move(scenes); }
    // Reads the build order from content (build_order.json); false with *error set on failure.
    bool readBuildOrder(std::string* error) { return scenes_->readBuildOrder(buildOrder_, error); }
    const std::vector<std::string>& buildOrder() const { return buildOrder_; }
    int sceneIndex(std::string_view name) const;  // -1 if not in the build order

    // Single-mode loads: the new scene replaces every open scene except the
    // objects that survive loads. Synchronous loads apply at the end of the
    // current frame; unknown scenes are logged and change nothing.
    bool loadScene(std::string_view name);
    bool loadScene(int buildIndex);
    std::shared_ptr<SceneLoad> loadSceneAsync(std::string_view name);
    // Holds asynchronous loads so a loading screen can be looked at (scenario
    // scripts): a held load does not activate however far it got, and reports
    // `progress` (when given) or the progress it had when held. Loads started
    // while holding are held too; release lets them all go on.
    void holdSceneLoads(std::optional<float> progress = std::nullopt);
    void releaseSceneLoads();
    bool sceneLoadsHeld() const { return loadsHeld_; }
    // Lockstep loads: an asynchronous load activates at the end of the frame
    // after the one that asked for it, waiting for the loading thread when it
    // is slower, so how many frames a load takes never depends on the machine
    // (headless runs, scripts, the bot). Off: it activates at the end of the
    // first frame that finds it read (a player's window).
    void setLockstepLoads(bool on) { lockstepLoads_ = on; }
    // Loads at once, outside the frame loop (start-up, tests); false with *error set on failure.
    bool loadSceneNow(std::string_view name, std::string* error);
    // Builds a scene from a JSON text at once (tests); `label` names it in errors and as the scene name.
    bool loadSceneFromText(std::string_view text, std::string_view label, std::string* error);
    const std::string& activeSceneName() const { return activeScene_; }
    int activeSceneIndex() const { return sceneIndex(activeScene_); }

    // --- frame ------------------------------------------------------------------
    // Runs one frame of `unscaledDelta` real seconds.
    void step(double unscaledDelta);
    // Runs `callback` for `component`'s operation `what`; a fault is logged with the component
    // and the operation, and reported as false.
    template <class F>
    bool guarded(Component& component, const char* what, F&& callback) {
        Component* const outer = running_;  // a callback may run others (a creation step inside a spawn)
        running_ = &component;
        try {
            callback();
            running_ = outer;
            return true;
        } catch (const std::exception& e) {
            running_ = outer;
            reportFault(component, what, e.what());
        } catch (...) {
            running_ = outer;
            reportFault(component, what, "unknown error");
        }
        return false;
    }
    void reportFault(const Component& component, std::string_view what, std::string_view message);

    // Runs `callback` on the main thread in the next events phase (after the
    // first-activation steps, before the per-frame steps: later in this frame
    // when posted during first activation, else next frame), as operation `what`
    // of `target`: skipped when the target is gone by then, guarded like any
    // callback. For events that arrive from outside the frame (ad networks,
    // window input). Main thread only, like everything else here.
    void post(Component& target, std::string what, std::function<void()> callback);

    // The window lost focus or was minimised (true) or came back (false): every
    // created component hears it, in object order, on the main thread.
    void setApplicationPaused(bool paused);
    bool applicationPaused() const { return applicationPaused_; }

    // Called when the application ends: removes every object so each component's
    // destroy step runs, and saves the preferences.
    void shutdown();

private:
    friend class SceneObject;
    friend class Component;
    friend class SceneBuilder;

    void activateTree(SceneObject& object, bool parentActive);
    void queueStart(Component& c);
    void runStarts();
    void runUpdates();
    void flushRemovals();
    void destroyTree(SceneObject& object);
    void applySceneLoads();
    bool activatePrepared(PreparedScene& prepared, std::string* error);
    void adopt(std::vector<std::unique_ptr<SceneObject>> objects, bool activate);
    void addToUpdateList(Component& c);
    void removeFromUpdateList(Component& c);

    static std::size_t nextPartSlot();
    template <class T>
    static std::size_t partSlot() {
        static const std::size_t slot = nextPartSlot();
        return slot;
    }
    static std::size_t nextLookupSlot();
    template <class T>
    static std::size_t lookupSlot() {
        static const std::size_t slot = nextLookupSlot();
        return slot;
    }
    // Something findFirst can see changed: its kept answers are stale.
    void objectsChanged() { ++objectsVersion_; }

    std::unique_ptr<SceneSource> scenes_;
    WorldServices services_;
    Input input_;
    Time time_;
    std::mt19937 random_{12345};
    std::unique_ptr<Scheduler> scheduler_;
    std::vector<std::unique_ptr<WorldPart>> parts_;  // by slot
    std::vector<WorldPart*> partOrder_;              // in the order they were made

    std::vector<std::unique_ptr<SceneObject>> objects_;  // creation order: parents before children
    std::uint64_t objectsVersion_ = 0;                   // see objectsChanged()
    struct FirstFound {
        std::uint64_t version = ~std::uint64_t{0};  // objectsVersion_ when found; never matches at first
        void* found = nullptr;                      // the T*, null when there is none
    };
    mutable std::vector<FirstFound> firstFound_;  // findFirst's answers, by lookupSlot
    std::vector<Ref<Component>> startQueue_, startScratch_;
    std::vector<Component*> updateList_;
    std::size_t updateHoles_ = 0;
    std::vector<Ref<SceneObject>> removals_;
    struct Posted {
        Ref<Component> target;
        std::string what;
        std::function<void()> callback;
    };
    std::vector<Posted> posted_, postedScratch_;
    Component* running_ = nullptr;  // the component whose callback runs now, if any
    void runPosted();
    bool anyDead_ = false;
    bool applicationPaused_ = false;
    bool lockstepLoads_ = false;

    std::vector<std::string> buildOrder_;
    std::string activeScene_;
    std::string pendingScene_;  // synchronous request, applied at frame end
    std::vector<std::shared_ptr<SceneLoad>> asyncLoads_;
    bool loadsHeld_ = false;
    float heldAt_ = -1.0f;  // the progress held loads report; below 0: each its own
    // One loading thread for the world's life: a thread per load would leave
    // each its own allocator arena behind, and memory would creep up.
    std::unique_ptr<SceneLoadWorker> loader_;
};

}  // namespace engine
