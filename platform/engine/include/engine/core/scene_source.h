#pragma once
// What the world asks of the room that reads scene data (the data room's
// ContentLoader, engine/data/scene_loader.h). The world keeps the objects, the
// build order, the pending loads and the frame; it never sees a file, JSON or
// a field table, so core builds and links without the data room.
#include "engine/core/component.h"

#include <atomic>
#include <filesystem>
#include <memory>
#include <string>
#include <string_view>
#include <typeindex>
#include <vector>

namespace engine {

class SceneObject;
class Template;
class World;
struct Remap;

// A registered component type as the world sees it: its name for messages,
// and how spawning copies a component and points its references into the copy.
struct ComponentType {
    std::string name;
    virtual ~ComponentType() = default;
    virtual std::unique_ptr<Component> copyOf(const Component& original) const = 0;
    virtual void remapReferences(Component& copy, const Remap& remap) const = 0;
};

// A scene read and parsed (on the loading thread), not yet built.
struct PreparedScene {
    virtual ~PreparedScene() = default;
    std::string sceneName;
    std::string error;  // set when reading or parsing failed
};

class SceneSource {
public:
    virtual ~SceneSource() = default;
    virtual const std::filesystem::path& contentRoot() const = 0;
    // The scene names of the build order; false with *error set when it cannot be read.
    virtual bool readBuildOrder(std::vector<std::string>& scenes, std::string* error) const = 0;
    // Thread-safe (the loading thread calls it): reads and parses a scene and
    // the templates it names; `progress` (if given) goes from 0 to 0.9.
    virtual std::unique_ptr<PreparedScene> prepare(const std::string& sceneName,
                                                   std::atomic<float>* progress) const = 0;
    // A scene given as text (tests); `label` names it in errors and as the scene.
    virtual std::unique_ptr<PreparedScene> prepareText(std::string_view text, std::string_view label) const = 0;
    // Main thread: builds a prepared scene's objects for `world`, detached, in
    // pre-order; false with *error set when the scene is not valid.
    virtual bool build(World& world, PreparedScene& prepared, std::vector<std::unique_ptr<SceneObject>>& objects,
                       std::string* error) = 0;
    // A template by path under content/, built once; empty, with the error logged, when it fails.
    virtual Template loadTemplate(World& world, std::string_view path) = 0;
    // An asset already loaded by a scene, with its type; null when not loaded.
    virtual void* loadedAsset(std::string_view path, std::type_index* type) const = 0;
    // The registered type of a component class; null when it has none.
    virtual const ComponentType* typeOf(std::type_index type) const = 0;
};

}  // namespace engine
