// The preference file's reader: a JSON object of int, float and string
// entries, read one entry at a time by a small scanner of our own rather
// than by a JSON library, because a library's parser stops at the first
// fault and every entry after it would be lost: one stranger's NaN must not
// cost the player's consent. A malformed entry is skipped by finding the ','
// or '}' that ends it (outside strings and brackets) and the reading goes on.
//
// The text is pulled through a fixed buffer, so a huge file costs time in
// proportion to its size and no more memory than the store's bounds.
#include "preference_reader.h"

#include "utf8.h"

#include <nlohmann/json.hpp>

#include <array>
#include <cfloat>
#include <charconv>
#include <climits>
#include <cerrno>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace engine::prefs {

namespace {

constexpr int kEnd = -1;

// The bytes of the file, one at a time, with their offset for messages.
class Scanner {
public:
    explicit Scanner(const Refill& refill) : refill_(refill) {}

    int peek() {
        if (pos_ == len_ && !fill()) return kEnd;
        return static_cast<unsigned char>(buffer_[pos_]);
    }
    int get() {
        const int c = peek();
        if (c != kEnd) {
            ++pos_;
            ++offset_;
        }
        return c;
    }
    void skipSpace() {
        for (int c = peek(); c == ' ' || c == '\t' || c == '\n' || c == '\r'; c = peek()) get();
    }
    std::uint64_t offset() const { return offset_; }

private:
    bool fill() {
        if (ended_) return false;
        len_ = refill_(buffer_.data(), buffer_.size());
        pos_ = 0;
        ended_ = len_ == 0;
        return !ended_;
    }

    const Refill& refill_;
    std::array<char, 64 * 1024> buffer_{};
    std::size_t pos_ = 0, len_ = 0;
    std::uint64_t offset_ = 0;
    bool ended_ = false;
};

// A string as read: its bytes (up to the cap) and what, if anything, was wrong.
struct Text {
    std::string bytes;
    std::string fault;   // empty when the string is well-formed and within its cap
    bool ended = false;  // the file ended inside it
};

class EntryReader {
public:
    EntryReader(Scanner& in, PreferenceValues& into, ReadOutcome& out) : in_(in), values_(into), out_(out) {}

    void run() {
        // A byte-order mark, as some editors write one, is not an entry's fault.
        if (in_.peek() == 0xEF) {
            in_.get();
            if (in_.get() != 0xBB || in_.get() != 0xBF) {
                out_.unusable = true;
                out_.add("not valid JSON: the file starts with the byte 0xEF, not an object of entries");
                return;
            }
        }
        in_.skipSpace();
        const int first = in_.peek();
        if (first != '{') {
            out_.unusable = true;
            out_.add(topLevel(first));
            return;
        }
        in_.get();
        in_.skipSpace();
        if (in_.peek() == '}') {
            in_.get();
            trailing();
            return;
        }
        for (;;) {
            const Next next = entry();
            if (next == Next::End) {
                out_.add("not valid JSON: the file ends inside the object of entries (cut short?)");
                return;
            }
            if (next == Next::Close) break;
        }
        trailing();
    }

private:
    enum class Next { More, Close, End };

    static std::string topLevel(int c) {
        const char* kind = c == '['                               ? "an array"
                           : c == '"'                             ? "a string"
                           : (c == '-' || (c >= '0' && c <= '9')) ? "a number"
                           : c == 't' || c == 'f'                 ? "a boolean"
                           : c == 'n'                             ? "null"
                                                                  : nullptr;
        if (kind) return std::string("the top level is ") + kind + ", not an object of entries";
        if (c == kEnd) return "not valid JSON: the file holds no object of entries (it is empty or only white space)";
        return "not valid JSON: the file starts with " + describeByte(c) + ", not an object of entries";
    }

    static std::string describeByte(int c) {
        if (c == kEnd) return "the end of the file";
        if (c == 0) return "a NUL byte";
        if (c >= 0x20 && c < 0x7F) return std::string("'") + static_cast<char>(c) + "'";
        char hex[8];
        std::snprintf(hex, sizeof hex, "0x%02X", c);
        return std::string("the byte ") + hex;
    }

    void trailing() {
        in_.skipSpace();
        const int c = in_.peek();
        if (c != kEnd)
            out_.add("not valid JSON: " + describeByte(c) + " and what follows it at byte " +
                     std::to_string(in_.offset()) + ", after the object's closing brace");
    }

