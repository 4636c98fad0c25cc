/*
 * Builds a paged grid of rows from engine::kSettings and binds each row's buttons by name to
 * operations of its SettingRow. onCreate makes the rows of all pages at once, and showPage then
 * switches them on or off by index. A click reads the stored value and works out the new one; set
 * clamps and stores it, and refresh shows what the store now holds. controlPlaces works out the
 * same layout without making objects, so a change to the rows in onCreate must be matched there.
 */
#include "menu/settings_panel.h"

#include "engine/core/world.h"
#include "engine/data/registry.h"
#include "engine/services/preferences.h"
#include "engine/services/settings.h"
#include "engine/ui/ui.h"
#include "engine/ui/ui_rect.h"

#include <algorithm>

namespace {

// The grid, in interface units: two columns of three rows a page, each row
// a label and its buttons, 90 units high (7 mm or more on every phone the
// content check tries) and 40 or more apart.
constexpr int kColumns = 2;
// Counts settings, not lines: two columns of three lines make six.
constexpr int kRowsPerPage = 6;
constexpr float kRowWidth = 555.0f, kRowHeight = 100.0f;
// Pitches run from start to start: 136 less a button's 90 leaves 46 units between buttons one
// above the other.
constexpr float kColumnPitch = 585.0f, kRowPitch = 136.0f;
const engine::ScreenRect kLabel{0, 0, 260, kRowHeight};
const engine::ScreenRect kSwitch{275, 5, 280, 90};
// Less, value and more fill the same span as a switch: 275 to 365, 365 to 465 and 465 to 555.
const engine::ScreenRect kLess{275, 5, 90, 90};
const engine::ScreenRect kValue{365, 0, 100, kRowHeight};
const engine::ScreenRect kMore{465, 5, 90, 90};
// Sits below the third line, which ends at 2 * 136 + 100 = 372, and ends at 1140, level with the
// second column's right edge (585 + 555).
const engine::ScreenRect kPageButton{870, 432, 270, 96};

bool isSwitch(const engine::Setting& s) { return s.min == 0 && s.max == 1; }

engine::ScreenRect rowBox(std::size_t index) {
    const auto onPage = static_cast<int>(index % kRowsPerPage);
    return {static_cast<float>(onPage % kColumns) * kColumnPitch, static_cast<float>(onPage / kColumns) * kRowPitch,
            kRowWidth, kRowHeight};
}

void place(engine::SceneObject& o, const engine::ScreenRect& box) {
    auto& r = o.addComponent<engine::UiRect>();
    // Both anchors sit on one corner, so the offsets alone give position and size, and the box
    // does not stretch with its parent.
    r.anchorMin = r.anchorMax = {0.0f, 0.0f};
    r.offsetMin = {box.x, box.y};
    r.offsetMax = {box.x + box.w, box.y + box.h};
}

engine::Text& label(engine::SceneObject& o, const std::string& text,
                    engine::TextAlign align = engine::TextAlign::Center) {
    auto& t = o.addComponent<engine::Text>();
    t.text = text;
    t.fontSize = 30.0f;
    t.alignment = align;
    return t;
}

// A button whose click runs `op` of `target` (a component of the list's making).
engine::Button& button(engine::World& world, engine::SceneObject& parent, const char* name,
                       const engine::ScreenRect& box, const std::string& text, engine::Component& target,
                       const char* op) {
    engine::SceneObject& o = world.createObject(name, &parent);
    place(o, box);
    // The caption is a Text on the button object itself, where refresh and showPage look for it.
    label(o, text);
    engine::Binding binding;
    binding.target = &target.object();
    binding.type = engine::typeInfo(target);
    // The name must be one that the target's describe declares with op; with no type information
    // the operation stays null.
    binding.op = binding.type ? binding.type->op(op) : nullptr;
    auto& b = o.addComponent<engine::Button>();
    b.onClick.push_back(std::move(binding));
    return b;
}

// Names are split by '|' and counted from the setting's min. With min 0 and "Low|Mid|High", value
// 2 drops two names and gives "High"; a value past the last name also gives the last. Names win
// over On and Off.
std::string valueText(const engine::Setting& s, int value) {
    if (!s.valueNames.empty()) {
        std::string_view names = s.valueNames;
        for (int i = s.min; i < value && names.find('|') != std::string_view::npos; ++i)
            names.remove_prefix(names.find('|') + 1);
        return std::string(names.substr(0, names.find('|')));
    }
    if (isSwitch(s)) return value == 1 ? "On" : "Off";
    return std::to_string(value);
}

}  // namespace

