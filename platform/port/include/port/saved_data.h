#pragma once
#include <filesystem>

namespace port {

// The folder the game's saved data (the preference store) lives in: the
// user's data folder on a desktop or a phone. In a browser it is a folder the
// page keeps in the browser's IndexedDB: the page reads it back before the
// game starts, so the first scene already sees what was saved.
std::filesystem::path savedDataFolder();

// A file in the saved-data folder was written whole. In a browser this copies
// the folder to IndexedDB (at once, or as soon as the copy under way ends);
// each file goes over whole, so two tabs of the game never mix their saves:
// the last one written wins. Elsewhere the file is on disk already.
void savedDataWritten();

}  // namespace port