    // One entry and the ',' or '}' after it.
    Next entry() {
        in_.skipSpace();
        const std::uint64_t at = in_.offset();
        const int c = in_.peek();
        if (c == kEnd) return Next::End;
        if (c != '"')
            return malformed(at, "", "does not start with a key in double quotes (found " + describeByte(c) + ")");
        in_.get();
        Text key = string(kMaxPreferenceKeyBytes);
        if (key.ended) return Next::End;
        in_.skipSpace();
        if (in_.peek() != ':')
            return malformed(at, key.bytes, "has no ':' after its key (found " + describeByte(in_.peek()) + ")");
        in_.get();
        in_.skipSpace();

        std::string fault;
        PreferenceValue value;
        const int v = in_.peek();
        if (v == kEnd) return Next::End;
        if (v == '"') {
            in_.get();
            Text text = string(kMaxPreferenceStringBytes);
            if (text.ended) return Next::End;
            fault = text.fault;
            value = std::move(text.bytes);
        } else if (v == '-' || (v >= '0' && v <= '9')) {
            if (!number(value, fault)) return malformed(at, key.bytes, fault);
        } else if (v == '[' || v == '{') {
            if (!skipNested()) return Next::End;
            fault = v == '[' ? "holds an array; only int, float and string entries are kept"
                             : "holds an object; only int, float and string entries are kept";
        } else if ((v >= 'a' && v <= 'z') || (v >= 'A' && v <= 'Z')) {
            const std::string word = letters();
            if (word == "true" || word == "false")
                fault = "holds a boolean; only int, float and string entries are kept";
            else if (word == "null") fault = "holds null; only int, float and string entries are kept";
            else return malformed(at, key.bytes, "is not valid JSON (" + word + ")");
        } else {
            return malformed(at, key.bytes, "holds no JSON value (found " + describeByte(v) + ")");
        }

        if (fault.empty()) fault = key.fault.empty() ? "" : "has a key that " + key.fault;
        if (fault.empty()) fault = keep(key.bytes, std::move(value));
        if (!fault.empty()) out_.add(name(at, key.bytes) + " " + fault + "; skipped");

        in_.skipSpace();
        const int after = in_.get();
        if (after == ',') return Next::More;
        if (after == '}') return Next::Close;
        if (after == kEnd) return Next::End;
        return resync(at, key.bytes, "is followed by " + describeByte(after) + ", not ',' or '}'");
    }

    // The entry is kept unless its key is taken or the store is full; the
    // reason otherwise.
    std::string keep(const std::string& key, PreferenceValue&& value) {
        if (values_.find(key) != values_.end()) return "appears more than once; the first is kept";
        const std::size_t cost = entryBytes(key, value);
        if (out_.bytes + cost > kMaxPreferenceStoreBytes)
            return "does not fit: the store holds at most " + std::to_string(kMaxPreferenceStoreBytes) + " bytes";
        out_.bytes += cost;
        values_.emplace(key, std::move(value));
        return "";
    }

    static std::string name(std::uint64_t at, const std::string& key) {
        return key.empty() ? "the entry at byte " + std::to_string(at) : "entry " + quoteText(key);
    }

    Next malformed(std::uint64_t at, const std::string& key, const std::string& why) { return resync(at, key, why); }

    // Notes the entry as broken and skips to the ',' or '}' that ends it.
    Next resync(std::uint64_t at, const std::string& key, const std::string& why) {
        out_.add(name(at, key) + " " + why + " at byte " + std::to_string(in_.offset()) +
                 "; skipped to the next entry");
        int depth = 0;
        for (;;) {
            const int c = in_.get();
            if (c == kEnd) return Next::End;
            if (c == '"') {
                if (string(0).ended) return Next::End;
            } else if (c == '[' || c == '{') {
                ++depth;
            } else if ((c == ']' || c == '}') && depth > 0) {
                --depth;
            } else if (depth == 0 && c == ',') {
                return Next::More;
            } else if (depth == 0 && c == '}') {
                return Next::Close;
            }
        }
    }

    // Skips a bracketed value (its opening bracket next); false when the file ends in it.
    bool skipNested() {
        int depth = 0;
        for (;;) {
            const int c = in_.get();
            if (c == kEnd) return false;
            if (c == '"') {
                if (string(0).ended) return false;
            } else if (c == '[' || c == '{') {
                ++depth;
            } else if (c == ']' || c == '}') {
                if (--depth == 0) return true;
            }
        }
    }

