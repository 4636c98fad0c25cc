/*
 * Owns the objects of a running world, brings their components to life, steps them frame by frame
 * and replaces scenes. New objects go through activateTree(), which runs creation steps at once
 * and queues start steps for runStarts(); a started component that has an update then joins the
 * update list. remove() only queues an object, and flushRemovals() destroys it and clears it from
 * the lists. Asynchronous loads are prepared by a worker, and both they and loadScene() requests
 * take effect at the end of step().
 */
#include "engine/core/world.h"

#include "engine/core/scheduler.h"
#include "engine/services/log.h"
#include "engine/services/preferences.h"
#include "port/host.h"

#include <algorithm>
#include <condition_variable>
#include <deque>
#include <mutex>
#include <chrono>
#include <thread>

namespace engine {

// The loading thread: prepares queued loads one after another. Where the host
// has no threads (port::kThreads), the main thread prepares one queued
// load per frame through pump() instead, and it activates on the next frame.
class SceneLoadWorker {
public:
    // The thread starts in the constructor body, when all members exist. It uses scenes_ by
    // reference, so the scene source must outlive the worker.
    explicit SceneLoadWorker(const SceneSource& scenes) : scenes_(scenes) {
        if (port::kThreads) thread_ = std::thread([this] { run(); });
    }
    ~SceneLoadWorker() {
        {
            // Set under the mutex, so the thread cannot test its condition, miss the change and
            // then sleep through the notification.
            std::lock_guard lock(mutex_);
            stopping_ = true;
        }
        wake_.notify_one();
        if (thread_.joinable()) thread_.join();
    }
    void add(std::shared_ptr<SceneLoad> load) {
        {
            std::lock_guard lock(mutex_);
            queue_.push_back(std::move(load));
        }
        wake_.notify_one();
    }
    // Without a loading thread: prepares the next queued load; false when
    // there is a thread or nothing is queued.
    bool pump() {
        // With a running thread this returns before looking at queue_, which is read here without
        // the mutex.
        if (thread_.joinable() || queue_.empty()) return false;
        std::shared_ptr<SceneLoad> load = std::move(queue_.front());
        queue_.pop_front();
        prepare(*load);
        return true;
    }

private:
    void run() {
        for (;;) {
            std::shared_ptr<SceneLoad> load;
            {
                std::unique_lock lock(mutex_);
                wake_.wait(lock, [this] { return stopping_ || !queue_.empty(); });
                // Stopping wins over queued work: loads still in the queue are dropped, and the
                // destructor waits at most for the one being prepared.
                if (stopping_) return;
                load = std::move(queue_.front());
                queue_.pop_front();
            }
            // The mutex is released by now, so add() does not block while a scene is being
            // prepared.
            prepare(*load);
        }
    }
    void prepare(SceneLoad& load) {
        load.prepared_ = scenes_.prepare(load.sceneName_, &load.progress_);
        // Stored last: applySceneLoads() uses prepared_ only after it sees parsed_ set, so the
        // result must be complete by then.
        load.parsed_.store(true);
    }
    const SceneSource& scenes_;
    std::mutex mutex_;
    std::condition_variable wake_;
    std::deque<std::shared_ptr<SceneLoad>> queue_;
    bool stopping_ = false;
    std::thread thread_;
};

World::World(std::unique_ptr<SceneSource> scenes, WorldServices services)
    : scenes_(std::move(scenes)), services_(services), scheduler_(std::make_unique<Scheduler>(*this)) {}

World::~World() {
    shutdown();
    // The worker refers to *scenes_, so it has to end before the scene source is destroyed.
    loader_.reset();  // joins the loading thread; unfinished loads are dropped
}

std::size_t World::nextPartSlot() {
    // The counter is static, so slots are numbered from 0 once per process, not once per world.
    static std::atomic<std::size_t> next{0};
    return next++;
}

std::size_t World::nextLookupSlot() {
    static std::atomic<std::size_t> next{0};
    return next++;
}

// --- objects -------------------------------------------------------------------------

SceneObject& World::createObject(std::string name, SceneObject* parent) {
    auto object = std::make_unique<SceneObject>(this, std::move(name));
    // The object lives on the heap and objects_ holds the pointer, so the returned reference stays
    // valid when the vector grows.
    SceneObject& o = *object;
    o.live_ = true;
    if (parent) {
        o.parent_ = parent;
        parent->children_.push_back(&o);
    }
    objects_.push_back(std::move(object));
    activateTree(o, parent ? parent->activeInHierarchy_ : true);
    return o;
}

void World::remove(SceneObject* object) {
    // The pending flag keeps an object from being queued twice. Null, and objects not yet adopted
    // into a world, are ignored.
    if (!object || !object->live_ || object->removalPending_) return;
    object->removalPending_ = true;
    removals_.push_back(object);
}

SceneObject* World::findWithTag(std::string_view tag) const {
    for (const auto& o : objects_)
        if (o->activeInHierarchy_ && !o->dead_ && o->tag == tag) return o.get();
    return nullptr;
}

SceneObject* World::findPath(std::string_view path) const {
    const auto slash = path.find('/');
    // For "Hall/Door/Knob" the root name is "Hall" and "Door/Knob" goes to SceneObject::find.
    // Without a slash the whole path is the root name.
    const std::string_view rootName = path.substr(0, slash);
    for (const auto& o : objects_) {
        if (o->parent_ || o->dead_ || o->name != rootName) continue;
        if (slash == std::string_view::npos) return o.get();
        // Roots may share a name: if this one lacks the rest of the path, the next one is tried.
        if (SceneObject* found = o->find(path.substr(slash + 1))) return found;
    }
    return nullptr;
}

// Walks up the parents, because remove() flags only the object it is given: a child of a removed
// object is no longer live although its own flags are clear.
bool World::live(const SceneObject& object) {
    for (const SceneObject* o = &object; o; o = o->parent_)
        if (o->dead_ || o->removalPending_) return false;
    return true;
}

std::vector<SceneObject*> World::findNamed(std::string_view name) const {
    std::vector<SceneObject*> out;
    for (const auto& o : objects_)
        if (o->name == name && live(*o)) out.push_back(o.get());
    return out;
}

// --- lifecycle -------------------------------------------------------------------------

void World::activateTree(SceneObject& o, bool parentActive) {
    const bool active = parentActive && o.activeSelf_;
    // An unchanged state ends the walk, so an object with activeSelf_ off keeps its whole subtree
    // out of an activation, and a repeated call runs no step again.
    if (active == o.activeInHierarchy_) return;
    o.activeInHierarchy_ = active;
    objectsChanged();
    // Index loops: a creation step may add components or children.
    for (std::size_t i = 0; i < o.components_.size(); ++i) {
        Component& c = *o.components_[i];
        c.refreshRunnable();
        if (active) {
            if (!c.created_) {
                // Marked before the call, so a nested activation from inside onCreate does not
                // create the component a second time.
                c.created_ = true;
                guarded(c, "onCreate", [&] { c.onCreate(); });
            }
            if (!c.started_) queueStart(c);
        } else {
            c.stopAllRoutines();
        }
        if (c.created_) guarded(c, "onEnabledChanged", [&] { c.onEnabledChanged(); });
        // The calls above run component code, which can destroy this object or toggle it. A nested
        // activateTree() has then handled the new state already, and going on would report an
        // outdated one.
        if (o.dead_ || !o.live_) return;
        if (o.activeInHierarchy_ != active) return;  // a step above changed it again
    }
    for (std::size_t i = 0; i < o.children_.size(); ++i) activateTree(*o.children_[i], o.activeInHierarchy_);
}

void World::queueStart(Component& c) {
    // runStarts() clears startQueued_, so a component that was inactive when its turn came can be
    // queued again by a later activation.
    if (c.startQueued_ || c.started_) return;
    c.startQueued_ = true;
    startQueue_.push_back(&c);
}

void World::runStarts() {
    // A start step may show objects whose components then need starting too:
    // keep going until the queue stays empty, so all start before any update.
    while (!startQueue_.empty()) {
        // The swap empties startQueue_, so components queued by the start steps below form the
        // next round instead of changing the list being walked.
        startScratch_.swap(startQueue_);
        for (const Ref<Component>& ref : startScratch_) {
            Component* c = ref.get();
            if (!c) continue;
            c->startQueued_ = false;
            // Disabled or hidden since it was queued: it stays unstarted.
            if (c->started_ || !c->created_ || !c->isActiveAndEnabled()) continue;
            c->started_ = true;
            c->refreshRunnable();
            // Joining the list here lets the first onUpdate follow in the same frame, as step()
            // calls runUpdates() after this.
            if (c->hasUpdate_) addToUpdateList(*c);
            guarded(*c, "onStart", [&] { c->onStart(); });
        }
        startScratch_.clear();
    }
}

void World::addToUpdateList(Component& c) {
    // updateIndex_ is the component's position in updateList_, which lets removeFromUpdateList()
    // work without a search.
    c.updateIndex_ = static_cast<std::int32_t>(updateList_.size());
    updateList_.push_back(&c);
}

void World::removeFromUpdateList(Component& c) {
    if (c.updateIndex_ < 0) return;
    // Leaving a hole keeps the indices of the other components valid until flushRemovals() closes
    // the gaps.
    updateList_[static_cast<std::size_t>(c.updateIndex_)] = nullptr;
    c.updateIndex_ = -1;
    ++updateHoles_;
}

void World::runUpdates() {
    // Components started during this loop wait for the next frame.
    const std::size_t n = updateList_.size();
    for (std::size_t i = 0; i < n; ++i) {
        Component* c = updateList_[i];
        if (c && c->runnable_) guarded(*c, "onUpdate", [c] { c->onUpdate(); });
    }
}

void World::destroyTree(SceneObject& o) {
    // Set before any onDestroy runs, so the searches by tag, name and path no longer return this
    // object. Its memory stays until flushRemovals() erases it.
    o.dead_ = true;
    objectsChanged();
    anyDead_ = true;
    for (std::size_t i = 0; i < o.components_.size(); ++i) {
        Component& c = *o.components_[i];
        c.stopAllRoutines();
        removeFromUpdateList(c);
        c.runnable_ = false;
        // A component that was never created, as under an object that was never active, gets no
        // onDestroy either.
        if (c.created_) guarded(c, "onDestroy", [&] { c.onDestroy(); });
    }
    for (std::size_t i = 0; i < o.children_.size(); ++i)
        if (!o.children_[i]->dead_) destroyTree(*o.children_[i]);
}

void World::flushRemovals() {
    // An onDestroy step may remove further objects, so batches are taken until the queue stays
    // empty.
    while (!removals_.empty()) {
        auto batch = std::move(removals_);
        removals_.clear();
        for (const Ref<SceneObject>& ref : batch) {
            SceneObject* o = ref.get();
            // Dead already when an ancestor earlier in the queue took it along.
            if (!o || o->dead_) continue;
            // A living parent must not keep a pointer to an object about to be freed. A dead
            // parent is freed too, so its list needs no care.
            if (o->parent_ && !o->parent_->dead_) {
                auto& siblings = o->parent_->children_;
                siblings.erase(std::find(siblings.begin(), siblings.end(), o));
                o->parent_ = nullptr;
            }
            destroyTree(*o);
        }
    }
    if (anyDead_) {
        anyDead_ = false;
        // Frees the dead only after the last onDestroy, so those steps can still reach other
        // objects that are going in the same flush.
        std::erase_if(objects_, [](const std::unique_ptr<SceneObject>& o) { return o->dead_; });
    }
    if (updateHoles_ > 0) {
        std::erase(updateList_, nullptr);
        // Closing holes shifts later entries: [A, null, C] becomes [A, C], and C's index goes from
        // 2 to 1.
        for (std::size_t i = 0; i < updateList_.size(); ++i)
            updateList_[i]->updateIndex_ = static_cast<std::int32_t>(i);
        updateHoles_ = 0;
    }
}

void World::post(Component& target, std::string what, std::function<void()> callback) {
    posted_.push_back({&target, std::move(what), std::move(callback)});
}

void World::runPosted() {
    if (posted_.empty()) return;
    // Callbacks posted while these run land in the emptied posted_ and wait for the next frame.
    // One whose target is gone is dropped.
    postedScratch_.swap(posted_);
    for (Posted& p : postedScratch_)
        if (Component* c = p.target.get()) guarded(*c, p.what.c_str(), p.callback);
    postedScratch_.clear();
}

void World::reportFault(const Component& component, std::string_view what, std::string_view message) {
    log().error(component.describe() + " in " + std::string(what) + ": " + std::string(message));
}

// --- spawning --------------------------------------------------------------------------

SceneObject& World::spawn(const Template& tmpl, glm::vec3 position, glm::quat rotation, SceneObject* parent) {
    const Prototype& proto = *tmpl;
    // running_ is the component whose code is being run. If its object has depth 3, the copies get
    // depth 4; a spawn from outside component code starts at 1.
    const std::int32_t depth = running_ ? running_->object().spawnDepth_ + 1 : 1;
    if (depth > kMaxSpawnChain)
        throw NullReference("refused to spawn '" + proto.path + "': a chain of " + std::to_string(kMaxSpawnChain) +
                            " copies each spawned by the one before (a template that spawns itself?)");
    // One table holds the copies of both objects and components, each at the clone index of its
    // source.
    std::vector<Handled*> clones(proto.cloneSlots, nullptr);
    std::vector<std::unique_ptr<SceneObject>> copies;
    copies.reserve(proto.objects.size());
    for (const auto& src : proto.objects) {
        auto copy = std::make_unique<SceneObject>(this, src->name);
        copy->tag = src->tag;
        copy->transform = src->transform;
        copy->activeSelf_ = src->activeSelf_;
        copy->spawnDepth_ = depth;
        clones[static_cast<std::size_t>(src->cloneIndex())] = copy.get();
        if (src->parent_) {
            // Parents must come before their children in proto.objects, because the parent's copy
            // is read from its slot here.
            auto* parentCopy = static_cast<SceneObject*>(clones[static_cast<std::size_t>(src->parent_->cloneIndex())]);
            copy->parent_ = parentCopy;
            parentCopy->children_.push_back(copy.get());
        }
        copy->components_.reserve(src->components_.size());
        for (const auto& c : src->components_) {
            auto cc = c->type_->copyOf(*c);
            cc->type_ = c->type_;
            cc->object_ = copy.get();
            cc->hasUpdate_ = c->hasUpdate_;
            clones[static_cast<std::size_t>(c->cloneIndex())] = cc.get();
            copy->components_.push_back(std::move(cc));
        }
        copies.push_back(std::move(copy));
    }
    const Remap remap{&clones};
    // A second pass, because a reference may point to an object or component that is copied later
    // than its holder.
    for (const auto& copy : copies)
        for (const auto& c : copy->components_) c->type_->remapReferences(*c, remap);

    SceneObject& root = *copies.front();
    if (parent) {
        root.parent_ = parent;
        parent->children_.push_back(&root);
    }
    root.transform.position = position;  // set as world pose below when parented
    root.transform.rotation = rotation;
    // The given pose is in world space, so under a parent it goes through the world setters, after
    // the link above is in place.
    if (parent) {
        root.setWorldPosition(position);
        root.setWorldRotation(rotation);
    }
    // adopt() activates only roots, and as if under an active parent. A spawned copy needs its
    // real parent's state, so it is activated separately.
    adopt(std::move(copies), false);
    activateTree(root, parent ? parent->activeInHierarchy_ : true);
    return root;
}

void World::adopt(std::vector<std::unique_ptr<SceneObject>> objects, bool activate) {
    const std::size_t first = objects_.size();
    for (auto& o : objects) {
        o->live_ = true;
        objects_.push_back(std::move(o));
    }
    objectsChanged();
    if (!activate) return;
    // Objects are activated only after the whole set is in the world, so a creation step can find
    // the others. The index loop allows objects_ to grow meanwhile.
    for (std::size_t i = first; i < objects_.size(); ++i)
        if (!objects_[i]->parent_ && !objects_[i]->dead_) activateTree(*objects_[i], true);
}

// --- scenes ------------------------------------------------------------------------------

int World::sceneIndex(std::string_view name) const {
    for (std::size_t i = 0; i < buildOrder_.size(); ++i)
        if (buildOrder_[i] == name) return static_cast<int>(i);
    return -1;
}

bool World::loadScene(std::string_view name) {
    if (sceneIndex(name) < 0) {
        log().error("Scene '" + std::string(name) + "' is not in the build order");
        return false;
    }
    // Only noted here; applySceneLoads() does the work at the end of the frame. A later request in
    // the same frame replaces this one.
    pendingScene_ = name;
    return true;
}

bool World::loadScene(int buildIndex) {
    if (buildIndex < 0 || static_cast<std::size_t>(buildIndex) >= buildOrder_.size()) {
        log().error("No scene at build index " + std::to_string(buildIndex) + " (" +
                    std::to_string(buildOrder_.size()) + " scenes)");
        return false;
    }
    pendingScene_ = buildOrder_[static_cast<std::size_t>(buildIndex)];
    return true;
}

std::shared_ptr<SceneLoad> World::loadSceneAsync(std::string_view name) {
    auto load = std::make_shared<SceneLoad>();
    load->sceneName_ = name;
    if (sceneIndex(name) < 0) {
        log().error("Scene '" + std::string(name) + "' is not in the build order");
        // An unknown scene still yields a handle, already done and failed, so the caller can poll
        // it like any other.
        load->failed_ = true;
        load->done_ = true;
        return load;
    }
    if (!loader_) loader_ = std::make_unique<SceneLoadWorker>(*scenes_);
    // A load begun during a hold is frozen too: at the held value, or at 0 if the hold froze each
    // load at its own progress.
    if (loadsHeld_) load->heldProgress_.store(heldAt_ >= 0.0f ? heldAt_ : 0.0f);
    loader_->add(load);
    asyncLoads_.push_back(load);
    return load;
}

void World::holdSceneLoads(std::optional<float> progress) {
    loadsHeld_ = true;
    // -1 records that no common value was given; each load below is then held at the progress it
    // has now.
    heldAt_ = progress.value_or(-1.0f);
    for (const auto& load : asyncLoads_) load->heldProgress_.store(progress ? *progress : load->progress());
}

void World::releaseSceneLoads() {
    loadsHeld_ = false;
    heldAt_ = -1.0f;
    for (const auto& load : asyncLoads_) load->heldProgress_.store(-1.0f);
}

bool World::activatePrepared(PreparedScene& prepared, std::string* error) {
    std::vector<std::unique_ptr<SceneObject>> built;
    // Built before anything is removed: on failure the open scenes are not replaced.
    if (!scenes_->build(*this, prepared, built, error)) return false;

    // Replace every open scene: all that does not survive loads goes now.
    for (const auto& o : objects_)
        if (!o->parent_ && !o->dead_ && !o->surviveLoads_) remove(o.get());
    // The old objects' onDestroy steps finish before the new objects are adopted and run their
    // creation steps.
    flushRemovals();
    activeScene_ = prepared.sceneName;
    adopt(std::move(built), true);
    return true;
}

bool World::loadSceneNow(std::string_view name, std::string* error) {
    if (sceneIndex(name) < 0) {
        if (error) *error = "Scene '" + std::string(name) + "' is not in the build order";
        return false;
    }
    // Prepares on the calling thread, which waits for the result. The prepared scene is a
    // temporary that lives until activatePrepared() returns.
    return activatePrepared(*scenes_->prepare(std::string(name), nullptr), error);
}

bool World::loadSceneFromText(std::string_view text, std::string_view label, std::string* error) {
    return activatePrepared(*scenes_->prepareText(text, label), error);
}

void World::applySceneLoads() {
    for (auto it = asyncLoads_.begin(); it != asyncLoads_.end();) {
        SceneLoad& load = **it;
        // A hold delays activation only; the worker goes on preparing.
        if (loadsHeld_) {
            ++it;
            continue;
        }
        // In lockstep a load is passed over on the first frame that sees it and completed on the
        // next, so the frame of activation does not depend on the thread's speed.
        if (lockstepLoads_ && load.framesSeen_++ == 0) {
            ++it;
            continue;
        }
        if (lockstepLoads_)
            while (!load.parsed_.load()) {
                // Without a thread, pump() does the preparing here. With one it returns false, and
                // the loop sleeps until parsed_ is set.
                if (!loader_->pump()) std::this_thread::sleep_for(std::chrono::microseconds(200));
            }
        if (!load.parsed_.load()) {
            ++it;
            continue;
        }
        std::string error;
        if (activatePrepared(*load.prepared_, &error)) {
            load.progress_.store(1.0f);
        } else {
            log().error(error);
            load.failed_ = true;
        }
        load.prepared_.reset();
        load.done_ = true;
        it = asyncLoads_.erase(it);
    }
    if (loader_) loader_->pump();
    if (!pendingScene_.empty()) {
        // Taken out before loading, so that a request made by the new scene's creation steps is
        // kept for the next frame.
        const std::string name = std::exchange(pendingScene_, {});
        std::string error;
        if (!loadSceneNow(name, &error)) log().error(error);
    }
}

// --- frame -------------------------------------------------------------------------------------

void World::step(double unscaledDelta) {
    // The frame, in order:
    //  1. time      real and scaled time advance (scaled by the global time scale)
    //  2. input     presses since the last frame become "pressed this frame"
    //  3. start     first-activation steps of everything created since the last frame
    //  3b. events   callbacks posted since the last frame (ad networks, window input)
    //  3c. triggers trigger volumes report entries and exits of colliders since the last
    //               frame's moves (the physics part), before anything moves again
    //  4. update    per-frame steps of active, enabled, started components
    //  5. routines  due timed routines resume
    //  6. audio     the output advances by real time (the audio part)
    //  7. end       removals take effect, then scene loads, then preferences are saved
    const double scaled = unscaledDelta * static_cast<double>(time_.timeScale);
    // With a time scale of 0.5, a frame of 0.02 s advances time by 0.01 s and unscaledTime by 0.02
    // s.
    time_.unscaledDelta = unscaledDelta;
    time_.delta = scaled;
    time_.unscaledTime += unscaledDelta;
    time_.time += scaled;
    ++time_.frame;
    scheduler_->beginFrame();

    input_.beginFrame();
    runStarts();
    runPosted();
    // Index loops: a part may make another part.
    for (std::size_t i = 0; i < partOrder_.size(); ++i) partOrder_[i]->onTriggerPhase();
    runUpdates();
    scheduler_->resumeDue(time_.time);
    for (std::size_t i = 0; i < partOrder_.size(); ++i) partOrder_[i]->onAudioPhase(unscaledDelta);

    flushRemovals();
    applySceneLoads();
    // Creation steps of a scene loaded just now may have removed objects; those go before the
    // frame ends.
    flushRemovals();
    // Handed to the store's writer thread: the frame never waits for the disk.
    if (services_.prefs) services_.prefs->saveInBackground();
}

void World::setApplicationPaused(bool paused) {
    // A repeated notice of the same state is dropped, so handlers run only on a change.
    if (paused == applicationPaused_) return;
    applicationPaused_ = paused;
    // Index loops: a handler may add objects.
    for (std::size_t i = 0; i < objects_.size(); ++i) {
        SceneObject& o = *objects_[i];
        if (o.dead_) continue;
        for (std::size_t j = 0; j < o.components_.size(); ++j) {
            Component& c = *o.components_[j];
            if (c.created_) guarded(c, "onApplicationPause", [&] { c.onApplicationPause(paused); });
        }
    }
    // An application in the background may be ended without notice: what is
    // not on disk now (the handlers' changes included) may never be.
    if (paused && services_.prefs) services_.prefs->save();
}

void World::shutdown() {
    // Unlike a scene load, this also takes the objects marked surviveLoads_.
    for (const auto& o : objects_)
        if (!o->parent_ && !o->dead_) remove(o.get());
    flushRemovals();
    // Comes after the removals, so preferences changed by onDestroy steps are saved too.
    if (services_.prefs && services_.prefs->dirty()) services_.prefs->save();
}

}  // namespace engine
