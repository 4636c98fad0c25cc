#pragma once
// Decoded sound clips and the reader that makes them (WAV or Ogg Vorbis).
#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

namespace engine {

// A decoded clip: its name (the file stem), its length and its samples.
// Clips are shared read-only between the catalogue, the audio sources and the
// audio output, so they are handed around as shared_ptr<const AudioClip>.
struct AudioClip {
    std::string name;              // file name without extension, e.g. "menu_music"
    double length = 0.0;           // seconds
    int sampleRate = 0;            // frames per second
    int channels = 0;              // 1 (mono) or 2 (stereo)
    std::vector<int16_t> samples;  // interleaved signed 16-bit PCM; 8-bit files are widened

    std::size_t frameCount() const { return channels > 0 ? samples.size() / static_cast<std::size_t>(channels) : 0; }
};

// Reads the sound file `file` (a content path) from the content folder `root`
// (through readContentFile), told apart by its first bytes: a PCM WAV file
// (8- or 16-bit, mono or stereo, any sample rate; RIFF chunks other than
// "fmt " and "data" are skipped) or an Ogg Vorbis stream (mono or stereo, at
// most kMaxClipSeconds once decoded: the songs, which would be megabytes as
// WAV). Nothing in a header is trusted: on a missing, empty, truncated or
// unsupported file this returns null and, when `error` is given, sets it to a
// message naming the file and what is wrong with it.
std::shared_ptr<const AudioClip> loadClip(const std::filesystem::path& root, const std::string& file,
                                          std::string* error);

// The longest clip loadClip decodes from a compressed stream: a few hundred
// bytes of a broken or hostile one must not claim gigabytes of samples.
inline constexpr double kMaxClipSeconds = 600.0;

}  // namespace engine
