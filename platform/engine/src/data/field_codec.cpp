/*
 * Converts JSON values to typed fields and back for vectors, object references, templates and
 * bindings, and runs the call that a binding stores. Decoders throw a DataError whose `where`
 * grows on the way out, each level putting its own index or key in front, so the final message
 * names the exact spot. Object and template paths are resolved through the LoadContext, which
 * means the objects must exist before fields that name them are decoded. The remap methods pass
 * each held object through a Remap and keep the result.
 */
#include "engine/data/field_codec.h"

#include "engine/data/registry.h"
#include "engine/data/scene_loader.h"
#include "engine/core/scene_object.h"
#include "engine/core/world.h"

namespace engine {

// The library calls integers and floats alike "number"; telling them apart keeps a message such as
// "expected integer, got number" meaningful.
std::string jsonKind(const Json& j) {
    if (j.is_number_integer()) return "integer";
    if (j.is_number_float()) return "number";
    return j.type_name();
}

void throwWrongKind(const char* expected, const Json& j) {
    throw DataError(std::string("expected ") + expected + ", got " + jsonKind(j));
}

void FieldCodec<glm::vec3>::decode(const Json& j, glm::vec3& v, LoadContext& ctx) {
    if (!j.is_array() || j.size() != 3) throwWrongKind("array of 3 numbers", j);
    // Filled first and copied to `v` at the end, so a bad element leaves the old vector whole.
    glm::vec3 out;
    for (int i = 0; i < 3; ++i) {
        try {
            FieldCodec<float>::decode(j[static_cast<std::size_t>(i)], out[i], ctx);
        } catch (DataError& e) {
            // With [0, "x", 0] the failure at i = 1 gets "[1]" in front, and buildObject then adds
            // its key, giving 'position[1]'.
            e.where = "[" + std::to_string(i) + "]" + e.where;
            // A bare throw passes on the same exception object, including the longer `where`.
            throw;
        }
    }
    v = out;
}

SceneObject* decodeObjectPath(const Json& j, LoadContext& ctx) {
    // Null is a valid way to say "no object", while a path that finds nothing is an error, so a
    // misspelt name does not turn into an empty reference.
    if (j.is_null()) return nullptr;
    if (!j.is_string()) throwWrongKind("object path (string)", j);
    const auto& path = j.get_ref<const std::string&>();
    SceneObject* o = ctx.resolveObject(path);
    if (!o) throw DataError("no object '" + path + "' in this file");
    return o;
}

Json encodeObjectPath(const SceneObject* object) { return object ? Json(object->path()) : Json(nullptr); }

// The first match in component order wins; the pointer stays owned by the object.
Component* findComponentOf(const SceneObject& object, bool (*test)(const Component*)) {
    for (const auto& c : object.components())
        if (test(c.get())) return c.get();
    return nullptr;
}

void FieldCodec<Ref<SceneObject>>::decode(const Json& j, Ref<SceneObject>& v, LoadContext& ctx) {
    v = decodeObjectPath(j, ctx);
}

Json FieldCodec<Ref<SceneObject>>::encode(const Ref<SceneObject>& v) { return encodeObjectPath(v.get()); }

void FieldCodec<Ref<SceneObject>>::remap(Ref<SceneObject>& v, const Remap& r) {
    // An empty reference stays empty, without asking the map.
    if (SceneObject* o = v.get()) v = static_cast<SceneObject*>(r.map(o));
}

void FieldCodec<Template>::decode(const Json& j, Template& v, LoadContext& ctx) {
    if (j.is_null()) {
        v = Template();
        return;
    }
    if (!j.is_string()) throwWrongKind("template path (string)", j);
    v = Template(ctx.resolveTemplate(j.get_ref<const std::string&>()));
}

Json FieldCodec<Template>::encode(const Template& v) { return v ? Json(v.path()) : Json(nullptr); }

// --- bindings -------------------------------------------------------------------

void Binding::invoke(World& world) const {
    // Searches afresh on each call and takes the first active object, in world order, that has the
    // component. A binding with a fixed target skips this and does not ask whether its object is
    // active.
    if (findAtClick) {
        for (const auto& o : world.objects())
            if (o->activeInHierarchy() && !o->removalPending())
                if (Component* c = type->findOn(*o)) {
                    op->invoke(*c, arg);
                    return;
                }
        throw NullReference("no active " + type->name + " in the loaded scenes");
    }
    SceneObject& o = *target;
    // Without a type the operation belongs to the object itself. Decoding admits only SetActive
    // with a bool there, which is what the any_cast depends on.
    if (!type) {
        if (objectOp == "SetActive") o.setActive(std::any_cast<bool>(arg));
        return;
    }
    // The binding stores the object and the type but not the component, so it is looked up at each
    // call and may be gone by then.
    Component* c = type->findOn(o);
    if (!c) throw NullReference("'" + o.path() + "' has no " + type->name);
    op->invoke(*c, arg);
}

std::string Binding::describe() const {
    if (findAtClick) return type->name + "." + op->name + " (the live one)";
    const std::string where = target ? target->path() : std::string("(removed)");
    return (type ? type->name + "." + op->name : objectOp) + " on '" + where + "'";
}

// Builds a local Binding and moves it into `v` only after every check has passed. With "component"
// the operation comes from that type; without it, only SetActive on a target is accepted, as in
// {"target": "Door", "op": "SetActive", "arg": true}. With "component" but no "target", the object
// is searched for at each call.
void FieldCodec<Binding>::decode(const Json& j, Binding& v, LoadContext& ctx) {
    if (!j.is_object()) throwWrongKind("object {target, component, op, arg}", j);
    Binding b;
    // Unknown keys are refused so that a misspelt "agr" is reported at its own place.
    for (auto it = j.begin(); it != j.end(); ++it)
        if (it.key() != "target" && it.key() != "component" && it.key() != "op" && it.key() != "arg") {
            DataError e("unknown key (expected target, component, op, arg)");
            e.where = "." + it.key();
            throw e;
        }
    // Returns a reference into `j`; the string references taken from it below hold only while `j`
    // lives.
    auto field = [&](const char* key) -> const Json& {
        auto it = j.find(key);
        if (it == j.end() || !it->is_string()) {
            DataError e("required string");
            e.where = std::string(".") + key;
            throw e;
        }
        return *it;
    };
    b.findAtClick = !j.contains("target");
    // `field` insists on a string, so a null target is refused here even though decodeObjectPath
    // accepts null. The component check below may therefore dereference the target.
    if (!b.findAtClick) b.target = decodeObjectPath(field("target"), ctx);
    const std::string& opName = field("op").get_ref<const std::string&>();
    const Json* arg = j.contains("arg") ? &j["arg"] : nullptr;
    if (!j.contains("component")) {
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
    // Works during loading because the builder creates all components before it decodes any of
    // their fields.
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
    // An empty argType marks an operation without a parameter. A surplus argument is an error just
    // like a missing one.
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
            e.where = ".arg" + e.where;
            throw;
        }
    }
    v = std::move(b);
}

Json FieldCodec<Binding>::encode(const Binding& v) {
    Json out = {{"op", v.type ? v.op->name : v.objectOp}};
    // Leaving the key out is what decode reads back as findAtClick.
    if (!v.findAtClick) out["target"] = encodeObjectPath(v.target.get());
    if (v.type) out["component"] = v.type->name;
    return out;
}

void FieldCodec<Binding>::remap(Binding& v, const Remap& r) {
    if (SceneObject* o = v.target.get()) v.target = static_cast<SceneObject*>(r.map(o));
}

} // namespace engine
