/*
 * Checks two ways of opening an address. RecordingBrowser is driven through the Browser interface
 * and read back through its own type. SystemBrowser is given only addresses it must refuse, and a
 * CaptureSink on its log shows how it refused.
 */
#include "engine/browser.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

namespace {

using engine::CaptureSink;
using engine::Log;
using engine::LogLevel;

TEST(BrowserTest, RecordingBrowserKeepsEveryAddressInOrder)
{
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

TEST(BrowserTest, SystemBrowserRefusesControlCharacters)
{
    // Never a clean address here: a clean one would start a real browser.
    const std::vector<std::string> addresses = {
        "https://example.com/a\nb",
        "https://example.com/a\rb",
        "https://example.com/\t",
        "\x01https://example.com/",
        "https://example.com/\x1f",
        "https://example.com/\x7f",
        std::string("https://example.com/\0--evil", 27),
    };
    // The last address is built with an explicit length so that its zero byte survives: 20
    // characters of address, the zero and 6 of "--evil" make 27.
    for (const auto& address : addresses) {
        SCOPED_TRACE(testing::PrintToString(address));
        Log log;
        auto capture = std::make_shared<CaptureSink>();
        log.addSink(capture);
        engine::SystemBrowser browser(log);

        browser.open(address);

        // front() below needs an entry, so a wrong count ends the test here.
        ASSERT_EQ(capture->entries().size(), 1u);
        const auto& entry = capture->entries().front();
        EXPECT_EQ(entry.level, LogLevel::Error);
        EXPECT_NE(entry.message.find("control characters"), std::string::npos);
        EXPECT_NE(entry.message.find("https://example.com/"), std::string::npos) << "names the address";
        // Without the cast, a signed char holding 0x80 or above would be negative and count as a
        // control character.
        EXPECT_TRUE(std::none_of(entry.message.begin(), entry.message.end(), [](char c) {
            return static_cast<unsigned char>(c) < 0x20 || c == 0x7f;
        })) << "the log line itself stays clean: " << entry.message;
    }
}

} // namespace
