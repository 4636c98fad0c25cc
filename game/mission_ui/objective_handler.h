#pragma once
// The mission briefing: types the chosen mission's objective into a label,
// one character per `letterPause` seconds of game time, then shows the OK
// button. "Fire1" completes it at once; so does SkipTyping (a tap on the
// text) when the mission is tried again in the run: a player who read it once
// need not wait for it. While a video ad covers the screen the typing holds,
// and goes on where it was once the video is gone.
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
    // Completes the typing, as "Fire1" does, if this mission was briefed
    // before in this run; the first briefing of a mission runs its course.
    void SkipTyping();

    static void describe(engine::TypeBuilder<ObjectiveHandler>& t);

    void onCreate() override;
    void onStart() override;
    void onUpdate() override;

private:
    engine::Routine TypeText();
    void completeTyping();
    std::string message;
    bool triedBefore_ = false;  // the chosen mission was briefed before in this run
};
