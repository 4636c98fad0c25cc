#pragma once
// The settings panel's list: one row per entry of the settings table
// (engine/services/settings.h), made when the panel is first shown, so an
// entry added to the table shows without anything else to change. A switch
// (0..1) is one button saying On or Off; a range has - and + buttons either
// side of its value. A change is written to the preference store at once and
// read from there by whatever the setting changes. Entries beyond one page go
// on further pages, reached by the page button. Every row is made of the
// panel's ordinary buttons and labels, so touches, the mouse, keys and a
// pad's focus reach it as they reach any other panel.
//
// Scene data: {"type": "SettingsList"} on an object with a UiRect inside the
// panel; the rows are laid out in it from its top-left corner.
#include "engine/core/component.h"
#include "engine/ui/ui_layout.h"

#include <string>
#include <vector>

namespace engine {
struct Setting;
template <class T>
class TypeBuilder;
}  // namespace engine

class SettingRow;

class SettingsList : public engine::Component {
public:
    int page = 0;  // the page shown, from 0

    // Where the list's controls go, in interface units from its top-left
    // corner: each row's buttons, then the page button (when there is more
    // than one page). The content check measures these.
    struct Place {
        std::string name;  // the control's path under the list
        engine::ScreenRect box;
        int page;  // -1: on every page
    };
    static std::vector<Place> controlPlaces();
    static int pageCount();

    void onCreate() override;
    void NextPage();
    static void describe(engine::TypeBuilder<SettingsList>& t);

private:
    void showPage();
    std::vector<engine::SceneObject*> rows_;
    engine::SceneObject* pageButton_ = nullptr;
};

// One entry's row: its label, its value and the buttons that change it.
class SettingRow : public engine::Component {
public:
    std::string key;

    // The buttons' operations: one step down or up, or a switch flipped.
    void Less();
    void More();
    void Flip();
    // Shows the stored value.
    void refresh();
    static void describe(engine::TypeBuilder<SettingRow>& t);

private:
    void set(int value);
};