// Part boxes are relative to their row, so the two origins are added: a switch in the second row
// made has its button at x 585 + 275 = 860, y 5.
std::vector<SettingsList::Place> SettingsList::controlPlaces() {
    std::vector<Place> places;
    const auto at = [](const engine::ScreenRect& row, const engine::ScreenRect& part) {
        return engine::ScreenRect{row.x + part.x, row.y + part.y, part.w, part.h};
    };
    for (std::size_t i = 0; i < std::size(engine::kSettings); ++i) {
        const engine::Setting& s = engine::kSettings[i];
        const engine::ScreenRect row = rowBox(i);
        const std::string name = std::string(s.key);
        const int page = static_cast<int>(i) / kRowsPerPage;
        if (isSwitch(s)) {
            places.push_back({name + "/Switch", at(row, kSwitch), page});
        } else {
            places.push_back({name + "/Less", at(row, kLess), page});
            places.push_back({name + "/More", at(row, kMore), page});
        }
    }
    if (pageCount() > 1) places.push_back({"Page", kPageButton, -1});
    return places;
}

// Rounds up: 6 settings give one page, 7 give two. An empty table still gives 1, which keeps
// NextPage from dividing by zero.
int SettingsList::pageCount() {
    return std::max(1, static_cast<int>((std::size(engine::kSettings) + kRowsPerPage - 1) / kRowsPerPage));
}

void SettingsList::onCreate() {
    engine::World& w = world();
    for (std::size_t i = 0; i < std::size(engine::kSettings); ++i) {
        const engine::Setting& s = engine::kSettings[i];
        engine::SceneObject& row = w.createObject(std::string(s.key), &object());
        place(row, rowBox(i));
        auto& setting = row.addComponent<SettingRow>();
        // Must be set before refresh, which finds the setting by this key and does nothing without
        // it.
        setting.key = std::string(s.key);
        engine::SceneObject& name = w.createObject("Label", &row);
        place(name, kLabel);
        label(name, std::string(s.label), engine::TextAlign::Left);
        // A pad's or the keys' focus lands on each page's first row.
        const bool first = i % kRowsPerPage == 0;
        if (isSwitch(s)) {
            button(w, row, "Switch", kSwitch, "", setting, "Flip").focusFirst = first;
        } else {
            button(w, row, "Less", kLess, "-", setting, "Less").focusFirst = first;
            engine::SceneObject& value = w.createObject("Value", &row);
            place(value, kValue);
            label(value, "");
            button(w, row, "More", kMore, "+", setting, "More");
        }
        // The switch and value texts were made empty; this fills them, so it has to follow their
        // creation.
        setting.refresh();
        rows_.push_back(&row);
    }
    if (pageCount() > 1) {
        button(w, object(), "Page", kPageButton, "", *this, "NextPage");
        // Picked up straight after the button is made, while it is the last child.
        pageButton_ = object().children().back();
    }
    // Rows of every page exist by now; this leaves only the current page's rows active.
    showPage();
}

void SettingsList::NextPage() {
    // Wraps from the last page to the first: with two pages, 1 goes back to 0.
    page = (page + 1) % pageCount();
    showPage();
}

void SettingsList::showPage() {
    // The page is also a described field, so it may arrive out of range.
    page = std::clamp(page, 0, pageCount() - 1);
    for (std::size_t i = 0; i < rows_.size(); ++i) rows_[i]->setActive(static_cast<int>(i) / kRowsPerPage == page);
    if (pageButton_)
        if (auto* t = pageButton_->getComponent<engine::Text>())
            t->text = "Page " + std::to_string(page + 1) + " of " + std::to_string(pageCount()) + " \xE2\x80\xBA";
}

void SettingsList::describe(engine::TypeBuilder<SettingsList>& t) {
    t.field("page", &SettingsList::page).op("NextPage", &SettingsList::NextPage);
}

// The one place where a row writes its setting. Less and More may pass a value beyond the range
// and rely on the clamp: a step below min stores min. An unknown key changes nothing.
void SettingRow::set(int value) {
    const engine::Setting* s = engine::findSetting(key);
    if (!s) return;
    world().prefs().setInt(key, std::clamp(value, s->min, s->max));
    refresh();
}

void SettingRow::Less() {
    if (const engine::Setting* s = engine::findSetting(key))
        set(engine::readSetting(world().prefs(), key) - engine::settingStep(*s));
}

void SettingRow::More() {
    if (const engine::Setting* s = engine::findSetting(key))
        set(engine::readSetting(world().prefs(), key) + engine::settingStep(*s));
}

// Any stored value other than 1 counts as off and flips to 1.
void SettingRow::Flip() { set(engine::readSetting(world().prefs(), key) == 1 ? 0 : 1); }

void SettingRow::refresh() {
    const engine::Setting* s = engine::findSetting(key);
    if (!s) return;
    const std::string text = valueText(*s, engine::readSetting(world().prefs(), key));
    // A switch shows its value on its own button, a range on the Value label. Matching these names
    // leaves the "-" and "+" captions and the setting's label alone, so the names must agree with
    // those in onCreate.
    for (engine::SceneObject* c : object().children())
        if (c->name == "Switch" || c->name == "Value")
            if (auto* t = c->getComponent<engine::Text>()) t->text = text;
}

void SettingRow::describe(engine::TypeBuilder<SettingRow>& t) {
    t.field("key", &SettingRow::key)
        .op("Less", &SettingRow::Less)
        .op("More", &SettingRow::More)
        .op("Flip", &SettingRow::Flip);
}
