/*
 * Checks that a Log hands each message with its level to the sinks attached to it, and what the
 * sinks do with it: CaptureSink keeps entries for tests to search, ConsoleSink splits them between
 * stdout and stderr, and FileSink appends lines to a file. Sinks are shared pointers, so a test
 * keeps its own and reads it after logging. The console and file tests write to the sink directly,
 * without a Log.
 */
#include "engine/services/log.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <thread>
#include <vector>

namespace {

using engine::CaptureSink;
using engine::ConsoleSink;
using engine::FileSink;
using engine::Log;
using engine::LogLevel;

// A fresh folder, removed again however the test ends.
struct TempFolder {
    // The process id keeps runs at the same time apart. A folder left by an earlier process with
    // the same id is removed first.
    explicit TempFolder(const std::string& name)
        : path(std::filesystem::temp_directory_path() / ("nightjar-log-" + name + "-" + std::to_string(::getpid()))) {
        std::filesystem::remove_all(path);
        std::filesystem::create_directories(path);
    }
    ~TempFolder() {
        // With an error code remove_all does not throw, which in a destructor would end the
        // program.
        std::error_code ec;
        std::filesystem::remove_all(path, ec);
    }
    std::filesystem::path path;
};

// A file that cannot be opened reads as an empty string.
std::string readAll(const std::filesystem::path& file) {
    std::ifstream in(file, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

TEST(LogTest, LevelNames) {
    EXPECT_STREQ(engine::toString(LogLevel::Info), "info");
    EXPECT_STREQ(engine::toString(LogLevel::Warning), "warning");
    EXPECT_STREQ(engine::toString(LogLevel::Error), "error");
}

TEST(LogTest, CaptureKeepsEachMessageExactlyWithItsLevel) {
    Log log;
    auto capture = std::make_shared<CaptureSink>();
    log.addSink(capture);

    log.info("x");
    log.warning("two\nlines\n");
    log.error("");
    log.write(LogLevel::Info, "x");
    log.error("Door \"Exit\" is locked");

    const auto& entries = capture->entries();
    // ASSERT, since entries are indexed next. The empty message and the repeated "x" both count,
    // so nothing is dropped or merged.
    ASSERT_EQ(entries.size(), 5u);
    EXPECT_EQ(entries[1].level, LogLevel::Warning);
    EXPECT_EQ(entries[1].message, "two\nlines\n");
    EXPECT_EQ(entries[2].level, LogLevel::Error);
    EXPECT_EQ(entries[2].message, "");

    EXPECT_TRUE(capture->contains("x"));
    EXPECT_TRUE(capture->contains("two\nlines\n"));
    EXPECT_FALSE(capture->contains("two")) << "contains() matches whole messages only";
    EXPECT_TRUE(capture->contains(LogLevel::Error, "Door \"Exit\" is locked"));
    EXPECT_FALSE(capture->contains(LogLevel::Warning, "Door \"Exit\" is locked"));
    EXPECT_TRUE(capture->containsSubstring("\"Exit\""));
    EXPECT_TRUE(capture->containsSubstring(LogLevel::Warning, "lines"));
    EXPECT_FALSE(capture->containsSubstring(LogLevel::Info, "lines"));
    EXPECT_FALSE(capture->containsSubstring("missing"));
    // Counts whole messages at any level: the info() and the write() with Info both said "x".
    EXPECT_EQ(capture->count("x"), 2u);
    EXPECT_EQ(capture->count("y"), 0u);

    capture->clear();
    EXPECT_TRUE(capture->entries().empty());
    EXPECT_FALSE(capture->contains("x"));
}

TEST(LogTest, EverySinkGetsEachMessageUntilRemoved) {
    Log log;
    auto first = std::make_shared<CaptureSink>();
    auto second = std::make_shared<CaptureSink>();
    log.addSink(first);
    log.addSink(second);

    log.info("both");
    // A sink is removed by its address. The test's own pointer keeps it alive, so what it received
    // before can still be read.
    log.removeSink(first.get());
    log.info("second only");
    // Removing null must do nothing; the second sink still has both messages afterwards.
    log.removeSink(nullptr);

    EXPECT_EQ(first->entries().size(), 1u);
    EXPECT_FALSE(first->contains("second only"));
    EXPECT_EQ(second->entries().size(), 2u);
    EXPECT_TRUE(second->contains("both"));
    EXPECT_TRUE(second->contains("second only"));
}

TEST(LogTest, ConcurrentWritersLoseNothing) {
    Log log;
    auto capture = std::make_shared<CaptureSink>();
    log.addSink(capture);

    constexpr int writers = 4;
    constexpr int perWriter = 500;
    std::vector<std::thread> threads;
    for (int t = 0; t < writers; ++t) {
        // The threads share one Log and take no lock of their own, so any locking has to be in the
        // code under test.
        threads.emplace_back([&log] {
            for (int i = 0; i < perWriter; ++i) {
                log.info("tick");
            }
        });
    }
    // All writers are joined before counting: 4 × 500 = 2000 messages, each of which must be
    // there.
    for (auto& thread : threads) {
        thread.join();
    }
    EXPECT_EQ(capture->count("tick"), static_cast<std::size_t>(writers * perWriter));
}

TEST(LogTest, ConsoleSinkSplitsInfoFromProblems) {
    // The argument is the lowest level shown. Info goes to stdout as the bare message; warnings
    // and errors go to stderr with their level in front.
    ConsoleSink console(LogLevel::Info);
    testing::internal::CaptureStdout();
    testing::internal::CaptureStderr();
    console.write(LogLevel::Info, "loaded MainMenu");
    console.write(LogLevel::Warning, "w");
    console.write(LogLevel::Error, "e");
    const std::string err = testing::internal::GetCapturedStderr();
    const std::string out = testing::internal::GetCapturedStdout();

    EXPECT_EQ(out, "loaded MainMenu\n");
    EXPECT_EQ(err, "[warning] w\n[error] e\n");
}

TEST(LogTest, ConsoleSinkShowsOnlyProblemsByDefault) {
    // Without an argument the lowest level is Warning, so Info prints nowhere.
    ConsoleSink console;
    testing::internal::CaptureStdout();
    testing::internal::CaptureStderr();
    console.write(LogLevel::Info, "T");
    console.write(LogLevel::Warning, "w");
    const std::string err = testing::internal::GetCapturedStderr();
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "");
    EXPECT_EQ(err, "[warning] w\n");
}

TEST(LogTest, FileSinkAppendsFlushedLines) {
    const TempFolder folder("file");
    const auto file = folder.path / "debug.log";
    { std::ofstream(file) << "earlier run\n"; }

    // Opened on a file that already has a line, to show that the sink appends. The newline inside
    // "low\nmemory" is written as it stands, so one message may take two lines.
    FileSink sink(file);
    ASSERT_TRUE(sink.ok());
    sink.write(LogLevel::Info, "started");
    sink.write(LogLevel::Warning, "low\nmemory");
    sink.write(LogLevel::Error, "x");
    // Read while the sink is still open: each line must already be on disk.
    EXPECT_EQ(readAll(file), "earlier run\ninfo: started\nwarning: low\nmemory\nerror: x\n");
}

TEST(LogTest, FileSinkThatCannotOpenDropsWrites) {
    const TempFolder folder("nofile");
    // The parent folder is missing on purpose: the sink must neither create it nor throw, only
    // report through ok() and ignore writes.
    const auto file = folder.path / "missing-folder" / "debug.log";

    FileSink sink(file);
    EXPECT_FALSE(sink.ok());
    sink.write(LogLevel::Error, "dropped");
    EXPECT_FALSE(std::filesystem::exists(file));
}

}  // namespace
