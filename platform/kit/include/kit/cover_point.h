#pragma once
// A place in the level where one character can crouch behind cover. Its
// object faces the way the threat comes from (the cover stands in front of
// it): the AI takes only free points that face its target. One holder at a
// time, freed when the holder leaves, dies or is removed.
#include "engine/data/registry.h"
#include "engine/core/scene_object.h"
#include "kit/roster.h"

namespace kit {

class Actor;

class CoverPoint : public engine::Component {
public:
    bool isFree() const;
    void claim(Actor& holder);
    void release(const Actor& holder);
    // True when the point shields against something at `threat`.
    bool faces(glm::vec3 threat) const;

    RosterPlace rosterPlace;

    void onCreate() override;
    void onDestroy() override;

private:
    engine::Ref<Actor> holder_;
};

}  // namespace kit
