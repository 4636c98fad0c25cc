/*
 * Describes component types, records and assets in tables and uses them to turn JSON into field
 * values. Registration fills the type and record lists, lookups search them and give null on a
 * miss, and decodeFields hands each JSON value to the decode function of the field with that key.
 * loadRecordAsset builds on this: it reads a file, checks its type name and decodes the other keys
 * into an object supplied by its caller. Records also go into one process-wide table behind a
 * mutex, so registeredRecord works without a Registry.
 */
#include "engine/data/registry.h"

#include "engine/data/content_file.h"
#include "engine/data/scene_loader.h"
#include "engine/core/scene_object.h"

#include <nlohmann/json.hpp>

#include <mutex>

namespace engine {

namespace {
std::mutex& recordTableMutex() {
    static std::mutex m;
    return m;
}
// A function-local static is built on first use, so registration works even from another file's
// static initialisers. Hold recordTableMutex while touching the map.
std::unordered_map<std::type_index, const RecordInfo*>& recordTable() {
    static std::unordered_map<std::type_index, const RecordInfo*> table;
    return table;
}
}  // namespace

Json encodeField(const FieldInfo& field, const void* owner) {
    Json out;
    field.encode(owner, out);
    return out;
}

const RecordInfo* registeredRecord(std::type_index type) {
    std::lock_guard lock(recordTableMutex());
    auto it = recordTable().find(type);
    return it == recordTable().end() ? nullptr : it->second;
}

const FieldInfo* TypeInfo::field(std::string_view n) const {
    for (const auto& f : fields)
        if (f.name == n) return &f;
    return nullptr;
}

const OpInfo* TypeInfo::op(std::string_view n) const {
    for (const auto& o : ops)
        if (o.name == n) return &o;
    return nullptr;
}

Component* TypeInfo::findOn(const SceneObject& object) const {
    for (const auto& c : object.components())
        if (isInstance(*c)) return c.get();
    return nullptr;
}

const FieldInfo* RecordInfo::field(std::string_view n) const {
    for (const auto& f : fields)
        if (f.name == n) return &f;
    return nullptr;
}

// Each field function gets the address of the Component base as a void pointer, so it has to cast
// back to Component before going on to the derived type.
void TypeInfo::remapReferences(Component& copy, const Remap& remap) const {
    for (const FieldInfo& f : fields) f.remap(static_cast<void*>(&copy), remap);
}

Registry::Registry() = default;

// A repeated name or type resets the entry in place, so TypeInfo pointers handed out earlier stay
// valid but show the new contents.
TypeInfo& Registry::addType(std::string name, std::type_index type) {
    for (auto& t : types_)
        if (t->name == name || t->type == type) {
            // Registering again replaces the table (tests register their own types).
            *t = TypeInfo{};
            t->name = std::move(name);
            t->type = type;
            return *t;
        }
    auto info = std::make_unique<TypeInfo>();
    info->name = std::move(name);
    info->type = type;
    types_.push_back(std::move(info));
    return *types_.back();
}

RecordInfo& Registry::addRecord(std::string name, std::type_index type) {
    for (auto& r : records_)
        if (r->type == type) {
            r->fields.clear();
            return *r;
        }
    auto info = std::make_unique<RecordInfo>();
    info->name = std::move(name);
    info->type = type;
    records_.push_back(std::move(info));
    std::lock_guard lock(recordTableMutex());
    // The table keeps the address of the heap object, which does not move when records_ grows.
    // Registering the type again returns early above and keeps that address.
    recordTable()[type] = records_.back().get();
    return *records_.back();
}

const TypeInfo* Registry::findType(std::string_view name) const {
    for (const auto& t : types_)
        if (t->name == name) return t.get();
    return nullptr;
}

const TypeInfo* Registry::findType(std::type_index type) const {
    for (const auto& t : types_)
        if (t->type == type) return t.get();
    return nullptr;
}

const RecordInfo* Registry::findRecord(std::type_index type) const {
    for (const auto& r : records_)
        if (r->type == type) return r.get();
    return nullptr;
}

const AssetTypeInfo* Registry::findAsset(std::type_index type) const {
    auto it = assets_.find(type);
    return it == assets_.end() ? nullptr : &it->second;
}

void decodeFields(const std::vector<FieldInfo>& fields, void* owner, const Json& json, LoadContext& ctx,
                  std::string_view skipKey) {
    for (auto it = json.begin(); it != json.end(); ++it) {
        if (!skipKey.empty() && it.key() == skipKey) continue;
        const FieldInfo* f = nullptr;
        for (const auto& x : fields)
            if (x.name == it.key()) f = &x;
        if (!f) {
            DataError e("unknown field");
            e.where = "." + it.key();
            throw e;
        }
        try {
            f->decode(owner, it.value(), ctx);
        } catch (DataError& e) {
            // Each level puts its own key in front as the error passes outwards: a where of "[2]"
            // under key "points" becomes ".points[2]".
            e.where = "." + it.key() + e.where;
            throw;
        }
    }
}

// Fields are written through raw but value is what gets returned, so both must refer to the same
// object.
std::shared_ptr<void> loadRecordAsset(const std::filesystem::path& root, const std::string& path, LoadContext& ctx,
                                      const RecordInfo& info, std::shared_ptr<void> value, void* raw) {
    const std::string& label = path;
    Json doc = parseJsonText(readContentFile(root, path, ContentKind::Asset), label);
    if (!doc.is_object()) throw DataError(label + ": expected a JSON object");
    auto type = doc.find("type");
    if (type == doc.end() || *type != info.name)
        throw DataError(label + ": field 'type' must be \"" + info.name + "\"");
    try {
        decodeFields(info.fields, raw, doc, ctx, "type");
    } catch (const DataError& e) {
        // Both throwing paths of decodeFields start where with a dot, so substr(1) drops exactly
        // that dot.
        throw DataError(label + ": field '" + e.where.substr(1) + "': " + e.what());
    }
    return value;
}

}  // namespace engine
