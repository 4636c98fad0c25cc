/*
 * Turns scene, template and asset files into objects in two stages. prepareScene reads and parses
 * a scene and the templates it names without touching a World, leaving a failure as text in its
 * result. ContentLoader::build then offers the parsed templates to the cache and runs a
 * SceneBuilder, which creates objects and components first and decodes component fields
 * afterwards, so a field may refer to an object that comes later. Fields naming templates or
 * assets go through the builder to the loader's caches, and each template is built by a nested
 * SceneBuilder. DataErrors are collected with the object and field they belong to.
 */
#include "engine/data/scene_loader.h"

#include "engine/data/content_file.h"
#include "engine/data/registry.h"
#include "engine/services/log.h"
#include "engine/core/world.h"

#include <algorithm>
#include <set>
#include <sstream>

namespace engine {

// --- paths and files ---------------------------------------------------------

bool checkContentPath(std::string_view path, std::string* error) {
    auto fail = [&](const char* why) {
        if (error) *error = "content path '" + std::string(path) + "' " + why;
        return false;
    };
    if (path.empty()) return fail("is empty");
    // A leading slash, a backslash or a colon could make the path absolute or drive-relative on
    // some platform, so all three are refused and '/' is the sole separator.
    if (path.front() == '/' || path.find('\\') != std::string_view::npos || path.find(':') != std::string_view::npos)
        return fail("must be relative to content/");
    std::size_t start = 0;
    // The test is <= so that a trailing slash is caught: for "a/" the second round has start 2,
    // equal to the size, and the part it cuts is empty.
    while (start <= path.size()) {
        const auto slash = path.find('/', start);
        const auto part = path.substr(start, slash == std::string_view::npos ? std::string_view::npos : slash - start);
        if (part.empty() || part == "." || part == "..") return fail("must not have empty, '.' or '..' parts");
        // Without the cast, UTF-8 bytes from 0x80 up would be negative where char is signed and
        // would be taken for control characters.
        for (char c : part)
            if (static_cast<unsigned char>(c) < 0x20) return fail("has a control character");
        if (slash == std::string_view::npos) break;
        start = slash + 1;
    }
    return true;
}

Json parseJsonText(std::string_view text, const std::string& label) {
    // nlohmann's parser is iterative, but deep values are still a sign of bad
    // data; one pass over the bytes (skipping strings) bounds the nesting.
    int depth = 0;
    bool inString = false;
    std::size_t line = 1;
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (c == '\n') ++line;
        if (inString) {
            // Skips the escaped character, so an escaped quote does not end the string and
            // brackets after it are still read as text.
            if (c == '\\') ++i;
            else if (c == '"') inString = false;
        } else if (c == '"') {
            inString = true;
        } else if (c == '[' || c == '{') {
            // Exactly kMaxJsonDepth open levels are accepted and the next one throws. Unbalanced
            // closing brackets only lower the count here; the parser below rejects them.
            if (++depth > kMaxJsonDepth)
                throw DataError(label + ": line " + std::to_string(line) + ": nesting deeper than " +
                                std::to_string(kMaxJsonDepth) + " levels");
        } else if (c == ']' || c == '}') {
            --depth;
        }
    }
    try {
        // Parser exceptions are turned into DataError, the one type the callers in this file catch
        // for bad content.
        return Json::parse(text.begin(), text.end());
    } catch (const Json::exception& e) {
        throw DataError(label + ": not valid JSON: " + e.what());
    }
}

namespace {

// Looks at string values by their shape alone, not at which field holds them, so it may pick up
// text that no field treats as a template. That costs one extra parse attempt. Object keys are not
// examined. The recursion is bounded because the documents passed in have been through the depth
// check in parseJsonText.
void collectTemplatePaths(const Json& j, std::set<std::string>& out) {
    if (j.is_string()) {
        const auto& s = j.get_ref<const std::string&>();
        if (s.starts_with("templates/") && s.ends_with(".json")) out.insert(s);
    } else if (j.is_structured()) {
        for (const auto& v : j) collectTemplatePaths(v, out);
    }
}

}  // namespace

