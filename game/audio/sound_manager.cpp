/*
 * Plays music and effects through two sources that onCreate adds, so no other operation may run
 * before it. The switches share one path: store a flag, then let applySourceStates work out both
 * sources again. Most play operations also test the sounds flag and skip an empty clip. Effects
 * and vocals share the foreground source, so stopping one stops the other.
 */
#include "audio/sound_manager.h"

#include "engine/services/preferences.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <optional>
#include <string_view>

namespace {

// PersistSetting stores these spellings and parseBool must accept them, so change the two
// together.
const char* boolText(bool value) { return value ? "True" : "False"; }

// "True" / "False" in any letter case, white space around them ignored.
std::optional<bool> parseBool(std::string_view text) {
    // The character is taken as unsigned because std::isspace is undefined for negative values,
    // which a plain char can hold.
    auto space = [](unsigned char c) { return std::isspace(c) != 0; };
    while (!text.empty() && space(static_cast<unsigned char>(text.front()))) text.remove_prefix(1);
    while (!text.empty() && space(static_cast<unsigned char>(text.back()))) text.remove_suffix(1);
    // Only the text is lowered, so `word` must be given in lower case. The size test comes first
    // to keep std::equal inside `word`. For example, " TRUE " is trimmed to "TRUE" and matches
    // "true".
    auto equalsIgnoringCase = [&](std::string_view word) {
        return text.size() == word.size() && std::equal(text.begin(), text.end(), word.begin(), [](char a, char b) {
                   return std::tolower(static_cast<unsigned char>(a)) == b;
               });
    };
    if (equalsIgnoringCase("true")) return true;
    if (equalsIgnoringCase("false")) return false;
    // Anything else ends here, such as "1", "yes" or an empty text, and the caller decides what to
    // keep.
    return std::nullopt;
}

// NaN needs its own test: std::max(NaN, 0) compares false and would return the NaN. A value of
// -0.5 becomes 0.
float atLeastZero(float value) { return std::isnan(value) ? 0.0f : std::max(value, 0.0f); }

}  // namespace

void SoundManager::describe(engine::TypeBuilder<SoundManager>& t) {
    using Self = SoundManager;
    // The casts choose between overloads: the one-clip PlayEffect, and the setters rather than the
    // getters of the same name.
    t.field("DontDestroy", &Self::DontDestroy)
        .field("_defaultBGClip", &Self::_defaultBGClip)
        .field("_musicEnabled", &Self::_musicEnabled)
        .op("Play", &Self::Play)
        .op("PlayBackgroundMusic", &Self::PlayBackgroundMusic)
        .op("PlayEffect", static_cast<void (Self::*)(const Clip&)>(&Self::PlayEffect))
        .op("PlayVocal", &Self::PlayVocal)
        .op("StopEffect", &Self::StopEffect)
        .op("Pause", &Self::Pause)
        .op("Resume", &Self::Resume)
        .op("EnableSounds", static_cast<void (Self::*)(bool)>(&Self::EnableSounds))
        .op("MusicEnabled", static_cast<void (Self::*)(bool)>(&Self::MusicEnabled))
        .op("EffectsEnabled", static_cast<void (Self::*)(bool)>(&Self::EffectsEnabled))
        .op("EffectsVolume", &Self::EffectsVolume)
        .op("MusicVolume", &Self::MusicVolume);
}

void SoundManager::onCreate() {
    _FGAudioSource = &object().addComponent<engine::AudioSource>();
    object().name = "(AudioSource)FG";
    _BGAudioSource = &object().addComponent<engine::AudioSource>();
    // Both sources sit on this one object, so this name replaces the one above. When Singleton
    // created the object, it renames it again after this step returns.
    object().name = "(AudioSource)BG";

    // A saved "False" only closes the play operations: both sources stay enabled.
    // Music switched off in the scene data keeps its source quiet from the start.
    if (!_musicEnabled) _BGAudioSource->setEnabled(false);

    engine::PreferenceStore& prefs = world().prefs();
    // The current flag serves as the default, so with nothing saved it parses back to itself and
    // stays unchanged.
    const std::string saved = prefs.getString(SoundSettingsKey, boolText(_soundEnabled));
    if (const std::optional<bool> value = parseBool(saved)) {
        _soundEnabled = *value;
    } else {
        // The qualified call is needed because this class's own static describe hides the
        // inherited one.
        log().error(engine::Component::describe() + ": preference \"" + SoundSettingsKey + "\" in " +
                    prefs.file().string() + " is \"" + saved + "\", which is neither True nor False; sounds stay " +
                    (_soundEnabled ? "on" : "off"));
    }
}

