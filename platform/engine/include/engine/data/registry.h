#pragma once
// The type registry: every component type, value record and asset type that
// scene data can name, with its fields and public operations.
//
// Each type registers once, beside its definition:
//
//   void ObjectiveHandler::describe(engine::TypeBuilder<ObjectiveHandler>& t) {
//       t.field("_text", &ObjectiveHandler::_text).required()
//        .field("letterPause", &ObjectiveHandler::letterPause)
//        .op("WriteText", &ObjectiveHandler::WriteText);
//   }
//   registry.component<ObjectiveHandler>("ObjectiveHandler");   // calls describe
//
// The scene loader, button bindings, the scenario runner's field checks, the
// content check (a field marked required must be set) and error messages all
// work from these tables.
#include "engine/core/scene_source.h"
#include "engine/data/field_codec.h"

#include <any>
#include <functional>
#include <memory>
#include <string>
#include <typeindex>
#include <unordered_map>
#include <vector>

namespace engine {

struct FieldInfo {
    std::string name;
    std::string typeName;
    // `owner` is the Component* of a component field, or the record itself.
    std::function<void(void* owner, const Json&, LoadContext&)> decode;
    std::function<void(const void* owner, Json& out)> encode;  // out: null on entry
    std::function<void(void* owner, const Remap&)> remap;
    // The game relies on it being set (a reference, an asset): the content
    // check reports it empty, with `whyRequired` when there is more to say.
    bool required = false;
    std::string whyRequired;
};

struct OpInfo {
    std::string name;
    std::string argType;  // empty when the operation takes no argument
    std::function<std::any(const Json&, LoadContext&)> decodeArg;
    std::function<void(Component&, const std::any&)> invoke;
};

struct TypeInfo final : ComponentType {
    std::type_index type = typeid(void);
    bool hasUpdate = false;
    std::function<std::unique_ptr<Component>()> create;
    std::function<std::unique_ptr<Component>(const Component&)> clone;
    std::function<bool(const Component&)> isInstance;  // of this type or one derived from it
    std::vector<FieldInfo> fields;
    std::vector<OpInfo> ops;

    const FieldInfo* field(std::string_view name) const;
    const OpInfo* op(std::string_view name) const;
    // First component on `object` that is of this type.
    Component* findOn(const SceneObject& object) const;

    std::unique_ptr<Component> copyOf(const Component& original) const override { return clone(original); }
    void remapReferences(Component& copy, const Remap& remap) const override;
};

// The registered type of a component (null when its class was never registered).
inline const TypeInfo* typeInfo(const Component& component) { return static_cast<const TypeInfo*>(component.type()); }

struct RecordInfo {
    std::string name;
    std::type_index type = typeid(void);
    std::vector<FieldInfo> fields;
    const FieldInfo* field(std::string_view name) const;
};

// Makes an asset from a file under content/.
using AssetLoader =
    std::function<std::shared_ptr<void>(const std::filesystem::path& root, const std::string& path, LoadContext&)>;
struct AssetTypeInfo {
    std::string name;
    AssetLoader load;
};

// The record table of `type` from any registry that registered it (records are
// plain data, so their tables are the same in every registry).
const RecordInfo* registeredRecord(std::type_index type);

// The field's value in `owner` as JSON (null for an unset reference or asset).
Json encodeField(const FieldInfo& field, const void* owner);

// Decodes every field of a record-like object from a JSON object, reporting
// unknown keys; shared by components, records and record assets.
void decodeFields(const std::vector<FieldInfo>& fields, void* owner, const Json& json, LoadContext& ctx,
                  std::string_view skipKey = {});

template <class T, bool IsComponent>
class FieldTableBuilder {
public:
    template <class M, class C>
    FieldTableBuilder& field(std::string name, M C::*member) {
        static_assert(std::is_base_of_v<C, T>);
        FieldInfo f;
        f.name = std::move(name);
        f.typeName = FieldCodec<M>::name();
        f.decode = [member](void* owner, const Json& j, LoadContext& ctx) {
            FieldCodec<M>::decode(j, self(owner)->*member, ctx);
        };
        f.encode = [member](const void* owner, Json& out) {
            FieldCodec<M>::encode(self(const_cast<void*>(owner))->*member, out);
        };
        f.remap = [member](void* owner, const Remap& r) { FieldCodec<M>::remap(self(owner)->*member, r); };
        fields_->push_back(std::move(f));
        return *this;
    }

    // Marks the field just declared as one the game relies on being set.
    FieldTableBuilder& required(std::string why = {}) {
        fields_->back().required = true;
        fields_->back().whyRequired = std::move(why);
        return *this;
    }

protected:
    explicit FieldTableBuilder(std::vector<FieldInfo>* fields) : fields_(fields) {}
    static T* self(void* owner) {
        if constexpr (IsComponent) return static_cast<T*>(static_cast<Component*>(owner));
        else return static_cast<T*>(owner);
    }
    std::vector<FieldInfo>* fields_;
};

template <class T>
class TypeBuilder : public FieldTableBuilder<T, true> {
public:
    explicit TypeBuilder(TypeInfo* info) : FieldTableBuilder<T, true>(&info->fields), info_(info) {}