// Never throws a DataError: the message goes to out.error, which ContentLoader::build checks
// before anything else. Progress stops at 0.9 on success and on failure alike, leaving the
// remainder to whoever builds the objects.
void prepareScene(const std::filesystem::path& contentRoot, const std::string& sceneName, ParsedScene& out,
                  std::atomic<float>* progress) {
    auto report = [&](float p) {
        if (progress) progress->store(p);
    };
    out.sceneName = sceneName;
    out.label = "scenes/" + sceneName + ".json";
    try {
        std::string pathError;
        if (!checkContentPath(out.label, &pathError)) throw DataError(pathError);
        const std::string text = readContentFile(contentRoot, out.label, ContentKind::Scene);
        report(0.3f);
        out.document = parseJsonText(text, out.label);
        report(0.6f);
        // Templates the scene names (and those they name), parsed here too so
        // the main thread only builds objects.
        std::set<std::string> pending;
        collectTemplatePaths(out.document, pending);
        // Works through the names until no new ones turn up. If a names b and b names a, parsing b
        // puts a back in pending, but a is already in out.templates and is skipped. Each document
        // is added once, so cycles end here; they are reported later by TemplateCache::get.
        while (!pending.empty()) {
            const std::string path = *pending.begin();
            pending.erase(pending.begin());
            if (out.templates.count(path) || !checkContentPath(path, nullptr)) continue;
            try {
                Json doc = parseJsonText(readContentFile(contentRoot, path, ContentKind::Template), path);
                // Must run before the move on the next line, which empties doc.
                collectTemplatePaths(doc, pending);
                out.templates.emplace(path, std::move(doc));
            } catch (const DataError&) {
                // Reported with the field that names it when the scene is built.
            }
        }
        report(0.9f);
    } catch (const DataError& e) {
        out.error = e.what();
        report(0.9f);
    }
}

// --- templates and assets ----------------------------------------------------------

const Prototype& TemplateCache::get(std::string_view path) {
    if (auto it = cache_.find(path); it != cache_.end()) {
        if (it->second->failed)
            throw DataError("template '" + std::string(path) + "' did not load: " + it->second->error);
        // Named again while it is still being built: a template that spawns
        // itself, directly or through others. Every copy would carry the
        // field that makes the next one, without end.
        if (const auto at = std::find(building_.begin(), building_.end(), it->second.get()); at != building_.end()) {
            std::string cycle;
            // With a, b under construction and b naming a, the text reads "a -> b -> a". The throw
            // lands in b's field decoding, so b fails first, and its error then makes a fail too.
            for (auto p = at; p != building_.end(); ++p) cycle += (*p)->path + " -> ";
            throw DataError("spawn cycle: " + cycle + std::string(path) +
                            " (a template may not name itself, directly or through the templates it names)");
        }
        return *it->second;
    }
    std::string pathError;
    // Checked before the entry is made, so a malformed path leaves nothing in the cache.
    if (!checkContentPath(path, &pathError)) throw DataError(pathError);

    const std::string key(path);
    auto proto = std::make_unique<Prototype>();
    proto->path = key;
    Prototype& p = *proto;
    // The entry goes in before the build starts, since a nested request for the same path has to
    // find it for the cycle check above to work. The reference p stays good because the Prototype
    // lives on the heap and only its owner moves.
    cache_.emplace(key, std::move(proto));
    building_.push_back(&p);

    std::string failure;
    try {
        Json doc;
        // Prefers the document parsed ahead by prepareScene and takes it out of offered_, since it
        // is needed once. Templates that were not offered are read from disk here.
        if (auto it = offered_.find(path); it != offered_.end()) {
            doc = std::move(it->second);
            offered_.erase(it);
        } else {
            doc = parseJsonText(readContentFile(world_.contentRoot(), key, ContentKind::Template), key);
        }
        if (!doc.is_object() || !doc.contains("object") || doc.size() != 1)
            throw DataError(key + ": a template file must be {\"object\": {...}}");
        SceneBuilder builder(world_, key);
        // finish must stay in the same expression as buildObjects. The builder keeps pointers into
        // the JSON it was given, and this temporary array is destroyed once the condition has been
        // evaluated.
        if (!builder.buildObjects(Json::array({doc["object"]})) || !builder.finish()) failure = builder.errorText();
        p.objects = builder.take();
    } catch (const DataError& e) {
        failure = e.what();
    }
    if (failure.empty()) {
        // Objects and components share one run of numbers, each object followed by its own
        // components. An object with two components takes slots 0, 1 and 2, the next object starts
        // at 3, and cloneSlots ends up as the total.
        std::int32_t slot = 0;
        for (auto& o : p.objects) {
            o->setCloneIndex(slot++);
            for (auto& c : o->components_) c->setCloneIndex(slot++);
        }
        p.cloneSlots = static_cast<std::size_t>(slot);
    }
    // Comes before the throw below, so a template that failed to build is no longer counted as
    // under construction.
    building_.pop_back();
    if (!failure.empty()) {
        // Kept (marked failed) rather than freed: a template built meanwhile may point at it.
        p.failed = true;
        p.error = failure;
        throw DataError(failure);
    }
    return p;
}

