/*
 * Enters the UI components, the Color record and the Sprite asset loader into the given registry,
 * each under its own name string. A sprite that fails to load is turned into a DataError carrying
 * the loader's message, so no null sprite is returned.
 */
#include "engine/data/registry.h"
#include "engine/ui/animator.h"
#include "engine/ui/image.h"
#include "engine/ui/ui.h"
#include "engine/ui/ui_rect.h"

namespace engine {

void registerUiTypes(Registry& registry) {
    registry.component<Text>("Text");
    registry.component<Button>("Button");
    registry.component<Image>("Image");
    registry.record<Color>("Color");
    registry.component<UiRect>("UiRect");
    registry.component<Animator>("Animator");
    registry.component<PanelFade>("PanelFade");
    // Sprites are shared read-only; the loader's messages name the file.
    registry.asset<Sprite>("Sprite", [](const std::filesystem::path& root, const std::string& file, LoadContext&) {
        std::string error;
        std::shared_ptr<Sprite> sprite = loadSprite(root, file, &error);
        if (!sprite) throw DataError(error);
        return sprite;
    });
}

}  // namespace engine
