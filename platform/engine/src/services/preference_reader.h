#pragma once
// Reading the preference file's text into entries, one entry at a time, so
// that a malformed entry costs only itself (see preference_reader.cpp).
#include "engine/services/preferences.h"

#include <cstddef>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace engine::prefs {

// What reading found wrong, in file order; the entries that read correctly
// are in the values handed to the reader either way.
struct ReadOutcome {
    std::vector<std::string> problems;  // the first kMaxListedProblems of them
    std::size_t unlisted = 0;           // problems past those
    bool unusable = false;              // not an object of entries at all: nothing was read
    std::size_t bytes = 0;              // keys and values kept, as PreferenceStore counts them

    static constexpr std::size_t kMaxListedProblems = 16;
    bool clean() const { return problems.empty(); }
    void add(std::string problem);
};

// Fills `buffer` with up to `capacity` bytes of the file; 0 at its end.
using Refill = std::function<std::size_t(char* buffer, std::size_t capacity)>;

// Reads a preference file's text. Good entries go into `into`; a malformed
// one is skipped and noted, and reading goes on after the next ',' that ends
// it. Memory stays bounded whatever the text: a key, a string or the whole
// store past its bound is skipped unread.
ReadOutcome readEntries(const Refill& refill, PreferenceValues& into);
ReadOutcome readEntries(std::string_view text, PreferenceValues& into);

// What an entry costs against kMaxPreferenceStoreBytes.
std::size_t entryBytes(std::string_view key, const PreferenceValue& value);
// Whether `text` is well-formed UTF-8 (no overlong forms, no surrogates).
bool validUtf8(std::string_view text);
// Text for a log line: quoted and escaped, invalid bytes replaced.
std::string quoteText(std::string_view text);

}  // namespace engine::prefs
