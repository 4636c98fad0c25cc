#pragma once
// The data room: the type registry and field codecs, scene, template and
// asset loading. It uses core and services; core's world reaches it only
// through the SceneSource that ContentLoader (below) implements.
//
// Scene data: JSON files under content/ turned into scene objects.
//
// A scene file is {"objects": [object, ...]}; a template file is
// {"object": object}. An object is
//   {"name": "Panel", "tag": "Untagged", "active": true,
//    "position": [x, y, z], "rotation": [pitch, yaw, roll], "scale": [x, y, z],
//    "components": [{"type": "Text", "text": "Hello"}, ...],
//    "children": [object, ...]}
// where only "name" is required. Component keys other than "type" are fields
// of the registered type. References are strings: an object path from a root
// of the same file ("Canvas/Panel/OK"), or a path under content/ for templates
// and assets ("templates/enemy.json", "assets/player_data.json"); null is empty.
//
// Building happens in two passes (objects and components, then fields), so a
// reference may name an object that comes later in the file. Nothing is added
// to the world unless the whole file is valid.
#include "engine/core/scene_object.h"
#include "engine/core/scene_source.h"
#include "engine/data/field_codec.h"

#include <nlohmann/json.hpp>

#include <atomic>
#include <filesystem>
#include <map>
#include <memory>
#include <string>
#include <typeindex>
#include <unordered_map>
#include <vector>

namespace engine {

class World;
struct TypeInfo;

inline constexpr int kMaxObjectDepth = 32;  // nesting of children
inline constexpr int kMaxJsonDepth = 128;   // nesting of JSON values

// A content path that stays inside content/: relative, no "..", no empty part.
// Returns false with *error set otherwise.
bool checkContentPath(std::string_view path, std::string* error);

// Parses JSON text, refusing nesting deeper than kMaxJsonDepth; throws DataError naming `label`.
Json parseJsonText(std::string_view text, const std::string& label);

// What the loading thread prepares for a scene: the parsed scene file and the
// template files it names, parsed too.
struct ParsedScene final : PreparedScene {
    std::string label;  // the file as named in messages
    Json document;
    std::map<std::string, Json> templates;
};
// Thread-safe: touches only files. `progress` (if given) goes from 0 to 0.9.
void prepareScene(const std::filesystem::path& contentRoot, const std::string& sceneName, ParsedScene& out,
                  std::atomic<float>* progress = nullptr);

class TemplateCache {
public:
    explicit TemplateCache(World& world) : world_(world) {}
    // The prototype for a template path; throws DataError when it cannot be built.
    const Prototype& get(std::string_view path);
    // Parsed documents handed over by an asynchronous load.
    void offer(std::map<std::string, Json>& documents);
    std::size_t size() const { return cache_.size(); }

private:
    World& world_;
    std::map<std::string, std::unique_ptr<Prototype>, std::less<>> cache_;
    std::map<std::string, Json, std::less<>> offered_;
    std::vector<Prototype*> building_;
};

class AssetCache {
public:
    explicit AssetCache(World& world) : world_(world) {}
    // One shared instance per path for the run; throws DataError.
    std::shared_ptr<void> get(std::string_view path, std::type_index type, LoadContext& ctx);
    void* find(std::string_view path, std::type_index* type) const;

private:
    struct Entry {
        std::type_index type;
        std::shared_ptr<void> value;
    };
    World& world_;
    std::map<std::string, Entry, std::less<>> cache_;
};

// Builds objects from descriptions, as detached trees (not yet in the world).
class SceneBuilder : public LoadContext {
public:
    SceneBuilder(World& world, std::string label);
    // Builds every object description of `objects` (a JSON array) as a root.
    // False when any error was found; errors() lists them all.
    bool build(const Json& objects);
    // Pass 1 only (objects and components); then finish() decodes the fields.
    bool buildObjects(const Json& objects);
    bool finish();

    const std::vector<std::string>& errors() const { return errors_; }
    std::string errorText() const;
    // The built objects in pre-order; ownership passes to the caller.
    std::vector<std::unique_ptr<SceneObject>> take() { return std::move(objects_); }
    const std::vector<std::unique_ptr<SceneObject>>& objects() const { return objects_; }

    const Registry& registry() const override;
    SceneObject* resolveObject(std::string_view path) override;
    const Prototype* resolveTemplate(std::string_view path) override;
    std::shared_ptr<void> resolveAsset(std::string_view path, std::type_index type) override;

private:
    struct PendingFields {
        Component* component;
        const TypeInfo* type;
        const Json* json;
        std::string objectPath;
    };
    void buildObject(const Json& desc, SceneObject* parent, int depth, const std::string& where);
    void error(const std::string& objectPath, const std::string& component, const std::string& field,
               const std::string& message);

    World& world_;
    std::string label_;
    std::vector<std::unique_ptr<SceneObject>> objects_;
    std::vector<SceneObject*> roots_;
    std::unordered_map<std::string_view, SceneObject*> rootByName_;  // first root of each name
    std::vector<PendingFields> pending_;
    std::vector<std::string> errors_;
};

// The world's scene source: reads scene data from a content folder and builds
// it with a registry's types. One per world, since it keeps that world's
// templates and assets:
//   World world(std::make_unique<ContentLoader>(registry, "content"), services);
class ContentLoader final : public SceneSource {
public:
    ContentLoader(const Registry& registry, std::filesystem::path contentRoot);
    ~ContentLoader() override;
    // The loader of a world made with one; throws NullReference for any other world.
    static ContentLoader& of(const World& world);

    const Registry& registry() const { return registry_; }
    TemplateCache& templates(World& world);
    AssetCache& assets(World& world);

    const std::filesystem::path& contentRoot() const override { return contentRoot_; }
    bool readBuildOrder(std::vector<std::string>& scenes, std::string* error) const override;
    std::unique_ptr<PreparedScene> prepare(const std::string& sceneName, std::atomic<float>* progress) const override;
    std::unique_ptr<PreparedScene> prepareText(std::string_view text, std::string_view label) const override;
    bool build(World& world, PreparedScene& prepared, std::vector<std::unique_ptr<SceneObject>>& objects,
               std::string* error) override;
    Template loadTemplate(World& world, std::string_view path) override;
    void* loadedAsset(std::string_view path, std::type_index* type) const override;
    const ComponentType* typeOf(std::type_index type) const override;

private:
    const Registry& registry_;
    std::filesystem::path contentRoot_;
    std::unique_ptr<TemplateCache> templates_;
    std::unique_ptr<AssetCache> assets_;
};

}  // namespace engine
