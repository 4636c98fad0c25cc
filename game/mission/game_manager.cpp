/*
 * Keeps the first game manager created as the shared instance.
 */
#include "mission/game_manager.h"

engine::Ref<GameManager> GameManager::instance;

void GameManager::onCreate() {
    if (!instance) instance = this;
}
