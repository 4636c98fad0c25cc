#pragma once
// How each kind of field is read from scene data, written back (for checks and
// dumps) and pointed into a spawned copy. A codec throws DataError on a value
// of the wrong kind; the loader adds the file, object and field to the message.
//
// Every header of a component or record includes this one (through the
// registry), so it names the JSON value only by its forward declaration: the
// codecs' templates call the out-of-line functions below, which alone touch
// JSON values, in field_codec.cpp. A source that reads or builds JSON itself
// includes <nlohmann/json.hpp>.
#include "engine/core/component.h"
#include "engine/core/handle.h"
#include "engine/core/template.h"

#include <nlohmann/json_fwd.hpp>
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
    std::string objectOp;  // "SetActive" when type is null
    std::any arg;
    void invoke(World& world) const;
    std::string describe() const;  // "UIManager.PauseMenu on 'Canvas'"
};

std::string jsonKind(const Json& j);
[[noreturn]] void throwWrongKind(const char* expected, const Json& j);

// The out-of-line pieces of the templates below. `out` is always a null value
// on entry, the way a field's encoder is called.
std::size_t arraySize(const Json& j, const char* expected);  // throws unless j is an array
const Json& arrayElement(const Json& j, std::size_t i);
void setEmptyArray(Json& out);
Json& appendElement(Json& out);  // appends a null to the array `out`
void setString(Json& out, const std::string& value);
// Null for JSON null; throws DataError for anything but a path of this file.
SceneObject* decodeObjectPath(const Json& j, LoadContext& ctx);
void encodeObjectPath(const SceneObject* object, Json& out);  // null for none
Component* findComponentOf(const SceneObject& object, bool (*test)(const Component*));
// The component of `object` that `test` accepts; throws naming `typeName` if none.
Component* requireComponentOf(const SceneObject& object, bool (*test)(const Component*), const std::string& typeName);
// An asset path's value (null for JSON null, with `path` cleared); throws DataError.
std::shared_ptr<void> decodeAssetPath(const Json& j, LoadContext& ctx, std::type_index type, std::string& path);
void decodeRecord(const Json& j, void* value, std::type_index type, const std::string& typeName, LoadContext& ctx);
void encodeRecord(const void* value, std::type_index type, Json& out);
void remapRecord(void* value, std::type_index type, const Remap& r);

// Wraps a DataError thrown while decoding element `i` with its index.
template <class F>
void atIndex(std::size_t i, F&& decode) {
    try {
        decode();
    } catch (DataError& e) {
        e.where = "[" + std::to_string(i) + "]" + e.where;
        throw;
    }
}

// Primary template: value records registered with Registry::record.
template <class T, class = void>
struct FieldCodec {
    static std::string name() { return typeName<T>(); }
    static void decode(const Json& j, T& value, LoadContext& ctx) { decodeRecord(j, &value, typeid(T), name(), ctx); }
    static void encode(const T& value, Json& out) { encodeRecord(&value, typeid(T), out); }
    static void remap(T& value, const Remap& r) { remapRecord(&value, typeid(T), r); }
};

// Codecs whose whole work is out of line.
#define ENGINE_PLAIN_CODEC(T, NAME)                                                                                    \
    template <>                                                                                                        \
    struct FieldCodec<T> {                                                                                             \
        static std::string name() { return NAME; }                                                                     \
        static void decode(const Json& j, T& value, LoadContext& ctx);                                                 \
        static void encode(const T& value, Json& out);                                                                 \
        static void remap(T&, const Remap&) {}                                                                         \
    }

// Ints in the int range; floats held to kMaxContentNumber.
ENGINE_PLAIN_CODEC(int, "int");
ENGINE_PLAIN_CODEC(float, "float");
ENGINE_PLAIN_CODEC(bool, "bool");
ENGINE_PLAIN_CODEC(std::string, "string");
ENGINE_PLAIN_CODEC(glm::vec3, "vector3");
ENGINE_PLAIN_CODEC(Template, "template reference");

// The largest magnitude a number of the content may have: no position, size,
// scale, speed or time in a phone's level comes near 10 km (or 10,000 of
// anything), so a larger one is a slip or a damaged file, and it would only
// turn into infinity or a level that cannot be played. Every float field and
// vector element is held to it, an object's position, rotation and scale too.
inline constexpr double kMaxContentNumber = 10000.0;

template <class T>
struct FieldCodec<std::vector<T>> {
    static std::string name() { return "array of " + FieldCodec<T>::name(); }
    static void decode(const Json& j, std::vector<T>& v, LoadContext& ctx) {
        std::vector<T> out(arraySize(j, "array"));
        for (std::size_t i = 0; i < out.size(); ++i)
            atIndex(i, [&] { FieldCodec<T>::decode(arrayElement(j, i), out[i], ctx); });
        v = std::move(out);
    }
    static void encode(const std::vector<T>& v, Json& out) {
        setEmptyArray(out);  // an empty vector is an empty array, not null
        for (const auto& x : v) FieldCodec<T>::encode(x, appendElement(out));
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
    static void encode(const Ref<SceneObject>& v, Json& out);
    static void remap(Ref<SceneObject>& v, const Remap& r);
};

// References to components: the path of the object that carries the component.
template <class C>
struct FieldCodec<Ref<C>, std::enable_if_t<std::is_base_of_v<Component, C>>> {
    static std::string name() { return typeName<C>() + " reference"; }
    static void decode(const Json& j, Ref<C>& v, LoadContext& ctx) {
        SceneObject* o = decodeObjectPath(j, ctx);
        v = o ? static_cast<C*>(requireComponentOf(
                    *o, [](const Component* x) { return dynamic_cast<const C*>(x) != nullptr; }, typeName<C>()))
              : nullptr;
    }
    static void encode(const Ref<C>& v, Json& out) { encodeObjectPath(v ? &v.get()->object() : nullptr, out); }
    static void remap(Ref<C>& v, const Remap& r) {
        if (C* c = v.get()) v = static_cast<C*>(static_cast<Component*>(r.map(c)));
    }
};

template <class A>
struct FieldCodec<AssetRef<A>> {
    static std::string name() { return typeName<A>() + " asset"; }
    static void decode(const Json& j, AssetRef<A>& v, LoadContext& ctx) {
        std::string path;
        auto value = decodeAssetPath(j, ctx, typeid(A), path);
        v = value ? AssetRef<A>(std::static_pointer_cast<A>(std::move(value)), std::move(path)) : AssetRef<A>();
    }
    static void encode(const AssetRef<A>& v, Json& out) {
        if (v) setString(out, v.path());
    }
    static void remap(AssetRef<A>&, const Remap&) {}
};

template <>
struct FieldCodec<Binding> {
    static std::string name() { return "operation binding"; }
    static void decode(const Json& j, Binding& v, LoadContext& ctx);
    static void encode(const Binding& v, Json& out);
    static void remap(Binding& v, const Remap& r);
};

}  // namespace engine
