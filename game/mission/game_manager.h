#pragma once
// Registers itself as the live game manager; nothing reads it.
#include "engine/data/registry.h"
#include "engine/core/scene_object.h"

class GameManager : public engine::Component {
public:
    static engine::Ref<GameManager> instance;

    void onCreate() override;
};