// Paths already in the cache are passed over, even failed ones, so a newly parsed document does
// not replace a built template. A document offered earlier but not yet used is overwritten. The
// caller's map is left empty.
void TemplateCache::offer(std::map<std::string, Json>& documents) {
    for (auto& [path, doc] : documents)
        if (!cache_.count(path)) offered_[path] = std::move(doc);
    documents.clear();
}

// A path is bound to the type it was first loaded as, and asking for it as another type throws.
// Failed loads are not stored, so the next request tries the file again, unlike with templates.
std::shared_ptr<void> AssetCache::get(std::string_view path, std::type_index type, LoadContext& ctx) {
    if (auto it = cache_.find(path); it != cache_.end()) {
        if (it->second.type != type) throw DataError("asset '" + std::string(path) + "' is not of the field's type");
        return it->second.value;
    }
    std::string pathError;
    if (!checkContentPath(path, &pathError)) throw DataError(pathError);
    const AssetTypeInfo* info = ContentLoader::of(world_).registry().findAsset(type);
    if (!info) throw DataError("no asset loader for this field's type");
    std::shared_ptr<void> value = info->load(world_.contentRoot(), std::string(path), ctx);
    if (!value) throw DataError("asset '" + std::string(path) + "' did not load");
    cache_.emplace(std::string(path), Entry{type, value});
    return value;
}

// Looks up without loading. The raw pointer carries no ownership, and type is written only when
// the path is found.
void* AssetCache::find(std::string_view path, std::type_index* type) const {
    auto it = cache_.find(path);
    if (it == cache_.end()) return nullptr;
    if (type) *type = it->second.type;
    return it->second.value.get();
}

// --- building ------------------------------------------------------------------------

SceneBuilder::SceneBuilder(World& world, std::string label) : world_(world), label_(std::move(label)) {}

const Registry& SceneBuilder::registry() const { return ContentLoader::of(world_).registry(); }

// Records the problem instead of throwing, so one build can report several. A full entry reads
// like "scenes/a.json: object 'Door', component 'Mover', field 'speed': expected number", and
// empty parts are left out.
void SceneBuilder::error(const std::string& objectPath, const std::string& component, const std::string& field,
                         const std::string& message) {
    std::string e = label_ + ":";
    if (!objectPath.empty()) e += " object '" + objectPath + "'";
    if (!component.empty()) e += ", component '" + component + "'";
    if (!field.empty()) e += ", field '" + field + "'";
    errors_.push_back(e + ": " + message);
}

std::string SceneBuilder::errorText() const {
    std::string out;
    for (const auto& e : errors_) out += (out.empty() ? "" : "\n") + e;
    return out;
}

// Field decoding is skipped when the object tree has errors, so field errors show up only once the
// tree itself is valid. The JSON must outlive both steps.
bool SceneBuilder::build(const Json& objects) { return buildObjects(objects) && finish(); }

