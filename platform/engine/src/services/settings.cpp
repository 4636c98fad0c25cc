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

int readSetting(const PreferenceStore& prefs, std::string_view key) {
    const Setting* s = findSetting(key);
    if (!s) return 0;
    const int stored = prefs.getInt(std::string(key), s->defaultValue);
    return std::clamp(stored, s->min, s->max);
}

} // namespace engine
