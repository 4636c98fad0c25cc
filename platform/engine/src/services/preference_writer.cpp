// The preference store's writer thread: it applies the changes the frame
// hands over to its own copy of the entries and replaces the file with that
// copy, so the frame never waits for the disk and never copies the store.
// Failures are retried with a growing pause and reported once; the recovery
// is reported too.
#include "preference_writer.h"

#include "port/host.h"
#include "port/saved_data.h"

#include <algorithm>
#include <iterator>
#include <utility>

namespace engine {

using prefs::Change;
using prefs::quotePath;
using prefs::Report;

// Where port::kThreads is false, the thread member stays default-constructed; joinable() is then
// false, which sends submit() down its write-at-once path.
PreferenceStore::Writer::Writer(std::filesystem::path folderPath, std::filesystem::path file, bool corruptInPlace,
                                PreferenceValues initial)
    : folder(std::move(folderPath)), filePath(std::move(file)), corruptFileInPlace(corruptInPlace),
      entries(std::move(initial)), thread(port::kThreads ? std::thread([this] { run(); }) : std::thread()) {}

// Stopping doesn't flush: run() tests stop before pending, so changes not yet taken are dropped,
// while a write under way finishes before join() returns. The store's destructor saves first for
// that reason.
PreferenceStore::Writer::~Writer() {
    {
        // Set under the mutex so that it can't land between run()'s test of stop and its wait,
        // where the wake-up would be lost.
        std::lock_guard lock(mutex);
        stop = true;
    }
    wake.notify_all();
    if (thread.joinable()) thread.join();
}

void PreferenceStore::Writer::submit(bool now) {
    {
        std::lock_guard lock(mutex);
        // Changes the writer hasn't taken yet stay ahead of the new ones, since order matters: a
        // Clear followed by a Set must leave that one entry.
        if (incoming.empty()) incoming.swap(unsent);
        else std::move(unsent.begin(), unsent.end(), std::back_inserter(incoming));
        unsent.clear();
        pending = true;
        ++submitted;
        // Stays set until a write starts, so a later submit(false) can't cancel an earlier urgent
        // request.
        urgent = urgent || now;
    }
    if (!thread.joinable()) {
        std::unique_lock lock(mutex);
        // During a pause the changes simply stay in incoming, with pending set, until a later
        // submit.
        if (!failing || urgent || Clock::now() >= retryAt) writePending(lock);
        return;
    }
    wake.notify_all();
}

bool PreferenceStore::Writer::waitIdle() {
    std::unique_lock lock(mutex);
    // A failed attempt counts too, so this can't hang on a failing disk. With submitted at 3 and a
    // write that took 2, it waits for one more round.
    finished.wait(lock, [&] { return attempted >= submitted; });
    return !failing;
}

bool PreferenceStore::Writer::unsaved() {
    std::lock_guard lock(mutex);
    return pending || writing || failing;
}

std::vector<Report> PreferenceStore::Writer::takeReports() {
    std::lock_guard lock(mutex);
    hasReports.store(false, std::memory_order_relaxed);
    return std::exchange(reports, {});
}

void PreferenceStore::Writer::run() {
    std::unique_lock lock(mutex);
    while (!stop) {
        if (!pending) {
            wake.wait(lock);
            continue;
        }
        // A non-urgent submit wakes this wait as well, but the loop comes back here and waits for
        // the same retryAt.
        if (failing && !urgent && Clock::now() < retryAt) {
            wake.wait_until(lock, retryAt);
            continue;
        }
        writePending(lock);
    }
}

// Applies what arrived and writes, with `lock` held on entry and on return.
void PreferenceStore::Writer::writePending(std::unique_lock<std::mutex>& lock) {
    std::vector<Change> changes = std::exchange(incoming, {});
    // Read under the same lock that empties incoming, so seq covers exactly the changes taken
    // here.
    const std::uint64_t seq = submitted;
    // Both flags are cleared before unlocking; a submit during the write sets them again and so
    // gets its own round.
    pending = false;
    urgent = false;
    writing = true;
    lock.unlock();
    for (Change& c : changes) {
        switch (c.kind) {
        case Change::Kind::Set:
            entries.insert_or_assign(std::move(c.key), std::move(c.value));
            break;
        case Change::Kind::Erase:
            entries.erase(c.key);
            break;
        case Change::Kind::Clear:
            entries.clear();
            break;
        }
    }
    changes.clear();
    std::vector<Report> notes;
    std::string why;
    const bool ok = write(why, notes);
    lock.lock();
    writing = false;
    reports.insert(reports.end(), std::make_move_iterator(notes.begin()), std::make_move_iterator(notes.end()));
    if (ok) {
        port::savedDataWritten();  // a browser copies the file to where it outlasts the page
        if (failing) {
            reports.emplace_back(LogLevel::Info, "preferences: saved " + quotePath(filePath) + " again after " +
                                                     std::to_string(failures) + " failed attempt" +
                                                     (failures == 1 ? "" : "s"));
        }
        failing = false;
        failures = 0;
    } else {
        if (!failing) {
            reports.emplace_back(LogLevel::Error, "preferences: could not save " + quotePath(filePath) + ": " + why +
                                                      "; the values are kept in memory and the save is retried "
                                                      "(this is reported again once it works)");
        }
        failing = true;
        ++failures;
        // The pause doubles from 1 second: 1, 2, 4, 8, 16, 32, then 64 cut to 60. The inner min
        // keeps the shift at 6 however long the failures last.
        retryAt = Clock::now() + std::chrono::seconds(std::min(60, 1 << std::min(failures - 1, 6)));
        // The changes are already in entries, so a retry works even with incoming empty.
        pending = true;  // the copy it holds is still to be written
    }
    attempted = std::max(attempted, seq);
    hasReports.store(!reports.empty(), std::memory_order_relaxed);
    finished.notify_all();
}

// One atomic replacement of the file with the writer's entries.
bool PreferenceStore::Writer::write(std::string& why, std::vector<Report>& notes) {
    if (corruptFileInPlace) {
        std::error_code gone;
        // If the corrupt file has gone in the meantime, nothing is left to protect. symlink_status
        // doesn't follow links, so a dangling link still counts as present.
        if (std::filesystem::symlink_status(filePath, gone).type() == std::filesystem::file_type::not_found) {
            corruptFileInPlace = false;
        }
    }
    if (corruptFileInPlace) {
        std::filesystem::path movedTo;
        std::string moveFailure;
        // The flag stays set on failure, so each retry tries the move again before anything may
        // replace the file.
        if (!prefs::moveAside(folder, filePath, movedTo, moveFailure)) {
            why = "the corrupt file there could not be moved aside (" + moveFailure + ")";
            return false;
        }
        corruptFileInPlace = false;
        notes.emplace_back(LogLevel::Info, "preferences: moved the corrupt " + quotePath(filePath) +
                                               " aside, unchanged, as " + quotePath(movedTo));
    }

    std::error_code ec;
    std::filesystem::create_directories(folder, ec);
    if (ec) {
        why = "cannot create the folder " + quotePath(folder) + ": " + ec.message();
        return false;
    }
    std::string text;
    // An exception leaving the thread's function would end the program; here it becomes a failed
    // save that is retried.
    try {
        text = prefs::fileText(entries);
    } catch (const std::exception& error) {
        why = error.what();
        return false;
    }
    return prefs::replaceFile(folder, filePath, text, why, notes);
}

}  // namespace engine
