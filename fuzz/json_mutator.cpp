/*
 * Changes a scene or template document as JSON rather than as bytes, so that most results still
 * parse and reach the loader's deeper checks. mutateSceneJson parses the input, applies one to
 * three changes and writes the text back into the same buffer. Each change first collects a pool
 * of pointers into the document, then builds its new value from that pool, the type registry and
 * the content folder, and only then edits. When there is no usable result, libFuzzer's own byte
 * mutation runs instead. The choices made here come from one generator seeded by the caller.
 */
#include "json_mutator.h"

#include "fuzz_world.h"

#include "engine/data/registry.h"

#include <nlohmann/json.hpp>

#include <climits>
#include <cstring>
#include <filesystem>
#include <random>
#include <string>
#include <vector>

// Defined by libFuzzer's runtime, so it is declared here with C linkage and outside the namespace.
extern "C" std::size_t LLVMFuzzerMutate(std::uint8_t* data, std::size_t size, std::size_t maxSize);

namespace fuzz {

namespace {

using Json = nlohmann::json;
using Rng = std::mt19937;

// Gives an index from 0 to n - 1. n must be at least 1: for 0 the subtraction wraps to the largest
// size_t, so callers check for empty containers first.
std::size_t pick(Rng& rng, std::size_t n) { return std::uniform_int_distribution<std::size_t>(0, n - 1)(rng); }
bool oneIn(Rng& rng, std::size_t n) { return pick(rng, n) == 0; }
// Returns a reference into v, which must not be empty. With a temporary vector the result has to
// be copied within the same expression, as the callers' return statements do.
template <class T>
const T& pickFrom(Rng& rng, const std::vector<T>& v) {
    return v[pick(rng, v.size())];
}

// Every file under content/, as a scene names it ("audio/grab.ogg").
const std::vector<std::string>& contentFiles() {
    // Listed once per process, on the first call; files that appear later are not picked up.
    static const std::vector<std::string> files = [] {
        std::vector<std::string> out;
        const std::filesystem::path root = NIGHTJAR_CONTENT_DIR;
        for (const auto& e : std::filesystem::recursive_directory_iterator(root))
            if (e.is_regular_file()) out.push_back(e.path().lexically_relative(root).generic_string());
        return out;
    }();
    return files;
}

struct ComponentNode {
    Json* json;
    const engine::TypeInfo* type;  // null when the type is not registered
    std::string objectPath;
};

// What a mutation draws on, collected from the document as it is now.
struct Pool {
    // The pointers lead into the document and hold only until it is edited, whereas paths and
    // strings are copies.
    std::vector<Json*> nodes;        // every value, pre-order
    std::vector<Json*> objects;      // object descriptions ({"name": ...})
    std::vector<std::string> paths;  // their paths
    std::vector<ComponentNode> components;
    std::vector<std::string> strings;
};

void collectValues(Json& j, Pool& pool) {
    // The root goes in first, so nodes is never empty and can be picked from without a check.
    pool.nodes.push_back(&j);
    if (j.is_string()) pool.strings.push_back(j.get<std::string>());
    if (j.is_structured())
        for (auto& v : j) collectValues(v, pool);
}

void collectObject(Json& desc, const std::string& parentPath, Pool& pool, int depth) {
    if (!desc.is_object() || depth > 40) return;
    auto name = desc.find("name");
    // An object without a string name is skipped together with its components and children, since
    // no path could be formed for them. A "Panel" under "Canvas" gets the path "Canvas/Panel".
    if (name == desc.end() || !name->is_string()) return;
    const std::string path =
        parentPath.empty() ? name->get<std::string>() : parentPath + "/" + name->get<std::string>();
    pool.objects.push_back(&desc);
    pool.paths.push_back(path);
    if (auto comps = desc.find("components"); comps != desc.end() && comps->is_array())
        for (auto& c : *comps)
            if (c.is_object()) {
                auto type = c.find("type");
                const engine::TypeInfo* info =
                    type != c.end() && type->is_string() ? gameRegistry().findType(type->get<std::string>()) : nullptr;
                // Kept even when the type is absent or unknown, so that a later change can still
                // give the component a registered type. Users of type must test it for null.
                pool.components.push_back({&c, info, path});
            }
    if (auto children = desc.find("children"); children != desc.end() && children->is_array())
        for (auto& child : *children) collectObject(child, path, pool, depth + 1);
}

Pool collect(Json& doc) {
    Pool pool;
    collectValues(doc, pool);
    if (auto objects = doc.find("objects"); objects != doc.end() && objects->is_array())
        for (auto& o : *objects) collectObject(o, "", pool, 0);
    if (auto object = doc.find("object"); object != doc.end()) collectObject(*object, "", pool, 0);
    return pool;
}

Json anInt(Rng& rng) {
    // The last two values lie one above INT_MAX and one below INT_MIN, to reach the range check of
    // an int field.
    static const std::vector<long long> values = {
        0, 1, -1, 2, 3, 5, 9, 10, 11, 100, 1000, INT_MAX, INT_MIN, 2147483648LL, -2147483649LL};
    // The small values run from -5 to 14. The cast comes before the subtraction because pick is
    // unsigned and would wrap below zero.
    return oneIn(rng, 3) ? Json(static_cast<int>(pick(rng, 20)) - 5) : Json(pickFrom(rng, values));
}

Json aFloat(Rng& rng) {
    // 1e39 fits a double but not a float, while 3.4e38 lies just inside a float's range.
    static const std::vector<double> values = {0.0,  -0.0,  1.0,    -1.0,    0.5,  0.001, 1e-45, 1e6,
                                               1e30, -1e30, 3.4e38, -3.4e38, 1e39, 60.0,  90.0,  360.0};
    // Eighths from -5 to 19.875, which binary floating point holds exactly.
    return oneIn(rng, 3) ? Json(static_cast<double>(pick(rng, 200)) / 8.0 - 5.0) : Json(pickFrom(rng, values));
}

Json aString(Rng& rng, const Pool& pool) {
    static const std::vector<std::string> values = {"",
                                                    "x",
                                                    "Canvas",
                                                    "Player",
                                                    "Untagged",
                                                    "a/b",
                                                    "/",
                                                    "..",
                                                    std::string(1, '\0'),
                                                    "\xc3\xa9",
                                                    std::string(300, 'w')};
    // Two times in three a string already in the document is reused, which makes duplicate names
    // and matching references likely.
    if (!pool.strings.empty() && !oneIn(rng, 3)) return pickFrom(rng, pool.strings);
    return pickFrom(rng, values);
}

Json aPath(Rng& rng, const Pool& pool) {
    // One path in eight is null, and one in eight of the rest names a missing object, so about 77%
    // (49 of 64) point at a collected object when there are any.
    if (oneIn(rng, 8)) return nullptr;
    if (oneIn(rng, 8) || pool.paths.empty()) return oneIn(rng, 2) ? "Missing" : "Canvas/Missing";
    return pickFrom(rng, pool.paths);
}

Json aContentPath(Rng& rng, std::string_view extension) {
    std::vector<std::string> fitting;
    for (const auto& f : contentFiles())
        if (f.ends_with(extension)) fitting.push_back(f);
    if (oneIn(rng, 8)) return nullptr;
    // Also the way out when no file has the extension. The list is built in full before the pick,
    // so contentFiles() must hold at least one file whichever entry is chosen.
    if (oneIn(rng, 6) || fitting.empty())
        return pickFrom(rng, std::vector<std::string>{"missing.json", "templates/fuzz.json", "../content/adnet.json",
                                                      "audio/", pickFrom(rng, contentFiles())});
    return pickFrom(rng, fitting);
}

// Declared ahead because valueFor and aBinding call each other; the depth they pass along ends the
// recursion.
Json valueFor(const std::string& typeName, Rng& rng, const Pool& pool, int depth);

Json aBinding(Rng& rng, const Pool& pool, int depth) {
    Json b = Json::object();
    if (oneIn(rng, 6)) {
        b["target"] = aPath(rng, pool);
        b["op"] = "SetActive";
        b["arg"] = oneIn(rng, 2);
        return b;
    }
    const engine::TypeInfo* type = nullptr;
    if (!pool.components.empty() && !oneIn(rng, 3)) {
        const ComponentNode& target = pickFrom(rng, pool.components);
        type = target.type;
        if (!oneIn(rng, 4)) b["target"] = target.objectPath;
    }
    // An unknown type, or one without operations, is swapped for a random registered type. A
    // target set above stays, so the binding may name a component that the object does not have.
    if (!type || type->ops.empty()) {
        const auto& types = gameRegistry().types();
        type = types[pick(rng, types.size())].get();
    }
    b["component"] = type->name;
    if (type->ops.empty()) {
        b["op"] = "Missing";
        return b;
    }
    const engine::OpInfo& op = type->ops[pick(rng, type->ops.size())];
    b["op"] = op.name;
    if (!op.argType.empty()) b["arg"] = valueFor(op.argType, rng, pool, depth + 1);
    return b;
}

// A value of the kind a registered field (or operation argument) takes, now and then of another kind.
Json valueFor(const std::string& typeName, Rng& rng, const Pool& pool, int depth) {
    // Past depth 3 only these fixed values come back, which bounds nested arrays and binding
    // arguments. Above that limit, one value in sixteen is deliberately of an arbitrary kind.
    if (depth > 3 || oneIn(rng, 16))
        return pickFrom(rng, std::vector<Json>{nullptr, Json::object(), Json::array(), 7, "7"});
    if (typeName == "int") return anInt(rng);
    if (typeName == "float") return aFloat(rng);
    if (typeName == "bool") return oneIn(rng, 2);
    if (typeName == "string") return aString(rng, pool);
    if (typeName == "vector3") return Json::array({aFloat(rng), aFloat(rng), aFloat(rng)});
    if (typeName == "vector2") return Json::array({aFloat(rng), aFloat(rng)});
    if (typeName == "shape")
        return pickFrom(rng, std::vector<std::string>{"box", "sphere", "capsule", "plane", "cone"});
    if (typeName == "text alignment") return pickFrom(rng, std::vector<std::string>{"left", "center", "right", "up"});
    if (typeName == "operation binding") return aBinding(rng, pool, depth);
    // Has to come before the " reference" suffix test below, which would give it an object path
    // instead of a file.
    if (typeName == "template reference") return aContentPath(rng, ".json");
    // Tested before the suffixes, since an array's name can end in " reference" or " asset" too.
    // Cutting 9 characters turns "array of int" into "int"; the array gets 0 to 4 elements.
    if (typeName.starts_with("array of ")) {
        Json out = Json::array();
        const std::size_t n = pick(rng, 5);
        for (std::size_t i = 0; i < n; ++i) out.push_back(valueFor(typeName.substr(9), rng, pool, depth + 1));
        return out;
    }
    if (typeName.ends_with(" reference")) return aPath(rng, pool);
    if (typeName.ends_with(" asset")) {
        if (typeName.starts_with("AudioClip")) return aContentPath(rng, ".wav");
        if (typeName.starts_with("Sprite")) return aContentPath(rng, ".png");
        return aContentPath(rng, ".json");
    }
    // A record: its fields are not listed by name, so copy an object of the file (often one of its kind).
    std::vector<Json*> records;
    for (Json* n : pool.nodes)
        if (n->is_object() && !n->contains("name") && !n->contains("type")) records.push_back(n);
    if (!records.empty() && !oneIn(rng, 4)) return *pickFrom(rng, records);
    return Json::object();
}

Json aComponent(Rng& rng, const Pool& pool) {
    const auto& types = gameRegistry().types();
    const engine::TypeInfo& type = *types[pick(rng, types.size())];
    Json c = {{"type", type.name}};
    if (!type.fields.empty())
        for (std::size_t i = pick(rng, 3); i > 0; --i) {
            const engine::FieldInfo& f = type.fields[pick(rng, type.fields.size())];
            c[f.name] = valueFor(f.typeName, rng, pool, 0);
        }
    return c;
}

Json anObject(Rng& rng, const Pool& pool) {
    Json o = {{"name", pickFrom(rng, std::vector<std::string>{"A", "B", "Canvas", "Panel", "Player", "Enemy"})}};
    if (oneIn(rng, 2)) o["components"] = Json::array({aComponent(rng, pool)});
    if (oneIn(rng, 4)) o["active"] = oneIn(rng, 2);
    return o;
}

// One change to the document; false when it found nothing to change.
bool mutateOnce(Json& doc, Rng& rng) {
    // Collected anew for every change, because the previous one may have moved or destroyed the
    // values an older pool points to.
    Pool pool = collect(doc);
    switch (pick(rng, 10)) {
    case 0:
    case 1:
    case 2: {  // a registered field of a component gets a fitting value
        if (pool.components.empty()) return false;
        const ComponentNode& c = pickFrom(rng, pool.components);
        if (!c.type || c.type->fields.empty()) return false;
        const engine::FieldInfo& f = c.type->fields[pick(rng, c.type->fields.size())];
        Json value = valueFor(f.typeName, rng, pool, 0);  // before any change: the pool points into the document
        (*c.json)[f.name] = std::move(value);
        return true;
    }
    case 3: {  // a new component on an object
        if (pool.objects.empty()) return false;
        Json& o = *pickFrom(rng, pool.objects);
        Json component = aComponent(rng, pool);  // before any change: the pool points into the document
        // A "components" value of another kind is replaced, as push_back would throw on a string
        // or number.
        if (!o.contains("components") || !o["components"].is_array()) o["components"] = Json::array();
        o["components"].push_back(std::move(component));
        return true;
    }
    case 4: {                               // a new object, at the top or as a child
        Json object = anObject(rng, pool);  // before any change: the pool points into the document
        Json* list = nullptr;
        if (!pool.objects.empty() && !oneIn(rng, 3)) {
            Json& o = *pickFrom(rng, pool.objects);
            if (!o.contains("children") || !o["children"].is_array()) o["children"] = Json::array();
            list = &o["children"];
        } else if (doc.contains("objects") && doc["objects"].is_array()) {
            list = &doc["objects"];
        }
        // Reached with null only if no object was chosen and the document has no "objects" array,
        // as in a template; nothing has been edited by then.
        if (!list) return false;
        list->push_back(std::move(object));
        return true;
    }
    case 5: {  // something goes: a key or an element
        // The root can be picked as well. A scalar or an empty container has nothing to remove and
        // counts as no change.
        Json& n = *pickFrom(rng, pool.nodes);
        if (n.is_object() && !n.empty()) {
            auto it = n.begin();
            std::advance(it, static_cast<long>(pick(rng, n.size())));
            n.erase(it);
            return true;
        }
        if (n.is_array() && !n.empty()) {
            n.erase(pick(rng, n.size()));
            return true;
        }
        return false;
    }
    case 6: {  // a subtree is copied: an element doubled, or one value over another
        Json& n = *pickFrom(rng, pool.nodes);
        if (n.is_array() && !n.empty() && oneIn(rng, 2)) {
            // Copied before the insertion, which may reallocate the array and leave a reference to
            // the element dangling. The position may equal the size, which appends.
            Json copy = n[pick(rng, n.size())];
            n.insert(n.begin() + static_cast<long>(pick(rng, n.size() + 1)), std::move(copy));
            return true;
        }
        // The source may contain n or lie inside it, so it is copied in full before n is
        // overwritten.
        Json copy = *pickFrom(rng, pool.nodes);
        n = std::move(copy);
        return true;
    }
    case 7: {  // a value of any kind replaces another
        Json& n = *pickFrom(rng, pool.nodes);
        // Stays null in the default case. If n is the root, the document may stop being an object,
        // and the next collect() then finds no objects or components.
        Json value;
        switch (pick(rng, 6)) {
        case 0:
            value = anInt(rng);
            break;
        case 1:
            value = aFloat(rng);
            break;
        case 2:
            value = aString(rng, pool);
            break;
        case 3:
            value = aPath(rng, pool);
            break;
        case 4:
            value = oneIn(rng, 2);
            break;
        default:
            break;
        }
        n = std::move(value);
        return true;
    }
    case 8: {  // an object's own keys
        if (pool.objects.empty()) return false;
        Json& o = *pickFrom(rng, pool.objects);
        switch (pick(rng, 4)) {
        case 0:
            o["active"] = oneIn(rng, 2);
            break;
        case 1: {
            Json tag = aString(rng, pool);
            o["tag"] = std::move(tag);
            break;
        }
        case 2: {
            Json name = aString(rng, pool);
            o["name"] = std::move(name);
            break;
        }
        default:
            o[pickFrom(rng, std::vector<std::string>{"position", "rotation", "scale"})] =
                Json::array({aFloat(rng), aFloat(rng), aFloat(rng)});
            break;
        }
        return true;
    }
    default: {  // a component changes type, keeping its fields
        if (pool.components.empty()) return false;
        const auto& types = gameRegistry().types();
        (*pickFrom(rng, pool.components).json)["type"] = types[pick(rng, types.size())]->name;
        return true;
    }
    }
}

}  // namespace

// The buffer must have room for maxSize bytes, of which the first size are the input. Returns the
// length of the new content.
std::size_t mutateSceneJson(std::uint8_t* data, std::size_t size, std::size_t maxSize, unsigned seed) {
    Rng rng(seed);
    if (!oneIn(rng, 4)) {
        // The last argument turns exceptions off: malformed input gives a discarded value, which
        // is not an object and so falls through to the byte mutation.
        Json doc = Json::parse(data, data + size, nullptr, false);
        if (doc.is_object()) {
            bool changed = false;
            // The call stands before the || so that it runs on every pass; the other way round,
            // the first success would short-circuit the remaining changes.
            for (std::size_t i = 1 + pick(rng, 3); i > 0; --i) changed = mutateOnce(doc, rng) || changed;
            if (changed) {
                // Written without indentation to save room. The replace handler substitutes
                // invalid UTF-8, where the default one would throw.
                const std::string text = doc.dump(-1, ' ', false, Json::error_handler_t::replace);
                if (text.size() <= maxSize) {
                    std::memcpy(data, text.data(), text.size());
                    return text.size();
                }
            }
        }
    }
    // The buffer still holds the original input here, since it is written only once the new text
    // is known to fit.
    return LLVMFuzzerMutate(data, size, maxSize);
}

}  // namespace fuzz
