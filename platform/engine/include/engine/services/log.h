#pragma once
// The services room: what the game asks of the device around it, behind small
// interfaces with a real and a test implementation: the debug log (this
// header), errors, the browser, the device (quit, screen sleep, orientation,
// development build) and the preference store. It uses nothing else of the
// engine, so every other room may use it.
//
// The debug log: info, warning and error lines to any number of sinks
// (console, file, a capture buffer for tests).

#include <cstddef>
#include <filesystem>
#include <fstream>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

namespace engine {

enum class LogLevel { Info, Warning, Error };

// "info", "warning", "error".
const char* toString(LogLevel level);

// Receives every message written to a Log it is attached to. A Log serialises
// its calls, so a sink needs no locking of its own for writes.
class LogSink {
public:
    virtual ~LogSink() = default;
    virtual void write(LogLevel level, std::string_view message) = 0;
};

// Messages from `minimum` up: info goes to stdout unprefixed; warnings and
// errors go to stderr as "[warning] message" / "[error] message". The game's
// console shows only problems unless asked for more (a typed briefing logs
// every letter).
class ConsoleSink : public LogSink {
public:
    explicit ConsoleSink(LogLevel minimum = LogLevel::Warning) : minimum_(minimum) {}
    void write(LogLevel level, std::string_view message) override;

private:
    LogLevel minimum_;
};

// Writes to the host's own log (SDL_Log): the browser's console, the phone's
// system log, stderr on a desktop.
class SystemLogSink : public LogSink {
public:
    void write(LogLevel level, std::string_view message) override;
};

// Appends "level: message" lines to a file and flushes after each one, so the
// log survives a crash. If the file cannot be opened, ok() is false and every
// message is dropped.
class FileSink : public LogSink {
public:
    explicit FileSink(const std::filesystem::path& file);
    bool ok() const;
    void write(LogLevel level, std::string_view message) override;

private:
    std::ofstream out;
    bool opened = false;
};

struct LogEntry {
    LogLevel level;
    std::string message;
};

// Keeps every message, exactly as written, for tests and scenario scripts.
// entries() hands out the buffer itself: read it only while nothing writes.
class CaptureSink : public LogSink {
public:
    void write(LogLevel level, std::string_view message) override;

    const std::vector<LogEntry>& entries() const;
    // A copy of the entries from index `from` on, safe while others write.
    std::vector<LogEntry> since(std::size_t from) const;
    std::size_t size() const;
    // Exact message match, any level.
    bool contains(std::string_view message) const;
    bool contains(LogLevel level, std::string_view message) const;
    bool containsSubstring(std::string_view part) const;
    bool containsSubstring(LogLevel level, std::string_view part) const;
    std::size_t count(std::string_view message) const;
    void clear();

private:
    mutable std::mutex guard;
    std::vector<LogEntry> captured;
};

// The debug log: hands each message to every attached sink, in the order the
// sinks were added. Safe to write from any thread (scene loading writes from
// its worker).
class Log {
public:
    void addSink(std::shared_ptr<LogSink> sink);
    void removeSink(const LogSink* sink);

    void write(LogLevel level, std::string_view message);
    void info(std::string_view m);
    void warning(std::string_view m);
    void error(std::string_view m);

private:
    std::mutex guard;
    std::vector<std::shared_ptr<LogSink>> sinks;
};

}  // namespace engine
