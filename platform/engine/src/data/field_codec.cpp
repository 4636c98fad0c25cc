/*
 * Translates field values to and from JSON and redirects references inside copied objects. Each
 * decoder checks the kind of its value and throws DataError when it does not fit. Objects, assets
 * and templates appear in JSON as paths, which the LoadContext resolves while decoding. Records go
 * field by field through their registered descriptions. A Binding ties an object or component to
 * an operation; it is checked when decoded, and its component is looked up again when invoked.
 */
#include "engine/data/field_codec.h"

#include "engine/data/registry.h"
#include "engine/data/scene_loader.h"
#include "engine/core/scene_object.h"
#include "engine/core/world.h"

#include <nlohmann/json.hpp>

namespace engine {

std::string jsonKind(const Json& j) {
    // True for signed and unsigned integers alike. type_name() calls integers and fractions both
    // "number", which would make a message such as "expected int, got number" unclear.
    if (j.is_number_integer()) return "integer";
    if (j.is_number_float()) return "number";
    return j.type_name();
}

void throwWrongKind(const char* expected, const Json& j) {
    throw DataError(std::string("expected ") + expected + ", got " + jsonKind(j));
}

std::size_t arraySize(const Json& j, const char* expected) {
    if (!j.is_array()) throwWrongKind(expected, j);
    return j.size();
}
// No bounds check: the caller keeps i below arraySize().
const Json& arrayElement(const Json& j, std::size_t i) { return j[i]; }
void setEmptyArray(Json& out) { out = Json::array(); }
// The null is a placeholder for the caller to fill. The reference holds only until the next
// append, which may move the elements.
Json& appendElement(Json& out) {
    out.push_back(nullptr);
    return out.back();
}
void setString(Json& out, const std::string& value) { out = value; }

void FieldCodec<int>::decode(const Json& j, int& v, LoadContext&) {
    if (!j.is_number_integer()) throwWrongKind("int", j);
    // Unsigned and signed values are compared each in their own 64-bit type, before narrowing.
    // 3000000000 is above 2147483647 and is refused instead of wrapping to a negative number.
    if (j.is_number_unsigned() ? j.get<std::uint64_t>() > std::uint64_t(std::numeric_limits<int>::max())
                               : (j.get<std::int64_t>() < std::numeric_limits<int>::min() ||
                                  j.get<std::int64_t>() > std::numeric_limits<int>::max()))
        throw DataError("int out of range: " + j.dump());
    v = j.get<int>();
}
void FieldCodec<int>::encode(const int& v, Json& out) { out = v; }

void FieldCodec<float>::decode(const Json& j, float& v, LoadContext&) {
    // Integers are accepted as well, so 2 and 2.0 both decode; the int codec refuses 2.0.
    if (!j.is_number()) throwWrongKind("float", j);
    const double d = j.get<double>();
    // Written as a negated range so that NaN, for which both comparisons are false, is refused
    // too.
    if (!(d >= -kMaxContentNumber && d <= kMaxContentNumber))
        throw DataError(j.dump() + " is outside the plausible range -10000 to 10000 of the content's numbers");
    v = static_cast<float>(d);
}
void FieldCodec<float>::encode(const float& v, Json& out) { out = v; }

void FieldCodec<bool>::decode(const Json& j, bool& v, LoadContext&) {
    if (!j.is_boolean()) throwWrongKind("bool", j);
    v = j.get<bool>();
}
void FieldCodec<bool>::encode(const bool& v, Json& out) { out = v; }

void FieldCodec<std::string>::decode(const Json& j, std::string& v, LoadContext&) {
    if (!j.is_string()) throwWrongKind("string", j);
    v = j.get<std::string>();
}
void FieldCodec<std::string>::encode(const std::string& v, Json& out) { out = v; }

void FieldCodec<glm::vec3>::decode(const Json& j, glm::vec3& v, LoadContext& ctx) {
    if (!j.is_array() || j.size() != 3) throwWrongKind("array of 3 numbers", j);
    glm::vec3 out;
    for (std::size_t i = 0; i < 3; ++i)
        atIndex(i, [&] { FieldCodec<float>::decode(j[i], out[static_cast<int>(i)], ctx); });
    // Assigned only when all three numbers have decoded, so an error leaves v as it was.
    v = out;
}
void FieldCodec<glm::vec3>::encode(const glm::vec3& v, Json& out) { out = Json::array({v.x, v.y, v.z}); }

SceneObject* decodeObjectPath(const Json& j, LoadContext& ctx) {
    // Null is a valid empty reference, whereas a path that finds no object is an error.
    if (j.is_null()) return nullptr;
    if (!j.is_string()) throwWrongKind("object path (string)", j);
    const auto& path = j.get_ref<const std::string&>();
    SceneObject* o = ctx.resolveObject(path);
    if (!o) throw DataError("no object '" + path + "' in this file");
    return o;
}

void encodeObjectPath(const SceneObject* object, Json& out) {
    // A null object writes nothing, so out keeps the value it came with.
    if (object) out = object->path();
}

// Returns the first match in component order, or null. The type test comes as a function pointer,
// so this needs no template.
Component* findComponentOf(const SceneObject& object, bool (*test)(const Component*)) {
    for (const auto& c : object.components())
        if (test(c.get())) return c.get();
    return nullptr;
}

Component* requireComponentOf(const SceneObject& object, bool (*test)(const Component*), const std::string& typeName) {
    Component* c = findComponentOf(object, test);
    if (!c) throw DataError("object '" + object.path() + "' has no " + typeName);
    return c;
}

void FieldCodec<Ref<SceneObject>>::decode(const Json& j, Ref<SceneObject>& v, LoadContext& ctx) {
    v = decodeObjectPath(j, ctx);
}

void FieldCodec<Ref<SceneObject>>::encode(const Ref<SceneObject>& v, Json& out) { encodeObjectPath(v.get(), out); }

void FieldCodec<Ref<SceneObject>>::remap(Ref<SceneObject>& v, const Remap& r) {
    // A null reference stays null; a set one is replaced by what the Remap gives for it.
    if (SceneObject* o = v.get()) v = static_cast<SceneObject*>(r.map(o));
}

std::shared_ptr<void> decodeAssetPath(const Json& j, LoadContext& ctx, std::type_index type, std::string& path) {
    // Cleared first, so a null value leaves an empty path. Otherwise the path is filled before the
    // asset is resolved.
    path.clear();
    if (j.is_null()) return nullptr;
    if (!j.is_string()) throwWrongKind("asset path (string)", j);
    path = j.get<std::string>();
    return ctx.resolveAsset(path, type);
}

void decodeRecord(const Json& j, void* value, std::type_index type, const std::string& typeName, LoadContext& ctx) {
    const RecordInfo* info = ctx.registry().findRecord(type);
    // Decoding an unregistered type is an error, while encodeRecord() gives an empty object for it
    // and remapRecord() does nothing.
    if (!info) throw DataError("type " + typeName + " is not registered");
    if (!j.is_object()) throwWrongKind(("object (" + info->name + ")").c_str(), j);
    decodeFields(info->fields, value, j, ctx);
}

void encodeRecord(const void* value, std::type_index type, Json& out) {
    out = Json::object();
    if (const RecordInfo* info = registeredRecord(type))
        for (const auto& f : info->fields) f.encode(value, out[f.name]);
}

void remapRecord(void* value, std::type_index type, const Remap& r) {
    if (const RecordInfo* info = registeredRecord(type))
        for (const auto& f : info->fields) f.remap(value, r);
}

void FieldCodec<Template>::decode(const Json& j, Template& v, LoadContext& ctx) {
    if (j.is_null()) {
        // Null replaces any earlier template with an empty handle.
        v = Template();
        return;
    }
    if (!j.is_string()) throwWrongKind("template path (string)", j);
    v = Template(ctx.resolveTemplate(j.get_ref<const std::string&>()));
}

void FieldCodec<Template>::encode(const Template& v, Json& out) {
    if (v) out = v.path();
}

// --- bindings -------------------------------------------------------------------

void Binding::invoke(World& world) const {
    if (findAtClick) {
        // Takes the first match in the world's object order, at the moment of the call, so the
        // binding keeps working after the scene that held an earlier match is gone.
        for (const auto& o : world.objects())
            if (o->activeInHierarchy() && !o->removalPending())
                if (Component* c = type->findOn(*o)) {
                    op->invoke(*c, arg);
                    return;
                }
        throw NullReference("no active " + type->name + " in the loaded scenes");
    }
    SceneObject& o = *target;
    if (!type) {
        // The cast relies on decode(), which accepts SetActive only with a bool argument.
        if (objectOp == "SetActive") o.setActive(std::any_cast<bool>(arg));
        return;
    }
    // Looked up anew on each call, because the binding stores the type, not the component, and the
    // object may have lost it since decoding.
    Component* c = type->findOn(o);
    if (!c) throw NullReference("'" + o.path() + "' has no " + type->name);
    op->invoke(*c, arg);
}

std::string Binding::describe() const {
    if (findAtClick) return type->name + "." + op->name + " (the live one)";
    const std::string where = target ? target->path() : std::string("(removed)");
    return (type ? type->name + "." + op->name : objectOp) + " on '" + where + "'";
}

void FieldCodec<Binding>::decode(const Json& j, Binding& v, LoadContext& ctx) {
    if (!j.is_object()) throwWrongKind("object {target, component, op, arg}", j);
    Binding b;
    for (auto it = j.begin(); it != j.end(); ++it)
        if (it.key() != "target" && it.key() != "component" && it.key() != "op" && it.key() != "arg") {
            DataError e("unknown key (expected target, component, op, arg)");
            e.where = "." + it.key();
            throw e;
        }
    // Fetches a key that must hold a string. The error's where carries the key, so the message can
    // point at the place.
    auto field = [&](const char* key) -> const Json& {
        auto it = j.find(key);
        if (it == j.end() || !it->is_string()) {
            DataError e("required string");
            e.where = std::string(".") + key;
            throw e;
        }
        return *it;
    };
    // A missing "target" means the component is searched for at each call. A null target is
    // refused, since field() accepts only strings.
    b.findAtClick = !j.contains("target");
    if (!b.findAtClick) b.target = decodeObjectPath(field("target"), ctx);
    const std::string& opName = field("op").get_ref<const std::string&>();
    const Json* arg = j.contains("arg") ? &j["arg"] : nullptr;
    if (!j.contains("component")) {
        // Reached only when "target" is missing, so this call throws the "required string" error
        // for it.
        if (b.findAtClick) field("target");  // an object's own operation needs its object
        if (opName != "SetActive") {
            DataError e("unknown object operation '" + opName + "' (objects offer SetActive)");
            e.where = ".op";
            throw e;
        }
        if (!arg || !arg->is_boolean()) {
            DataError e("SetActive takes a bool");
            e.where = ".arg";
            throw e;
        }
        b.objectOp = opName;
        b.arg = arg->get<bool>();
        v = std::move(b);
        return;
    }
    const std::string& typeName = field("component").get_ref<const std::string&>();
    b.type = ctx.registry().findType(typeName);
    if (!b.type) {
        DataError e("unknown component type '" + typeName + "'");
        e.where = ".component";
        throw e;
    }
    // The target cannot be null here: decodeObjectPath() returns null only for a JSON null, which
    // field() has refused.
    if (!b.findAtClick && !b.type->findOn(*b.target.get())) {
        DataError e("object '" + b.target->path() + "' has no " + typeName);
        e.where = ".target";
        throw e;
    }
    b.op = b.type->op(opName);
    if (!b.op) {
        DataError e("unknown operation '" + opName + "' of " + typeName);
        e.where = ".op";
        throw e;
    }
    // An empty argType marks an operation without an argument. A surplus argument is an error just
    // as a missing one is.
    if (b.op->argType.empty()) {
        if (arg) {
            DataError e(typeName + "." + opName + " takes no argument");
            e.where = ".arg";
            throw e;
        }
    } else {
        if (!arg) {
            DataError e(typeName + "." + opName + " needs an argument (" + b.op->argType + ")");
            e.where = ".arg";
            throw e;
        }
        try {
            b.arg = b.op->decodeArg(*arg, ctx);
        } catch (DataError& e) {
            // Puts the outer key in front of the inner place: ".x" becomes ".arg.x". The bare
            // throw passes on the same, now changed, error.
            e.where = ".arg" + e.where;
            throw;
        }
    }
    // Assigned last, so a failed decode leaves the caller's binding unchanged.
    v = std::move(b);
}

void FieldCodec<Binding>::encode(const Binding& v, Json& out) {
    out = {{"op", v.type ? v.op->name : v.objectOp}};
    // The key is left out for a search at click time, because decode() takes its absence as
    // exactly that.
    if (!v.findAtClick) encodeObjectPath(v.target.get(), out["target"]);
    if (v.type) out["component"] = v.type->name;
}

void FieldCodec<Binding>::remap(Binding& v, const Remap& r) {
    // The target is the one reference to an object in a binding that needs redirecting here; a
    // null target stays null.
    if (SceneObject* o = v.target.get()) v.target = static_cast<SceneObject*>(r.map(o));
}

}  // namespace engine
