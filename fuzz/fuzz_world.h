#pragma once
// A headless world with the game's types (engine/headless: a preference
// folder of its own, a recording browser, the silent audio output, a
// development-build device), made afresh for every fuzz input so no input
// sees what an earlier one left behind.
#include "engine/data/registry.h"
#include "engine/headless/headless_world.h"

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <string_view>

namespace fuzz {

// Counts log lines and drops them: a fuzzer's output must stay readable.
class CountingSink : public engine::LogSink {
public:
    void write(engine::LogLevel level, std::string_view message) override {
        if (level != engine::LogLevel::Error) return;
        ++errors;
        lastError = message;
    }
    std::size_t errors = 0;
    std::string lastError;
};

// A folder under the system's temp folder for this process, removed at exit.
const std::filesystem::path& scratchDir();

// The game's registry, built once per process (registration is pure data).
const engine::Registry& gameRegistry();

class FuzzWorld {
public:
    explicit FuzzWorld(const std::filesystem::path& contentRoot);
    ~FuzzWorld();
    FuzzWorld(const FuzzWorld&) = delete;
    FuzzWorld& operator=(const FuzzWorld&) = delete;

    engine::World& world() { return headless_->world(); }
    std::size_t errorsLogged() const { return sink_->errors; }
    const std::string& lastError() const { return sink_->lastError; }

    // Steps frames (a few of them long), clicks every button once in between
    // and presses the virtual buttons, so bindings, routines and the
    // lifecycle steps of whatever loaded run.
    void exercise();

private:
    std::shared_ptr<CountingSink> sink_;
    std::unique_ptr<engine::HeadlessWorld> headless_;
};

// Stops the process the way a sanitizer finding does, so libFuzzer keeps the input.
[[noreturn]] void fail(std::string_view what, std::string_view detail);

inline std::string_view asText(const std::uint8_t* data, std::size_t size) {
    return {reinterpret_cast<const char*>(data), size};
}

}  // namespace fuzz
