/*
 * Turns ad sizes and show results into plain values and keeps metadata as a list searched from the
 * front, where set replaces the value of a known key.
 */
#include "adnet/banner_network.h"
#include "adnet/video_network.h"

namespace adnet {

int heightOf(AdSize size) {
    switch (size) {
    case AdSize::BannerHeight50:
        return 50;
    case AdSize::BannerHeight90:
        return 90;
    case AdSize::Rectangle250:
        return 250;
    }
    return 0;
}

const char* toString(ShowResult result) {
    switch (result) {
    case ShowResult::Failed:
        return "failed";
    case ShowResult::Skipped:
        return "skipped";
    case ShowResult::Finished:
        return "finished";
    }
    return "unknown";
}

void MetaData::set(std::string key, std::string value) {
    for (auto& [k, v] : entries)
        if (k == key) {
            v = std::move(value);
            return;
        }
    entries.emplace_back(std::move(key), std::move(value));
}

// The pointer leads into entries, so a later set may change its text or, by adding a key,
// invalidate it.
const std::string* MetaData::get(const std::string& key) const {
    for (const auto& [k, v] : entries)
        if (k == key) return &v;
    return nullptr;
}

}  // namespace adnet