    template <class C>
    TypeBuilder& op(std::string name, void (C::*fn)()) {
        static_assert(std::is_base_of_v<C, T>);
        OpInfo o;
        o.name = std::move(name);
        o.invoke = [fn](Component& c, const std::any&) { (static_cast<T&>(c).*fn)(); };
        info_->ops.push_back(std::move(o));
        return *this;
    }
    template <class C, class A>
    TypeBuilder& op(std::string name, void (C::*fn)(A)) {
        static_assert(std::is_base_of_v<C, T>);
        using Arg = std::remove_cvref_t<A>;
        OpInfo o;
        o.name = std::move(name);
        o.argType = FieldCodec<Arg>::name();
        o.decodeArg = [](const Json& j, LoadContext& ctx) {
            Arg value{};
            FieldCodec<Arg>::decode(j, value, ctx);
            return std::any(std::move(value));
        };
        o.invoke = [fn](Component& c, const std::any& arg) {
            (static_cast<T&>(c).*fn)(std::any_cast<const Arg&>(arg));
        };
        info_->ops.push_back(std::move(o));
        return *this;
    }
    template <class M, class C>
    TypeBuilder& field(std::string name, M C::*member) {
        FieldTableBuilder<T, true>::field(std::move(name), member);
        return *this;
    }
    TypeBuilder& required(std::string why = {}) {
        FieldTableBuilder<T, true>::required(std::move(why));
        return *this;
    }

private:
    TypeInfo* info_;
};

template <class R>
class RecordBuilder : public FieldTableBuilder<R, false> {
public:
    explicit RecordBuilder(RecordInfo* info) : FieldTableBuilder<R, false>(&info->fields) {}
    template <class M, class C>
    RecordBuilder& field(std::string name, M C::*member) {
        FieldTableBuilder<R, false>::field(std::move(name), member);
        return *this;
    }
    RecordBuilder& required(std::string why = {}) {
        FieldTableBuilder<R, false>::required(std::move(why));
        return *this;
    }
};

class Registry {
public:
    Registry();
    Registry(const Registry&) = delete;
    Registry& operator=(const Registry&) = delete;

    // Registers component type T under `name`, calling T::describe(TypeBuilder<T>&) when T has one.
    template <class T>
    TypeBuilder<T> component(std::string name) {
        static_assert(std::is_base_of_v<Component, T>);
        TypeInfo& info = addType(std::move(name), typeid(T));
        info.hasUpdate = hasOwnUpdate<T>();
        info.create = [] { return std::unique_ptr<Component>(new T()); };
        info.clone = [](const Component& c) { return std::unique_ptr<Component>(new T(static_cast<const T&>(c))); };
        info.isInstance = [](const Component& c) { return dynamic_cast<const T*>(&c) != nullptr; };
        TypeBuilder<T> builder(&info);
        if constexpr (requires { T::describe(builder); }) T::describe(builder);
        return builder;
    }

    // Registers value record R (a struct held in component fields), calling R::describe when it has one.
    template <class R>
    RecordBuilder<R> record(std::string name) {
        RecordInfo& info = addRecord(std::move(name), typeid(R));
        RecordBuilder<R> builder(&info);
        if constexpr (requires { R::describe(builder); }) R::describe(builder);
        return builder;
    }

    // Registers an asset type loaded by `loader` from the content path `path`
    // under the content folder `root` (read it with readContentFile).
    template <class A>
    void asset(
        std::string name,
        std::function<std::shared_ptr<A>(const std::filesystem::path& root, const std::string& path, LoadContext&)>
            loader) {
        assets_[typeid(A)] = AssetTypeInfo{
            std::move(name), [loader](const std::filesystem::path& root, const std::string& path, LoadContext& c) {
                return std::static_pointer_cast<void>(loader(root, path, c));
            }};
    }
    // Registers record R as an asset type too: a JSON file {"type": name, fields...}.
    template <class R>
    void recordAsset(std::string name);

    const TypeInfo* findType(std::string_view name) const;
    const TypeInfo* findType(std::type_index type) const;
    const RecordInfo* findRecord(std::type_index type) const;
    const AssetTypeInfo* findAsset(std::type_index type) const;
    const std::vector<std::unique_ptr<TypeInfo>>& types() const { return types_; }

private:
    TypeInfo& addType(std::string name, std::type_index type);
    RecordInfo& addRecord(std::string name, std::type_index type);
    std::vector<std::unique_ptr<TypeInfo>> types_;
    std::vector<std::unique_ptr<RecordInfo>> records_;
    std::unordered_map<std::type_index, AssetTypeInfo> assets_;
};

std::shared_ptr<void> loadRecordAsset(const std::filesystem::path& root, const std::string& path, LoadContext& ctx,
                                      const RecordInfo& info, std::shared_ptr<void> value, void* raw);

template <class R>
void Registry::recordAsset(std::string name) {
    record<R>(name);
    asset<R>(name, [this](const std::filesystem::path& root, const std::string& path, LoadContext& ctx) {
        auto value = std::make_shared<R>();
        loadRecordAsset(root, path, ctx, *findRecord(typeid(R)), value, value.get());
        return value;
    });
}

}  // namespace engine