bool SceneBuilder::buildObjects(const Json& objects) {
    if (!objects.is_array()) {
        error("", "", "objects", "expected array, got " + jsonKind(objects));
        return false;
    }
    for (std::size_t i = 0; i < objects.size(); ++i)
        buildObject(objects[i], nullptr, 0, "objects[" + std::to_string(i) + "]");
    return errors_.empty();
}

// Adds one object and its subtree. A bad header (depth, kind or name) drops the whole subtree,
// while a bad key inside is recorded and the remaining keys are still read. The where text
// identifies an object whose name cannot be used.
void SceneBuilder::buildObject(const Json& desc, SceneObject* parent, int depth, const std::string& where) {
    // Roots have depth 0, so kMaxObjectDepth levels are allowed.
    if (depth >= kMaxObjectDepth) {
        error(parent ? parent->path() : where, "", "children",
              "nesting deeper than " + std::to_string(kMaxObjectDepth) + " levels");
        return;
    }
    if (!desc.is_object()) {
        error(where, "", "", "expected object, got " + jsonKind(desc));
        return;
    }
    auto nameIt = desc.find("name");
    // Slashes are refused because resolveObject splits paths on them, and such an object could not
    // be reached by name.
    if (nameIt == desc.end() || !nameIt->is_string() || nameIt->get_ref<const std::string&>().empty() ||
        nameIt->get_ref<const std::string&>().find('/') != std::string::npos) {
        error(where, "", "name", "required: a non-empty string without '/'");
        return;
    }
    auto object = std::make_unique<SceneObject>(&world_, nameIt->get<std::string>());
    SceneObject& o = *object;
    if (parent) {
        o.parent_ = parent;
        parent->children_.push_back(&o);
    } else {
        roots_.push_back(&o);
    }
    // objects_ owns every object, and the parent, children and roots_ links are plain pointers.
    // Ownership moves before the children are built, which puts a parent ahead of its descendants
    // in objects_; o remains valid because the object itself does not move.
    objects_.push_back(std::move(object));
    const std::string path = o.path();

    for (auto it = desc.begin(); it != desc.end(); ++it) {
        const std::string& key = it.key();
        const Json& v = it.value();
        try {
            // Already handled above; the empty branch keeps it from being reported as an unknown
            // key.
            if (key == "name") {
            } else if (key == "tag") {
                if (!v.is_string()) throwWrongKind("string", v);
                o.tag = v.get<std::string>();
            } else if (key == "active") {
                if (!v.is_boolean()) throwWrongKind("bool", v);
                o.activeSelf_ = v.get<bool>();
            } else if (key == "position") {
                FieldCodec<glm::vec3>::decode(v, o.transform.position, *this);
            } else if (key == "rotation") {
                // Files give rotation as Euler angles in degrees, so it is decoded into a
                // temporary and converted. If decoding throws, the object's rotation is left as it
                // was.
                glm::vec3 euler{};
                FieldCodec<glm::vec3>::decode(v, euler, *this);
                o.transform.rotation = fromEulerDegrees(euler);
            } else if (key == "scale") {
                FieldCodec<glm::vec3>::decode(v, o.transform.scale, *this);
            } else if (key == "components") {
                if (!v.is_array()) throwWrongKind("array", v);
                o.components_.reserve(o.components_.size() + v.size());  // one allocation, not one per doubling
                for (std::size_t i = 0; i < v.size(); ++i) {
                    const Json& c = v[i];
                    const std::string field = "components[" + std::to_string(i) + "]";
                    if (!c.is_object()) {
                        error(path, "", field, "expected object, got " + jsonKind(c));
                        continue;
                    }
                    auto typeIt = c.find("type");
                    if (typeIt == c.end() || !typeIt->is_string()) {
                        error(path, "", field + ".type", "required: the component's type name");
                        continue;
                    }
                    const TypeInfo* type =
                        ContentLoader::of(world_).registry().findType(typeIt->get_ref<const std::string&>());
                    if (!type) {
                        error(path, typeIt->get<std::string>(), "type", "unknown component type");
                        continue;
                    }
                    auto component = type->create();
                    component->type_ = type;
                    component->object_ = &o;
                    component->hasUpdate_ = type->hasUpdate;
                    // Only the addresses of the component and its JSON are queued; the fields wait
                    // for finish. This has to precede the move below, after which component is
                    // null.
                    pending_.push_back({component.get(), type, &c, path});
                    o.components_.push_back(std::move(component));
                }
            } else if (key == "children") {
                if (!v.is_array()) throwWrongKind("array", v);
                for (std::size_t i = 0; i < v.size(); ++i)
                    buildObject(v[i], &o, depth + 1, path + "/children[" + std::to_string(i) + "]");
            } else {
                error(
                    path, "", key,
                    "unknown object key (expected name, tag, active, position, rotation, scale, components, children)");
            }
        } catch (const DataError& e) {
            error(path, "", key + e.where, e.what());
        }
    }
}

