#pragma once
// The store's writer thread (see preference_writer.cpp).
#include "engine/services/preferences.h"

#include "preference_file.h"

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <filesystem>
#include <mutex>
#include <optional>
#include <thread>
#include <vector>

namespace engine {

namespace prefs {

// One change the main thread made, as the writer applies it to its copy.
struct Change {
    enum class Kind { Set, Erase, Clear };
    Kind kind = Kind::Set;
    std::string key;
    PreferenceValue value;
};

}  // namespace prefs

// The writer thread and what it shares with the store. The writer keeps its
// own copy of the entries; the store hands over the changes made since its
// last hand-over (a swap of one list, whatever the store holds), and the
// writer applies them and writes the whole file, the newest state it has.
// After a failure it waits before trying again (unless a save() asks for it
// now). Where the host has no threads (the browser), the changes are applied
// and written at once, on the main thread, when they are handed over.
struct PreferenceStore::Writer {
    using Clock = std::chrono::steady_clock;

    Writer(std::filesystem::path folder, std::filesystem::path file, bool corruptInPlace, PreferenceValues entries);
    ~Writer();

    // Main thread: a change to hand over with the next submit.
    void record(prefs::Change change) { unsent.push_back(std::move(change)); }
    // Main thread: hands the recorded changes over (even none: a write is
    // due either way); `now` asks for a write without waiting out a pause
    // after a failure.
    void submit(bool now);
    // Main thread: waits until every change handed over was tried; true when
    // the last write worked.
    bool waitIdle();
    bool unsaved();
    std::vector<prefs::Report> takeReports();

    std::atomic<bool> hasReports{false};

private:
    void run();
    void writePending(std::unique_lock<std::mutex>& lock);
    bool write(std::string& why, std::vector<prefs::Report>& notes);

    std::vector<prefs::Change> unsent;  // main thread only

    const std::filesystem::path folder;
    const std::filesystem::path filePath;
    bool corruptFileInPlace;   // writer thread only, once started
    PreferenceValues entries;  // writer thread only: the state the file is to hold

    std::mutex mutex;
    std::condition_variable wake;
    std::condition_variable finished;
    std::vector<prefs::Change> incoming;  // handed over, not yet applied
    bool pending = false;                 // a write is due (changes arrived, or one failed)
    std::uint64_t submitted = 0;
    std::uint64_t attempted = 0;
    bool urgent = false;
    bool stop = false;
    bool writing = false;
    bool failing = false;
    int failures = 0;
    Clock::time_point retryAt{};
    std::vector<prefs::Report> reports;

    std::thread thread;  // last: starts once everything above is ready
};

}  // namespace engine
