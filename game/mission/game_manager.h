#pragma once
// Registers itself as the live game manager; nothing reads it.
#include "engine/registry.h"
#include "engine/scene_object.h"

class GameManager : public engine::Component {
public:
    static engine::Ref<GameManager> instance;

    void onCreate() override;
};