// Second pass, run when all objects and components exist, so references resolve in any file order.
// The builder passes itself as the load context, which brings lookups back to its resolve methods.
// A failed field is recorded and the loop goes on.
bool SceneBuilder::finish() {
    for (const PendingFields& p : pending_) {
        for (auto it = p.json->begin(); it != p.json->end(); ++it) {
            if (it.key() == "type") continue;
            const FieldInfo* f = p.type->field(it.key());
            if (!f) {
                error(p.objectPath, p.type->name, it.key(), "unknown field");
                continue;
            }
            try {
                f->decode(static_cast<void*>(p.component), it.value(), *this);
            } catch (const DataError& e) {
                error(p.objectPath, p.type->name, it.key() + e.where, e.what());
            }
        }
    }
    // Drops the pointers into the JSON, which the caller may free from here on.
    pending_.clear();
    return errors_.empty();
}

SceneObject* SceneBuilder::resolveObject(std::string_view path) {
    if (rootByName_.size() != roots_.size()) {
        rootByName_.clear();
        // try_emplace keeps the first root when several share a name.
        for (SceneObject* r : roots_) rootByName_.try_emplace(r->name, r);
    }
    const auto slash = path.find('/');
    // For "A/B/C" the root "A" is looked up here and "B/C" is left for its find. Without a slash
    // the whole path is the root's name.
    auto it = rootByName_.find(path.substr(0, slash));
    if (it == rootByName_.end()) return nullptr;
    if (slash == std::string_view::npos) return it->second;
    // Paths name the first object of each name at every level.
    return it->second->find(path.substr(slash + 1));
}

// Does not return null: a template that cannot be built throws DataError, which finish records
// against the field naming it.
const Prototype* SceneBuilder::resolveTemplate(std::string_view path) {
    return &ContentLoader::of(world_).templates(world_).get(path);
}

std::shared_ptr<void> SceneBuilder::resolveAsset(std::string_view path, std::type_index type) {
    return ContentLoader::of(world_).assets(world_).get(path, type, *this);
}

// --- the world's scene source ---------------------------------------------------------

ContentLoader::ContentLoader(const Registry& registry, std::filesystem::path contentRoot)
    : registry_(registry), contentRoot_(std::move(contentRoot)) {}

ContentLoader::~ContentLoader() = default;

// Throws NullReference when the world's scene source is of another class, so callers can use the
// result unchecked.
ContentLoader& ContentLoader::of(const World& world) {
    auto* loader = dynamic_cast<ContentLoader*>(&world.scenes());
    if (!loader) throw NullReference("the world was not made with a ContentLoader");
    return *loader;
}

// The cache is created on first use and tied to the world given then; later calls return that
// cache whatever world they pass. The asset cache below works the same way.
TemplateCache& ContentLoader::templates(World& world) {
    if (!templates_) templates_ = std::make_unique<TemplateCache>(world);
    return *templates_;
}

AssetCache& ContentLoader::assets(World& world) {
    if (!assets_) assets_ = std::make_unique<AssetCache>(world);
    return *assets_;
}

