#pragma once
// The preference file on disk: reading it through the entry reader, writing
// it by atomic replacement, moving a damaged one aside, and cleaning up what
// an interrupted save left (see preference_file.cpp).
#include "engine/services/log.h"
#include "engine/services/preferences.h"

#include "preference_reader.h"

#include <filesystem>
#include <string>
#include <utility>
#include <vector>

namespace engine::prefs {

inline constexpr const char* kFileName = "prefs.json";

// A message the writer thread leaves for the main thread's log.
using Report = std::pair<LogLevel, std::string>;

std::string quotePath(const std::filesystem::path& path);
std::string describeErrno(int err);

// Reads `file` entry by entry into `into`. False (with `why`) when the file
// cannot be read at all; true otherwise, with what was wrong in `outcome`
// (a file past kMaxPreferenceFileBytes is read to that bound and noted).
bool readFile(const std::filesystem::path& file, PreferenceValues& into, ReadOutcome& outcome, std::string& why);

// The entries as the file's JSON text.
std::string fileText(const PreferenceValues& values);

// Replaces `file` (in `folder`) with `text`: a temporary file written and
// synced, renamed over it, the folder synced. False with `why` on failure,
// the old file untouched; `notes` gets a warning when only the folder's sync failed.
bool replaceFile(const std::filesystem::path& folder, const std::filesystem::path& file, const std::string& text,
                 std::string& why, std::vector<Report>& notes);

// Moves the damaged `file` aside as prefs.json.corrupt-<N>, never over an earlier copy.
bool moveAside(const std::filesystem::path& folder, const std::filesystem::path& file, std::filesystem::path& movedTo,
               std::string& why);

// Removes the temporary files a save killed before its rename left in `folder`.
void removeStaleTemporaryFiles(const std::filesystem::path& folder);

}  // namespace engine::prefs