    std::string letters() {
        std::string word;
        for (int c = in_.peek(); (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); c = in_.peek()) {
            in_.get();
            if (word.size() < 16) word += static_cast<char>(c);
        }
        return word;
    }

    // A number token: an int within 32 bits, or a float (with '.', 'e' or 'E')
    // within the float range. False (with `fault`) when it is not JSON's number
    // at all; true with `fault` set when it is one the store cannot hold.
    bool number(PreferenceValue& value, std::string& fault) {
        std::string token;
        bool tooLong = false;
        for (int c = in_.peek(); (c >= '0' && c <= '9') || c == '-' || c == '+' || c == '.' || c == 'e' || c == 'E';
             c = in_.peek()) {
            in_.get();
            if (token.size() < 64) token += static_cast<char>(c);
            else tooLong = true;
        }
        const char* const shown = tooLong ? " (more than 64 characters)" : "";
        // JSON's grammar: -?(0|[1-9][0-9]*)(\.[0-9]+)?([eE][+-]?[0-9]+)?
        std::size_t i = 0;
        const auto digits = [&] {
            const std::size_t from = i;
            while (i < token.size() && token[i] >= '0' && token[i] <= '9') ++i;
            return i - from;
        };
        if (i < token.size() && token[i] == '-') ++i;
        const std::size_t intStart = i;
        const std::size_t whole = digits();
        bool valid = whole > 0 && !(whole > 1 && token[intStart] == '0');
        bool isFloat = false;
        if (valid && i < token.size() && token[i] == '.') {
            ++i;
            isFloat = true;
            valid = digits() > 0;
        }
        if (valid && i < token.size() && (token[i] == 'e' || token[i] == 'E')) {
            ++i;
            isFloat = true;
            if (i < token.size() && (token[i] == '+' || token[i] == '-')) ++i;
            valid = digits() > 0;
        }
        if (!valid || i != token.size() || tooLong) {
            if (!valid || i != token.size()) {
                fault = "holds " + token + shown + ", which is not a JSON number";
                return false;
            }
        }
        if (!isFloat) {
            long long n = 0;
            const auto [end, ec] = std::from_chars(token.data(), token.data() + token.size(), n);
            if (tooLong || ec != std::errc() || end != token.data() + token.size() || n < INT_MIN || n > INT_MAX) {
                fault = "holds the integer " + token + shown + ", outside the int range";
                return true;
            }
            value = static_cast<int>(n);
            return true;
        }
        // The browser build's library has from_chars for integers only; the
        // token is already a checked JSON number, which strtod reads alike in
        // the "C" locale the game never leaves.
        char* stop = nullptr;
        errno = 0;
        const double d = std::strtod(token.c_str(), &stop);
        if (tooLong || errno == ERANGE || stop != token.c_str() + token.size() || !std::isfinite(d) ||
            std::fabs(d) > static_cast<double>(FLT_MAX)) {
            fault = "holds " + token + shown + ", outside the float range";
            return true;
        }
        value = static_cast<float>(d);
        return true;
    }