// --- properties --------------------------------------------------------------------------------

void SoundManager::applySourceStates() {
    // Each source is derived from the flags alone, so the order of switching does not matter.
    // After MusicEnabled(false), Pause and Resume, effects are enabled again (true && true) while
    // music stays disabled (true && false).
    _FGAudioSource->setEnabled(_soundEnabled && _effectEnabled);
    _BGAudioSource->setEnabled(_soundEnabled && _musicEnabled);
}

void SoundManager::setSounds(bool value) {
    _soundEnabled = value;
    applySourceStates();
}

void SoundManager::EnableSounds(bool value) {
    // The flag has to change first, because PersistSetting writes whatever _soundEnabled holds.
    setSounds(value);
    PersistSetting();
}

void SoundManager::MusicEnabled(bool value) {
    _musicEnabled = value;
    applySourceStates();
}

void SoundManager::EffectsEnabled(bool value) {
    _effectEnabled = value;
    applySourceStates();
}

void SoundManager::EffectsVolume(float value) {
    // The field keeps the requested value while the source gets at most 1: 2.5 is stored as 2.5
    // and applied as 1, and -1 gives 0 for both.
    _effectsVolume = atLeastZero(value);
    _FGAudioSource->volume = std::min(_effectsVolume, 1.0f);
}

void SoundManager::MusicVolume(float value) {
    _musicVolume = atLeastZero(value);
    _BGAudioSource->volume = std::min(_musicVolume, 1.0f);
}

void SoundManager::Pause() { setSounds(false); }

void SoundManager::Resume() { setSounds(true); }

void SoundManager::PersistSetting() {
    engine::PreferenceStore& prefs = world().prefs();
    prefs.setString(SoundSettingsKey, boolText(_soundEnabled));
    prefs.saveInBackground();
}

// --- playing -----------------------------------------------------------------------------------

bool SoundManager::IsEffectsPlaying() const { return _FGAudioSource->isPlaying(); }

void SoundManager::Play() {
    if (!_defaultBGClip) {
        log().warning("Default Audio Clip is required for SoundManager ");
        return;
    }
    PlayBackgroundMusic(_defaultBGClip);
}

void SoundManager::PlayBackgroundMusic(const Clip& _clip) {
    // A refused call leaves the current track as it is; it is not remembered for when sounds
    // return.
    if (!_soundEnabled || !_clip) return;
    engine::AudioSource& music = *_BGAudioSource;
    music.clip = _clip;
    music.loop = true;
    music.play();
}

void SoundManager::PlayEffect(const Clip& _clip) {
    if (_soundEnabled && _clip) _FGAudioSource->playOneShot(_clip);
}

void SoundManager::PlayEffect(const Clip& _clip, bool status) {
    engine::AudioSource& effects = *_FGAudioSource;
    effects.clip = _clip;
    // `status` is the loop setting: true repeats the clip until something stops the source.
    effects.loop = status;
    effects.play();
}

void SoundManager::PlayVocal(const Clip& _clip) {
    if (!_soundEnabled || !_clip) return;
    engine::AudioSource& effects = *_FGAudioSource;
    // Cuts off whatever the effects source is playing, so the vocal starts alone on it.
    effects.stop();
    effects.clip = _clip;
    effects.play();
}

// The clip is not consulted: whatever plays on the effects source stops, vocals included.
void SoundManager::StopEffect(const Clip& /*_clip*/) { _FGAudioSource->stop(); }
