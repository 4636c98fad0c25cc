/*
 * Turns a WAV or Ogg Vorbis content file into an in-memory AudioClip of interleaved 16-bit
 * samples. loadClip() reads the whole file, tells the two formats apart by their leading bytes,
 * and either hands over to readVorbis() or walks the RIFF chunks itself, with parseFormat()
 * checking the format before a sample is converted. Problems found in the bytes end in fail(),
 * which gives back a null pointer and, on request, a message naming the file. No state is kept
 * between calls.
 */
#include "engine/audio/audio_clip.h"

#include "engine/data/content_file.h"
#include "engine/data/field_codec.h"

// The decoder itself is Debian's libstb on a desktop; the browser's is built
// in vorbis_web.cpp.
#include "vorbis_names.h"
#define STB_VORBIS_HEADER_ONLY
#include <stb_vorbis.h>

#include <algorithm>
#include <cstring>
#include <limits>
#include <optional>
#include <span>
#include <string_view>
#include <system_error>

namespace engine {

namespace {

constexpr std::uint16_t formatPcm = 1;
constexpr std::uint16_t formatExtensible = 0xFFFE;

// Both readers assemble little-endian values byte by byte, so neither alignment nor the machine's
// byte order matters: 0x34, 0x12 gives 0x1234. The caller checks that the bytes exist.
std::uint16_t readU16(const unsigned char* p) { return static_cast<std::uint16_t>(p[0] | (p[1] << 8)); }

std::uint32_t readU32(const unsigned char* p) {
    // Each byte is widened to unsigned before its shift; as a plain int, a top byte of 0x80 or
    // more shifted by 24 would run into the sign bit.
    return static_cast<std::uint32_t>(p[0]) | (static_cast<std::uint32_t>(p[1]) << 8) |
           (static_cast<std::uint32_t>(p[2]) << 16) | (static_cast<std::uint32_t>(p[3]) << 24);
}

// A chunk id as text for messages; ids are meant to be ASCII but a broken file
// may hold anything.
std::string chunkName(const unsigned char* p) {
    std::string name;
    for (int i = 0; i < 4; ++i) {
        const unsigned char c = p[i];
        name += (c >= 0x20 && c < 0x7F) ? static_cast<char>(c) : '?';
    }
    return name;
}

struct Format {
    std::uint16_t tag = 0;
    int channels = 0;
    int sampleRate = 0;
    int blockAlign = 0;
    int bitsPerSample = 0;
};

// Parses a "fmt " chunk body; returns an empty string when it describes PCM we
// can read, else what is wrong with it.
std::string parseFormat(const unsigned char* body, std::uint32_t size, Format& format) {
    if (size < 16) {
        return "fmt chunk is " + std::to_string(size) + " bytes, too short for a wave format (16)";
    }
    format.tag = readU16(body);
    format.channels = readU16(body + 2);
    const std::uint32_t rate = readU32(body + 4);
    format.blockAlign = readU16(body + 12);
    format.bitsPerSample = readU16(body + 14);

    if (format.tag == formatExtensible) {
        // The extensible header names the real encoding in a sub-format GUID
        // whose first two bytes are the classic format tag.
        if (size < 40 || readU16(body + 16) < 22) {
            return "fmt chunk is extensible but too short for its sub-format";
        }
        const std::uint16_t subTag = readU16(body + 24);
        if (subTag != formatPcm) {
            return "unsupported sample format: extensible with sub-format " + std::to_string(subTag) +
                   " (only PCM is read)";
        }
    } else if (format.tag != formatPcm) {
        return "unsupported sample format " + std::to_string(format.tag) + " (only uncompressed PCM is read)";
    }
    if (format.channels == 0) {
        return "fmt chunk has zero channels";
    }
    if (format.channels > 2) {
        return "unsupported channel count " + std::to_string(format.channels) + " (only mono and stereo are read)";
    }
    if (rate == 0) {
        return "fmt chunk has a sample rate of zero";
    }
    // This bound also makes the conversion to int below lossless.
    if (rate > 1'000'000) {
        return "sample rate " + std::to_string(rate) + " Hz is out of range";
    }
    format.sampleRate = static_cast<int>(rate);
    if (format.bitsPerSample != 8 && format.bitsPerSample != 16) {
        return "unsupported sample size of " + std::to_string(format.bitsPerSample) +
               " bits (only 8- and 16-bit PCM is read)";
    }
    // 16-bit stereo must give 2 * 16 / 8 = 4 bytes a frame. Since channels and sample size are
    // already known to be valid, a match also means the alignment is at least 1, and loadClip()
    // can divide by it.
    const int expectedAlign = format.channels * format.bitsPerSample / 8;
    if (format.blockAlign != expectedAlign) {
        return "block align " + std::to_string(format.blockAlign) + " does not match " +
               std::to_string(format.channels) + " channel(s) of " + std::to_string(format.bitsPerSample) + " bits (" +
               std::to_string(expectedAlign) + ")";
    }
    return {};
}

// Returns null in the clip's own pointer type, so a caller can report and leave in one statement.
// A null error pointer just drops the message.
std::shared_ptr<const AudioClip> fail(const std::string& file, const std::string& problem, std::string* error) {
    if (error) {
        *error = "audio clip '" + file + "': " + problem;
    }
    return nullptr;
}

// The decoder reads straight from the caller's bytes, which must outlive the stream. Once opened,
// the stream belongs to this function and has to be closed on every way out.
std::shared_ptr<const AudioClip> readVorbis(const std::string& file, std::span<const unsigned char> bytes,
                                            std::string* error) {
    if (bytes.size() > static_cast<std::size_t>(std::numeric_limits<int>::max())) return fail(file, "too large", error);
    int problem = 0;
    stb_vorbis* stream = stb_vorbis_open_memory(bytes.data(), static_cast<int>(bytes.size()), &problem, nullptr);
    if (!stream)
        return fail(file, "not a readable Ogg Vorbis stream (decoder error " + std::to_string(problem) + ")", error);
    const stb_vorbis_info info = stb_vorbis_get_info(stream);
    auto clip = std::make_shared<AudioClip>();
    clip->name = std::filesystem::path(file).stem().string();
    clip->sampleRate = static_cast<int>(info.sample_rate);
    clip->channels = info.channels;
    if (clip->channels < 1 || clip->channels > 2 || clip->sampleRate <= 0) {
        stb_vorbis_close(stream);
        return fail(file,
                    "Ogg Vorbis stream of " + std::to_string(info.channels) + " channel(s) at " +
                        std::to_string(info.sample_rate) + " Hz (mono or stereo only)",
                    error);
    }
    // The cap counts single samples, not frames: at 48000 Hz in stereo each second allows 96000 of
    // them.
    const auto most =
        static_cast<std::size_t>(kMaxClipSeconds * clip->sampleRate) * static_cast<std::size_t>(clip->channels);
    // Sized from the stream's own claim, but never trusted past the cap.
    const unsigned claimed = stb_vorbis_stream_length_in_samples(stream);
    // This only reserves memory. A claim that is too low costs a reallocation, and one that is too
    // high is held to the cap.
    clip->samples.reserve(std::min(most, static_cast<std::size_t>(claimed) * static_cast<std::size_t>(clip->channels)));
    short block[4096];
    for (;;) {
        // The size passed is the block's total of shorts, while the result counts frames per
        // channel: a full stereo block is 2048 frames, hence the multiplication below.
        const int frames = stb_vorbis_get_samples_short_interleaved(stream, clip->channels, block, 4096);
        if (frames <= 0) break;
        const auto got = static_cast<std::size_t>(frames) * static_cast<std::size_t>(clip->channels);
        // Tested before the insert, so the clip never grows past the cap, whatever length the
        // stream claimed.
        if (clip->samples.size() + got > most) {
            stb_vorbis_close(stream);
            return fail(file, "decodes to more than " + std::to_string(static_cast<int>(kMaxClipSeconds)) + " s",
                        error);
        }
        clip->samples.insert(clip->samples.end(), block, block + got);
    }
    stb_vorbis_close(stream);
    if (clip->samples.empty()) return fail(file, "Ogg Vorbis stream holds no sound", error);
    clip->length = static_cast<double>(clip->frameCount()) / clip->sampleRate;
    return clip;
}

}  // namespace

std::shared_ptr<const AudioClip> loadClip(const std::filesystem::path& root, const std::string& file,
                                          std::string* error) {
    std::string read;
    try {
        // A DataError from reading becomes a null result with a message, like the failures below;
        // other exceptions pass through to the caller.
        read = readContentFile(root, file, ContentKind::Sound);
    } catch (const DataError& e) {
        if (error) {
            *error = std::string("audio clip ") + e.what();
        }
        return nullptr;
    }
    const std::span<const unsigned char> bytes(reinterpret_cast<const unsigned char*>(read.data()), read.size());
    if (bytes.empty()) {
        return fail(file, "file is empty", error);
    }
    // Tested ahead of the WAV header length, so a very short Ogg file gets the decoder's error and
    // not one about a WAV header.
    if (bytes.size() >= 4 && std::memcmp(bytes.data(), "OggS", 4) == 0) return readVorbis(file, bytes, error);
    if (bytes.size() < 12) {
        return fail(file, "truncated header: " + std::to_string(bytes.size()) + " bytes, a WAV header needs 12", error);
    }
    if (std::memcmp(bytes.data(), "RIFF", 4) != 0 || std::memcmp(bytes.data() + 8, "WAVE", 4) != 0) {
        return fail(file, "not a RIFF WAVE file (nor an Ogg stream)", error);
    }

    // Walk the chunks up to the real end of the file; the RIFF size field is
    // often wrong in files written by streaming tools, so it is not used.
    std::optional<Format> format;
    // Points into the file's bytes held by the local string above, so the samples have to be
    // copied out before returning.
    const unsigned char* data = nullptr;
    std::uint32_t dataSize = 0;
    std::size_t at = 12;
    while (at < bytes.size()) {
        const std::size_t remaining = bytes.size() - at;
        if (remaining < 8) {
            // A stray pad byte or a few bytes of padding at the end is common; a
            // file that never reached its data is caught below.
            break;
        }
        const unsigned char* header = bytes.data() + at;
        const std::string name = chunkName(header);
        const std::uint32_t size = readU32(header + 4);
        const std::size_t bodyAvailable = remaining - 8;
        // Comparing with what is left, instead of adding the size to the position, cannot
        // overflow. It also guarantees that the whole body is readable for parseFormat() and the
        // sample loops.
        if (size > bodyAvailable) {
            return fail(file,
                        "chunk '" + name + "' at byte " + std::to_string(at) + " claims " + std::to_string(size) +
                            " bytes but only " + std::to_string(bodyAvailable) + " remain in the file",
                        error);
        }
        const unsigned char* body = header + 8;
        // The first fmt and the first data chunk count; repeats and unknown chunks are stepped
        // over. Their order is free, because both are checked only after the walk.
        if (std::memcmp(header, "fmt ", 4) == 0 && !format) {
            Format parsed;
            const std::string problem = parseFormat(body, size, parsed);
            if (!problem.empty()) {
                return fail(file, problem, error);
            }
            format = parsed;
        } else if (std::memcmp(header, "data", 4) == 0 && !data) {
            data = body;
            dataSize = size;
        }
        // A 5-byte body moves on by 8 + 5 + 1 = 14. If the last pad byte is absent, the position
        // lands one past the end and the loop condition stops the walk.
        at += 8 + static_cast<std::size_t>(size) + (size & 1u);  // chunks are padded to even sizes
    }

    if (!format) {
        return fail(file, "no fmt chunk", error);
    }
    if (!data) {
        return fail(file, "no data chunk", error);
    }
    const auto frameBytes = static_cast<std::uint32_t>(format->blockAlign);
    if (dataSize % frameBytes != 0) {
        return fail(file,
                    "data chunk of " + std::to_string(dataSize) + " bytes is not a whole number of " +
                        std::to_string(frameBytes) + "-byte sample frames",
                    error);
    }

    auto clip = std::make_shared<AudioClip>();
    clip->name = std::filesystem::path(file).stem().string();
    clip->sampleRate = format->sampleRate;
    clip->channels = format->channels;
    // Counts samples over all channels: 8 bytes of 16-bit stereo hold 4 samples, or 2 frames.
    const std::size_t sampleCount = dataSize / (static_cast<std::uint32_t>(format->bitsPerSample) / 8u);
    clip->samples.resize(sampleCount);
    if (format->bitsPerSample == 16) {
        for (std::size_t i = 0; i < sampleCount; ++i) {
            clip->samples[i] = static_cast<int16_t>(readU16(data + 2 * i));
        }
    } else {
        // 8-bit WAV samples are unsigned around 128.
        for (std::size_t i = 0; i < sampleCount; ++i) {
            // Maps 0 to -32768, 128 to 0 and 255 to 32512, so 8-bit clips share the 16-bit scale.
            clip->samples[i] = static_cast<int16_t>((static_cast<int>(data[i]) - 128) * 256);
        }
    }
    clip->length = static_cast<double>(clip->frameCount()) / clip->sampleRate;
    return clip;
}

}  // namespace engine