    // A string's body, its opening quote read: up to `cap` bytes kept (0:
    // none, only skipped), escapes decoded, UTF-8 checked.
    Text string(std::size_t cap) {
        Text t;
        bool over = false;
        const auto put = [&](std::string_view bytes) {
            if (t.bytes.size() + bytes.size() > cap) over = true;
            else t.bytes.append(bytes);
        };
        const auto fault = [&](std::string why) {
            if (t.fault.empty()) t.fault = std::move(why);
        };
        // Raw bytes of a multi-byte character gather here until it is whole.
        std::string pending;
        const auto flushPending = [&] {
            std::size_t i = 0;
            while (i < pending.size()) {
                const std::size_t n = utf8Sequence(pending, i);
                if (n == 0) {
                    fault("is not valid UTF-8");
                    ++i;
                    continue;
                }
                put(std::string_view(pending).substr(i, n));
                i += n;
            }
            pending.clear();
        };
        for (;;) {
            const int c = in_.get();
            if (c == kEnd) {
                t.ended = true;
                return t;
            }
            if (c >= 0x80) {
                // A lead byte starts a new character: what gathered before is whole or broken.
                if ((c & 0xC0) != 0x80 && !pending.empty()) flushPending();
                pending += static_cast<char>(c);
                if (pending.size() == 4 || utf8Sequence(pending, 0) == pending.size()) flushPending();
                continue;
            }
            if (!pending.empty()) flushPending();
            if (c == '"') break;
            if (c < 0x20) {
                fault("holds a raw control character (JSON wants it escaped)");
                continue;
            }
            if (c != '\\') {
                const char ch = static_cast<char>(c);
                put(std::string_view(&ch, 1));
                continue;
            }
            const int e = in_.get();
            if (e == kEnd) {
                t.ended = true;
                return t;
            }
            static constexpr std::string_view kPlain = "\"\\/bfnrt";
            static constexpr std::string_view kMeans = "\"\\/\b\f\n\r\t";
            if (const auto k = kPlain.find(static_cast<char>(e)); k != std::string_view::npos && e != 0) {
                put(kMeans.substr(k, 1));
                continue;
            }
            if (e != 'u') {
                fault("has an unknown escape \\" + std::string(1, static_cast<char>(e)));
                continue;
            }
            std::uint32_t cp = 0;
            if (!hex4(cp, t)) {
                if (t.ended) return t;
                fault("has a \\u escape without four hex digits");
                continue;
            }
            if (cp >= 0xDC00 && cp <= 0xDFFF) {
                fault("has a lone surrogate (\\u escape of a second half with no first)");
                continue;
            }
            if (cp >= 0xD800 && cp <= 0xDBFF) {
                std::uint32_t low = 0;
                if (in_.peek() != '\\') {
                    fault("has a lone surrogate (\\u escape of a first half with no second)");
                    continue;
                }
                in_.get();
                if (in_.peek() != 'u') {
                    fault("has a lone surrogate (\\u escape of a first half with no second)");
                    in_.get();  // the escaped character after it goes with the entry
                    continue;
                }
                in_.get();
                if (!hex4(low, t) || low < 0xDC00 || low > 0xDFFF) {
                    if (t.ended) return t;
                    fault("has a lone surrogate (\\u escape of a first half with no second)");
                    continue;
                }
                cp = 0x10000 + ((cp - 0xD800) << 10) + (low - 0xDC00);
            }
            std::string utf8;
            appendUtf8(utf8, cp);
            put(utf8);
        }
        if (over && cap > 0) {
            fault(cap == kMaxPreferenceKeyBytes
                      ? "is longer than the " + std::to_string(cap) + " bytes a key may have"
                      : "holds a string longer than the " + std::to_string(cap) + " bytes an entry may hold");
        }
        return t;
    }

    bool hex4(std::uint32_t& cp, Text& t) {
        cp = 0;
        for (int k = 0; k < 4; ++k) {
            const int h = in_.peek();
            if (h == kEnd) {
                t.ended = true;
                return false;
            }
            int v = -1;
            if (h >= '0' && h <= '9') v = h - '0';
            else if (h >= 'a' && h <= 'f') v = h - 'a' + 10;
            else if (h >= 'A' && h <= 'F') v = h - 'A' + 10;
            if (v < 0) return false;
            in_.get();
            cp = cp * 16 + static_cast<std::uint32_t>(v);
        }
        return true;
    }

    Scanner& in_;
    PreferenceValues& values_;
    ReadOutcome& out_;
};

}  // namespace

void ReadOutcome::add(std::string problem) {
    if (problems.size() < kMaxListedProblems) problems.push_back(std::move(problem));
    else ++unlisted;
}

ReadOutcome readEntries(const Refill& refill, PreferenceValues& into) {
    ReadOutcome out;
    Scanner in(refill);
    EntryReader(in, into, out).run();
    if (out.unusable) {
        into.clear();
        out.bytes = 0;
    }
    return out;
}

ReadOutcome readEntries(std::string_view text, PreferenceValues& into) {
    bool given = false;
    const Refill once = [&](char* buffer, std::size_t capacity) -> std::size_t {
        // Handed over in buffer-sized pieces, as a file would be.
        if (given && text.empty()) return 0;
        given = true;
        const std::size_t n = std::min(capacity, text.size());
        std::memcpy(buffer, text.data(), n);
        text.remove_prefix(n);
        return n;
    };
    return readEntries(once, into);
}

std::size_t entryBytes(std::string_view key, const PreferenceValue& value) {
    const auto* text = std::get_if<std::string>(&value);
    return key.size() + (text ? text->size() : 8);
}

std::string quoteText(std::string_view text) {
    return nlohmann::json(std::string(text)).dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
}

}  // namespace engine::prefs
