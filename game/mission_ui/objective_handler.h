#pragma once
// The mission briefing: types the chosen mission's objective into a label,
// one character per `letterPause` seconds of game time, then shows the OK
// button. "Fire1" completes it at once. While a video ad covers the screen
// the typing holds, and goes on where it was once the video is gone.
#include "mission/player_data.h"

#include "engine/core/scene_object.h"
#include "engine/ui/ui.h"

#include <string>
#include <vector>

class ObjectiveHandler : public engine::Component {
public:
    engine::AssetRef<PlayerData> playerdata;
    std::vector<std::string> ObjectiveDescriptions;  // one per mission number
    engine::Ref<engine::Text> _text;
    float letterPause = 0.5f;
    engine::Ref<engine::SceneObject> OkButton;

    // The live briefing component.
    static engine::Ref<ObjectiveHandler> Instance;

    void WriteText(std::string msg);
    void ObjText();

    static void describe(engine::TypeBuilder<ObjectiveHandler>& t);

    void onCreate() override;
    void onStart() override;
    void onUpdate() override;

private:
    engine::Routine TypeText();
    std::string message;
};
