/*
 * Looks settings up by key in kSettings, picks a round step for a setting's range and reads stored
 * values held within that range.
 */
#include "engine/services/settings.h"

#include "engine/services/preferences.h"

#include <algorithm>
#include <string>

namespace engine {

const Setting* findSetting(std::string_view key) {
    for (const Setting& s : kSettings)
        if (s.key == key) return &s;
    return nullptr;
}

int settingStep(const Setting& setting) {
    const int range = setting.max - setting.min;
    if (range <= 10) return 1;
    int step = 1;
    // The last round that fits wins: a range of 30 gives 2, since 5 * 10 is too much.
    for (const int round : {2, 5, 10, 25, 50, 100, 250, 500, 1000})
        if (round * 10 <= range) step = round;  // the largest round step giving 10 or more
    return step;
}

int readSetting(const PreferenceStore& prefs, std::string_view key) {
    const Setting* s = findSetting(key);
    // An unknown key reads as 0.
    if (!s) return 0;
    const int stored = prefs.getInt(std::string(key), s->defaultValue);
    return std::clamp(stored, s->min, s->max);
}

}  // namespace engine
