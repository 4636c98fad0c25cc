/*
 * Decides which addresses may be opened and checks what happens to the others. linkProblem gives
 * an empty text for an allowed address and a reason for a refused one; SystemBrowser turns a
 * refusal into a single error line, with the address written through escapedLink. The tests read
 * that line back from a CaptureSink. RecordingBrowser opens nothing and only keeps what it was
 * given.
 */
#include "engine/services/browser.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

namespace {

using engine::CaptureSink;
using engine::Log;
using engine::LogLevel;

// The calls go through the Browser interface, as a caller's would, and the repeated and empty
// addresses must be kept like the rest.
TEST(BrowserTest, RecordingBrowserKeepsEveryAddressInOrder) {
    engine::RecordingBrowser recorder;
    engine::Browser& browser = recorder;
    browser.open("https://example.com/store");
    browser.open("");
    browser.open("https://example.com/store");

    EXPECT_EQ(recorder.opened(),
              (std::vector<std::string>{"https://example.com/store", "", "https://example.com/store"}));
    recorder.clear();
    EXPECT_TRUE(recorder.opened().empty());
}

TEST(BrowserTest, OnlyWebAndStorePagesMayBeOpened) {
    struct Case {
        std::string address;
        bool allowed;
    };
    const std::vector<Case> cases = {
        {"https://play.example/store/apps/details?id=com.nightjar.game", true},
        {"http://nightjar.example/privacy", true},
        {"HTTPS://nightjar.example/more-games", true},
        {"market://details?id=com.nightjar.game", true},
        {"file:///etc/passwd", false},
        {"javascript:alert(1)", false},
        {"smb://host/share", false},
        {"--help", false},
        {"-https://example.com/", false},
        {"data:text/html,<b>x</b>", false},
        {"mailto:someone@example.com", false},
        {"nightjar.example/privacy", false},
        {"https:example.com", false},
        {"https:///etc/passwd", false},
        {"https://", false},
        {"https://example.com/a b", false},
        {"https://example.com/\xc3\xa9", false},
        {"https://example.com/" + std::string(2048, 'a'), false},
        {"", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.address);
        // The reason is printed on failure, so a wrong verdict explains itself.
        EXPECT_EQ(engine::linkProblem(c.address).empty(), c.allowed) << engine::linkProblem(c.address);
    }
}

TEST(BrowserTest, SystemBrowserRefusesWithOneEscapedLogLine) {
    // Never an allowed address here: one would start a real browser.
    const std::vector<std::string> addresses = {
        "https://example.com/a\nERROR forged line",
        "https://example.com/a\rb",
        "https://example.com/\t",
        "\x01https://example.com/",
        "https://example.com/\x7f",
        std::string("https://example.com/\0--evil", 27),
        "file:///etc/passwd",
        "javascript:alert(\"https://example.com/\")",
        "--help https://example.com/",
    };
    // The address with a NUL is built with an explicit length, 20 + 1 + 6 = 27, or it would end at
    // the NUL and become an allowed one.
    for (const auto& address : addresses) {
        SCOPED_TRACE(testing::PrintToString(address));
        // A new log for each address, so exactly one entry means one line for this refusal.
        Log log;
        auto capture = std::make_shared<CaptureSink>();
        log.addSink(capture);
        engine::SystemBrowser browser(log);

        browser.open(address);

        ASSERT_EQ(capture->entries().size(), 1u);
        const auto& entry = capture->entries().front();
        EXPECT_EQ(entry.level, LogLevel::Error);
        EXPECT_NE(entry.message.find("refused"), std::string::npos);
        std::string quoted = "\"";  // appended: GCC 12's -O3 restrict warning misfires on operator+
        quoted += engine::escapedLink(address);
        quoted += "\"";
        EXPECT_NE(entry.message.find(quoted), std::string::npos) << "names the address: " << entry.message;
        EXPECT_TRUE(std::none_of(entry.message.begin(), entry.message.end(),
                                 [](char c) { return static_cast<unsigned char>(c) < 0x20 || c == 0x7f; }))
            << "the log line itself stays clean: " << entry.message;
    }
    // A newline becomes the four characters \x0a, while quotes and backslashes gain a backslash,
    // so the address cannot end its own quotes in the log.
    EXPECT_EQ(engine::escapedLink("a\nb\"c\\d"), "a\\x0ab\\\"c\\\\d");
}

// An unset link opens nothing: the player's browser says so, as a headless
// run does (tests/app/runtime_test.cpp), rather than failing in silence.
TEST(BrowserTest, SystemBrowserRefusesAnEmptyAddressWithAnError) {
    Log log;
    auto capture = std::make_shared<CaptureSink>();
    log.addSink(capture);
    engine::SystemBrowser(log).open("");
    EXPECT_TRUE(capture->contains(engine::LogLevel::Error, "browser: refused to open \"\": the address is empty"));
}

}  // namespace
