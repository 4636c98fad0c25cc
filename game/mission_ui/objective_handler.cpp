#include "mission_ui/objective_handler.h"

#include "adnet/networks.h"
#include "adnet/offline_video_network.h"

#include "engine/services/log.h"
#include "engine/core/world.h"
#include "touch/virtual_buttons.h"

#include <algorithm>

engine::Ref<ObjectiveHandler> ObjectiveHandler::Instance;

namespace {

// Length in bytes of the UTF-8 sequence starting with `lead`; a stray or
// invalid byte counts as one, so a bad string still types to its end.
std::size_t codePointLength(const std::string& s, std::size_t at) {
    const auto lead = static_cast<unsigned char>(s[at]);
    std::size_t n = lead < 0x80 ? 1 : (lead >> 5) == 0x6 ? 2 : (lead >> 4) == 0xE ? 3 : (lead >> 3) == 0x1E ? 4 : 1;
    if (at + n > s.size()) return 1;
    for (std::size_t i = 1; i < n; ++i)
        if ((static_cast<unsigned char>(s[at + i]) & 0xC0) != 0x80) return 1;
    return n;
}

// A video ad covers the screen: the briefing holds until it is gone, so no
// letter is typed where the player cannot see it.
bool videoCovering() {
    const adnet::Networks* networks = adnet::installedNetworks();
    const adnet::OfflineVideoNetwork* videos = networks ? networks->offlineVideo() : nullptr;
    return videos && videos->screen().showing;
}

// The missions briefed so far in this run (the world's: a new run starts afresh).
struct BriefedMissions : engine::WorldPart {
    explicit BriefedMissions(engine::World&) {}
    std::vector<int> missions;
};

}  // namespace

void ObjectiveHandler::describe(engine::TypeBuilder<ObjectiveHandler>& t) {
    t.field("playerdata", &ObjectiveHandler::playerdata)
        .required()
        .field("ObjectiveDescriptions", &ObjectiveHandler::ObjectiveDescriptions)
        .field("_text", &ObjectiveHandler::_text)
        .required()
        .field("letterPause", &ObjectiveHandler::letterPause)
        .field("OkButton", &ObjectiveHandler::OkButton)
        .required()
        .op("WriteText", &ObjectiveHandler::WriteText)
        .op("ObjText", &ObjectiveHandler::ObjText)
        .op("SkipTyping", &ObjectiveHandler::SkipTyping);
}

void ObjectiveHandler::onCreate() {
    if (!Instance) Instance = this;
}

void ObjectiveHandler::onStart() {
    std::vector<int>& briefed = world().part<BriefedMissions>().missions;
    const int mission = playerdata->levelChosen;
    triedBefore_ = std::find(briefed.begin(), briefed.end(), mission) != briefed.end();
    if (!triedBefore_) briefed.push_back(mission);
    WriteText(ObjectiveDescriptions.at(static_cast<std::size_t>(mission)));
}

void ObjectiveHandler::onUpdate() {
    if (touch::VirtualButtons::GetButtonDown(world(), touch::kFire)) completeTyping();
}

void ObjectiveHandler::SkipTyping() {
    if (triedBefore_) completeTyping();
}

void ObjectiveHandler::completeTyping() {
    stopAllRoutines();
    OkButton->setActive(true);
    _text->text = ObjectiveDescriptions.at(static_cast<std::size_t>(playerdata->levelChosen));
}

void ObjectiveHandler::WriteText(std::string msg) {
    message = std::move(msg);
    _text->text = "";
    startRoutine("TypeText", TypeText());
}

engine::Routine ObjectiveHandler::TypeText() {
    const std::string typing = message;
    std::size_t at = 0;
    while (at < typing.size()) {
        while (videoCovering()) co_await engine::waitSeconds(0.0f);
        const std::size_t n = codePointLength(typing, at);
        const std::string letter = typing.substr(at, n);
        _text->text += letter;
        log().info(letter);
        co_await engine::waitSeconds(letterPause);
        at += n;
    }
    OkButton->setActive(true);
}

void ObjectiveHandler::ObjText() {
    OkButton->setActive(true);
    _text->text = ObjectiveDescriptions.at(static_cast<std::size_t>(playerdata->levelChosen));
}
