#pragma once
// How each kind of field is read from scene data, written back (for checks and
// dumps) and pointed into a spawned copy. A codec throws DataError on a value
// of the wrong kind; the loader adds the file, object and field to the message.
#include "engine/core/component.h"
#include "engine/core/handle.h"
#include "engine/core/template.h"

#include <nlohmann/json.hpp>
#include <glm/glm.hpp>

#include <any>
#include <cstdint>
#include <filesystem>
#include <limits>
#include <memory>
#include <string>
#include <typeindex>
#include <vector>

namespace engine {

using Json = nlohmann::json;

class SceneObject;
class Component;
class Registry;
struct TypeInfo;
struct OpInfo;

class DataError : public std::runtime_error {
public:
    explicit DataError(const std::string& message) : std::runtime_error(message) {}
    // Where inside the field the error is ("[2].spawnPoint"), outermost first.
    std::string where;
};

// What a codec may ask of the loader while it decodes a field.
class LoadContext {
public:
    virtual ~LoadContext() = default;
    virtual const Registry& registry() const = 0;
    // An object of the file being loaded, by path from one of its roots; null if none.
    virtual SceneObject* resolveObject(std::string_view path) = 0;
    // A template file under content/; throws DataError when it cannot be loaded.
    virtual const Prototype* resolveTemplate(std::string_view path) = 0;
    // An asset file under content/, one shared instance per run; throws DataError.
    virtual std::shared_ptr<void> resolveAsset(std::string_view path, std::type_index type) = 0;
};

// A shared asset loaded from content/ (the player data record, a clip, a texture).
template <class A>
class AssetRef {
public:
    AssetRef() = default;
    AssetRef(std::shared_ptr<A> value, std::string path) : value_(std::move(value)), path_(std::move(path)) {}
    A* get() const { return value_.get(); }
    explicit operator bool() const { return value_ != nullptr; }
    A* operator->() const { return &**this; }
    A& operator*() const {
        if (!value_) throwNullReference(typeName<A>() + " asset");
        return *value_;
    }
    const std::string& path() const { return path_; }
    const std::shared_ptr<A>& shared() const { return value_; }
    bool operator==(const AssetRef& o) const { return value_ == o.value_; }

private:
    std::shared_ptr<A> value_;
    std::string path_;
};

// A button's (or other control's) call of a public operation by name:
//   {"target": "Canvas/Panel", "component": "UIManager", "op": "PauseMenu", "arg": ...}
// Without "target", the operation goes to the first active component of that
// type in the loaded scenes when the button is clicked: the way to reach an
// object that lives across scene loads (the audio manager) from a scene that
// is loaded again and again.
class World;
struct Binding {
    Ref<SceneObject> target;
    bool findAtClick = false;        // no target: look the component up at each click
    const TypeInfo* type = nullptr;  // null: an operation of the object itself
    const OpInfo* op = nullptr;
    std::string objectOp;            // "SetActive" when type is null
    std::any arg;
    void invoke(World& world) const;
    std::string describe() const;    // "UIManager.PauseMenu on 'Canvas'"
};

std::string jsonKind(const Json& j);
[[noreturn]] void throwWrongKind(const char* expected, const Json& j);

// Primary template: value records registered with Registry::record.
template <class T, class = void>
struct FieldCodec {
    static std::string name() { return typeName<T>(); }
    static void decode(const Json& j, T& value, LoadContext& ctx);
    static Json encode(const T& value);
    static void remap(T& value, const Remap& r);
};

template <>
struct FieldCodec<int> {
    static std::string name() { return "int"; }
    static void decode(const Json& j, int& v, LoadContext&) {
        if (!j.is_number_integer()) throwWrongKind("int", j);
        if (j.is_number_unsigned() ? j.get<std::uint64_t>() > std::uint64_t(std::numeric_limits<int>::max())
                                   : (j.get<std::int64_t>() < std::numeric_limits<int>::min() ||
                                      j.get<std::int64_t>() > std::numeric_limits<int>::max()))
            throw DataError("int out of range: " + j.dump());
        v = j.get<int>();
    }
    static Json encode(int v) { return v; }
    static void remap(int&, const Remap&) {}
};

// The largest magnitude a number of the content may have: no position, size,
// scale, speed or time in a phone's level comes near 10 km (or 10,000 of
// anything), so a larger one is a slip or a damaged file, and it would only
// turn into infinity or a level that cannot be played. Every float field and
// vector element is held to it, an object's position, rotation and scale too.
inline constexpr double kMaxContentNumber = 10000.0;

template <>
struct FieldCodec<float> {
    static std::string name() { return "float"; }
    static void decode(const Json& j, float& v, LoadContext&) {
        if (!j.is_number()) throwWrongKind("float", j);
        const double d = j.get<double>();
        if (!(d >= -kMaxContentNumber && d <= kMaxContentNumber))
            throw DataError(j.dump() + " is outside the plausible range -10000 to 10000 of the content's numbers");
        v = static_cast<float>(d);
    }
    static Json encode(float v) { return v; }
    static void remap(float&, const Remap&) {}
};

template <>
struct FieldCodec<bool> {
    static std::string name() { return "bool"; }
    static void decode(const Json& j, bool& v, LoadContext&) {
        if (!j.is_boolean()) throwWrongKind("bool", j);
        v = j.get<bool>();
    }
    static Json encode(bool v) { return v; }
    static void remap(bool&, const Remap&) {}
};

template <>
struct FieldCodec<std::string> {
    static std::string name() { return "string"; }
    static void decode(const Json& j, std::string& v, LoadContext&) {
        if (!j.is_string()) throwWrongKind("string", j);
        v = j.get<std::string>();
    }
    static Json encode(const std::string& v) { return v; }
    static void remap(std::string&, const Remap&) {}
};

template <>
struct FieldCodec<glm::vec3> {
    static std::string name() { return "vector3"; }
    static void decode(const Json& j, glm::vec3& v, LoadContext& ctx);
    static Json encode(const glm::vec3& v) { return Json::array({v.x, v.y, v.z}); }
    static void remap(glm::vec3&, const Remap&) {}
};

template <class T>
struct FieldCodec<std::vector<T>> {
    static std::string name() { return "array of " + FieldCodec<T>::name(); }
    static void decode(const Json& j, std::vector<T>& v, LoadContext& ctx) {
        if (!j.is_array()) throwWrongKind("array", j);
        std::vector<T> out(j.size());
        for (std::size_t i = 0; i < j.size(); ++i) {
            try {
                FieldCodec<T>::decode(j[i], out[i], ctx);
            } catch (DataError& e) {
                e.where = "[" + std::to_string(i) + "]" + e.where;
                throw;
            }
        }
        v = std::move(out);
    }
    static Json encode(const std::vector<T>& v) {
        Json out = Json::array();
        for (const auto& x : v) out.push_back(FieldCodec<T>::encode(x));
        return out;
    }
    static void remap(std::vector<T>& v, const Remap& r) {
        for (auto& x : v) FieldCodec<T>::remap(x, r);
    }
};

// References to scene objects: the object's path from a root of the same file.
template <>
struct FieldCodec<Ref<SceneObject>> {
    static std::string name() { return "object reference"; }
    static void decode(const Json& j, Ref<SceneObject>& v, LoadContext& ctx);
    static Json encode(const Ref<SceneObject>& v);
    static void remap(Ref<SceneObject>& v, const Remap& r);
};

SceneObject* decodeObjectPath(const Json& j, LoadContext& ctx);  // null for JSON null
Json encodeObjectPath(const SceneObject* object);
Component* findComponentOf(const SceneObject& object, bool (*test)(const Component*));

// References to components: the path of the object that carries the component.
template <class C>
struct FieldCodec<Ref<C>, std::enable_if_t<std::is_base_of_v<Component, C>>> {
    static std::string name() { return typeName<C>() + " reference"; }
    static void decode(const Json& j, Ref<C>& v, LoadContext& ctx) {
        SceneObject* o = decodeObjectPath(j, ctx);
        if (!o) {
            v = nullptr;
            return;
        }
        Component* c = findComponentOf(*o, [](const Component* x) { return dynamic_cast<const C*>(x) != nullptr; });
        if (!c) throw DataError("object '" + j.get<std::string>() + "' has no " + typeName<C>());
        v = static_cast<C*>(c);
    }
    static Json encode(const Ref<C>& v) { return v ? encodeObjectPath(&v.get()->object()) : Json(nullptr); }
    static void remap(Ref<C>& v, const Remap& r) {
        if (C* c = v.get()) v = static_cast<C*>(static_cast<Component*>(r.map(c)));
    }
};

template <>
struct FieldCodec<Template> {
    static std::string name() { return "template reference"; }
    static void decode(const Json& j, Template& v, LoadContext& ctx);
    static Json encode(const Template& v);
    static void remap(Template&, const Remap&) {}
};

template <class A>
struct FieldCodec<AssetRef<A>> {
    static std::string name() { return typeName<A>() + " asset"; }
    static void decode(const Json& j, AssetRef<A>& v, LoadContext& ctx) {
        if (j.is_null()) {
            v = {};
            return;
        }
        if (!j.is_string()) throwWrongKind("asset path (string)", j);
        const auto path = j.get<std::string>();
        v = AssetRef<A>(std::static_pointer_cast<A>(ctx.resolveAsset(path, typeid(A))), path);
    }
    static Json encode(const AssetRef<A>& v) { return v ? Json(v.path()) : Json(nullptr); }
    static void remap(AssetRef<A>&, const Remap&) {}
};

template <>
struct FieldCodec<Binding> {
    static std::string name() { return "operation binding"; }
    static void decode(const Json& j, Binding& v, LoadContext& ctx);
    static Json encode(const Binding& v);
    static void remap(Binding& v, const Remap& r);
};

} // namespace engine