bool ContentLoader::readBuildOrder(std::vector<std::string>& scenes, std::string* error) const {
    try {
        const Json doc =
            parseJsonText(readContentFile(contentRoot_, "build_order.json", ContentKind::Settings), "build_order.json");
        if (!doc.is_object() || !doc.contains("scenes") || !doc["scenes"].is_array())
            throw DataError("build_order.json: field 'scenes': expected an array of scene names");
        // Names are gathered in a local list, so the caller's list is untouched if a later entry
        // is bad.
        std::vector<std::string> names;
        for (const auto& s : doc["scenes"]) {
            // The string test must come first, because get<std::string> throws on other kinds of
            // value. Names may contain slashes, since the rules are those of a content path.
            if (!s.is_string() || !checkContentPath(s.get<std::string>(), nullptr))
                throw DataError("build_order.json: field 'scenes': " + s.dump() + " is not a scene name");
            names.push_back(s.get<std::string>());
        }
        scenes = std::move(names);
        return true;
    } catch (const DataError& e) {
        if (error) *error = e.what();
        return false;
    }
}

std::unique_ptr<PreparedScene> ContentLoader::prepare(const std::string& sceneName,
                                                      std::atomic<float>* progress) const {
    auto prepared = std::make_unique<ParsedScene>();
    prepareScene(contentRoot_, sceneName, *prepared, progress);
    return prepared;
}

// Only the text itself is parsed. Templates it names are not collected ahead, so they are read
// from disk during the build if they are not cached.
std::unique_ptr<PreparedScene> ContentLoader::prepareText(std::string_view text, std::string_view label) const {
    auto prepared = std::make_unique<ParsedScene>();
    prepared->sceneName = label;
    prepared->label = label;
    try {
        prepared->document = parseJsonText(text, prepared->label);
    } catch (const DataError& e) {
        prepared->error = e.what();
    }
    return prepared;
}

bool ContentLoader::build(World& world, PreparedScene& base, std::vector<std::unique_ptr<SceneObject>>& objects,
                          std::string* error) {
    // The cast is unchecked, so base must come from prepare or prepareText, which both create a
    // ParsedScene.
    auto& prepared = static_cast<ParsedScene&>(base);
    if (!prepared.error.empty()) {
        if (error) *error = prepared.error;
        return false;
    }
    // Has to happen before the builder runs; otherwise the templates would be read and parsed a
    // second time.
    templates(world).offer(prepared.templates);
    const Json& doc = prepared.document;
    if (!doc.is_object()) {
        if (error) *error = prepared.label + ": a scene file must be {\"objects\": [...]}";
        return false;
    }
    for (auto it = doc.begin(); it != doc.end(); ++it)
        if (it.key() != "objects") {
            if (error) *error = prepared.label + ": unknown key '" + it.key() + "' (a scene file has only \"objects\")";
            return false;
        }
    auto found = doc.find("objects");  // by reference: a scene's tree is big
    if (found == doc.end()) {
        // Most likely a template or an asset saved under scenes/.
        if (error) *error = prepared.label + ": field 'objects' is missing (a scene file is {\"objects\": [...]})";
        return false;
    }
    SceneBuilder builder(world, prepared.label);
    if (!builder.build(*found)) {
        if (error) *error = builder.errorText();
        return false;
    }
    // Reached only when the whole build succeeded, so on failure the caller's objects stay as they
    // were.
    objects = builder.take();
    return true;
}

// Turns a failed load into a logged error and an empty Template. Asking again for a template that
// failed to build logs its stored message again.
Template ContentLoader::loadTemplate(World& world, std::string_view path) {
    try {
        return Template(&templates(world).get(path));
    } catch (const DataError& e) {
        world.log().error(e.what());
        return Template();
    }
}

// Does not create the asset cache, so before the first asset request the answer is simply null.
void* ContentLoader::loadedAsset(std::string_view path, std::type_index* type) const {
    return assets_ ? assets_->find(path, type) : nullptr;
}

const ComponentType* ContentLoader::typeOf(std::type_index type) const { return registry_.findType(type); }

}  // namespace engine
