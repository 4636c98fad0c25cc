/*
 * Guards access to a loaded prototype: dereferencing throws for an empty handle or a failed load,
 * while path() gives an empty handle a shared empty string.
 */
#include "engine/core/template.h"

#include "engine/core/scene_object.h"
#include "engine/services/errors.h"

namespace engine {

Prototype::Prototype() = default;
Prototype::~Prototype() = default;

const Prototype& Template::operator*() const {
    if (!prototype_) throwNullReference("template");
    if (prototype_->failed) throw NullReference("template '" + prototype_->path + "' did not load");
    return *prototype_;
}

const std::string& Template::path() const {
    static const std::string empty;
    return prototype_ ? prototype_->path : empty;
}

}  // namespace engine
