#pragma once
// UTF-8 as the preference file holds it: checked strictly (no overlong
// forms, no encoded surrogates, nothing past U+10FFFF) and written from code
// points.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace engine::prefs {

// Length of the well-formed UTF-8 sequence that starts at `text[i]`; 0 when
// none does there.
std::size_t utf8Sequence(std::string_view text, std::size_t i);
// Appends the code point `cp` (not a surrogate) as UTF-8.
void appendUtf8(std::string& out, std::uint32_t cp);

}  // namespace engine::prefs
