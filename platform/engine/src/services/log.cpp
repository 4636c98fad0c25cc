/*
 * Passes each message to every registered sink, which prints it, hands it to the system log,
 * appends it to a file or keeps it in memory. The info, warning and error calls all go through one
 * write, which holds the logger's lock while it walks the sink list. The in-memory sink has its
 * own lock, so its queries can run beside logging.
 */
#include "engine/services/log.h"

#include "port/system_log.h"

#include <algorithm>
#include <cstdio>
#include <utility>

namespace engine {

const char* toString(LogLevel level) {
    switch (level) {
    case LogLevel::Info:
        return "info";
    case LogLevel::Warning:
        return "warning";
    case LogLevel::Error:
        return "error";
    }
    // Reached only by a value that is none of the enumerators, such as one cast from an integer.
    return "unknown";
}

void ConsoleSink::write(LogLevel level, std::string_view message) {
    // Compares by the enumerators' underlying values, so their declared order decides what is
    // dropped.
    if (level < minimum_) return;
    std::FILE* stream = level == LogLevel::Info ? stdout : stderr;
    if (level != LogLevel::Info) {
        std::fprintf(stream, "[%s] ", toString(level));
    }
    // Written by length, since a string_view need not end in a NUL.
    std::fwrite(message.data(), 1, message.size(), stream);
    std::fputc('\n', stream);
    std::fflush(stream);
}

void SystemLogSink::write(LogLevel level, std::string_view message) {
    port::writeSystemLog(level == LogLevel::Error     ? port::LogPriority::Error
                         : level == LogLevel::Warning ? port::LogPriority::Warning
                                                      : port::LogPriority::Info,
                         message);
}

// Appends to what an earlier run left. `opened` is read from `out`, so `out` must be declared
// before it in the class.
FileSink::FileSink(const std::filesystem::path& file)
    : out(file, std::ios::out | std::ios::app | std::ios::binary), opened(out.is_open()) {}

bool FileSink::ok() const { return opened; }

void FileSink::write(LogLevel level, std::string_view message) {
    if (!opened) {
        return;
    }
    out << toString(level) << ": " << message << '\n';
    // Flushed per message, so a later crash of the process does not lose it.
    out.flush();
}

void CaptureSink::write(LogLevel level, std::string_view message) {
    std::lock_guard lock(guard);
    captured.push_back(LogEntry{level, std::string(message)});
}

const std::vector<LogEntry>& CaptureSink::entries() const { return captured; }

// Pairs with size(): take size() as a mark, say 3, and after two more messages since(3) returns
// those two. A mark at or past the end, as after clear(), gives an empty list.
std::vector<LogEntry> CaptureSink::since(std::size_t from) const {
    std::lock_guard lock(guard);
    if (from >= captured.size()) return {};
    return {captured.begin() + static_cast<std::ptrdiff_t>(from), captured.end()};
}

std::size_t CaptureSink::size() const {
    std::lock_guard lock(guard);
    return captured.size();
}

// Takes no lock here because count() takes it.
bool CaptureSink::contains(std::string_view message) const { return count(message) > 0; }

bool CaptureSink::contains(LogLevel level, std::string_view message) const {
    std::lock_guard lock(guard);
    return std::any_of(captured.begin(), captured.end(),
                       [&](const LogEntry& entry) { return entry.level == level && entry.message == message; });
}

bool CaptureSink::containsSubstring(std::string_view part) const {
    std::lock_guard lock(guard);
    return std::any_of(captured.begin(), captured.end(),
                       [&](const LogEntry& entry) { return entry.message.find(part) != std::string::npos; });
}

bool CaptureSink::containsSubstring(LogLevel level, std::string_view part) const {
    std::lock_guard lock(guard);
    return std::any_of(captured.begin(), captured.end(), [&](const LogEntry& entry) {
        return entry.level == level && entry.message.find(part) != std::string::npos;
    });
}

std::size_t CaptureSink::count(std::string_view message) const {
    std::lock_guard lock(guard);
    return static_cast<std::size_t>(std::count_if(captured.begin(), captured.end(),
                                                  [&](const LogEntry& entry) { return entry.message == message; }));
}

void CaptureSink::clear() {
    std::lock_guard lock(guard);
    captured.clear();
}

void Log::addSink(std::shared_ptr<LogSink> sink) {
    // Null is dropped here, so write() can call each sink unchecked.
    if (!sink) {
        return;
    }
    std::lock_guard lock(guard);
    sinks.push_back(std::move(sink));
}

void Log::removeSink(const LogSink* sink) {
    std::lock_guard lock(guard);
    std::erase_if(sinks, [&](const std::shared_ptr<LogSink>& each) { return each.get() == sink; });
}

void Log::write(LogLevel level, std::string_view message) {
    // Held across all the sinks, so concurrent messages reach each of them in the same order.
    std::lock_guard lock(guard);
    for (const auto& sink : sinks) {
        sink->write(level, message);
    }
}

void Log::info(std::string_view m) { write(LogLevel::Info, m); }

void Log::warning(std::string_view m) { write(LogLevel::Warning, m); }

void Log::error(std::string_view m) { write(LogLevel::Error, m); }

}  // namespace engine
