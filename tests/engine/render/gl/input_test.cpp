// The real game in a real X window (Xvfb, no window manager) played with
// xdotool: a click on a button runs its binding, Alt+Enter goes fullscreen,
// and the window losing and regaining focus pauses and resumes the
// application. Each effect is read from the game's log file.
#include "harness.h"
#include "process.h"

#include <gtest/gtest.h>

#include <signal.h>
#include <unistd.h>

#include <chrono>
#include <fstream>
#include <thread>

namespace {

constexpr int kNoWindow = 3;

class XServer {
public:
    // Starts Xvfb on a free display it picks itself (-displayfd).
    explicit XServer(const std::filesystem::path& log) {
        int fds[2];
        if (::pipe(fds) != 0) return;
        server_ = std::make_unique<test::Process>(
            std::vector<std::string>{"Xvfb", "-displayfd", "3", "-screen", "0", "1280x720x24", "-nolisten", "tcp"},
            test::EnvChanges{}, log, fds[1]);
        ::close(fds[1]);
        std::string number;
        char c = 0;
        while (::read(fds[0], &c, 1) == 1 && c != '\n') number += c;
        ::close(fds[0]);
        if (!number.empty()) display_ = ":" + number;
    }
    ~XServer() {
        if (server_) server_->signal(SIGTERM);
    }
    const std::string& display() const { return display_; }

private:
    std::unique_ptr<test::Process> server_;
    std::string display_;
};

class InputTest : public ::testing::Test {
protected:
    void SetUp() override {
        for (const char* tool : {"Xvfb", "xdotool"})
            if (test::findProgram(tool).empty())
                FAIL() << tool << " is missing: scripts/install-deps installs xvfb and xdotool";
        x = std::make_unique<XServer>(dir.path() / "xvfb.txt");
        ASSERT_FALSE(x->display().empty()) << test::readFile(dir.path() / "xvfb.txt");
        std::vector<std::string> args{NIGHTJAR_GAME, "--prefs-dir", (dir.path() / "prefs").string(), "--log",
                                      logFile().string()};
        for (std::string& a : arguments()) args.push_back(std::move(a));
        game = std::make_unique<test::Process>(
            args,
            test::EnvChanges{{"DISPLAY", x->display()},
                             {"SDL_VIDEODRIVER", std::nullopt},
                             {"SDL_AUDIODRIVER", "dummy"},
                             // EGL on X11, as on the phone: LeakSanitizer's exit check trips
                             // over the GLX driver's thread-local storage and crashes.
                             {"SDL_VIDEO_X11_FORCE_EGL", "1"},
                             {"LSAN_OPTIONS", "suppressions=" NIGHTJAR_LSAN_SUPPRESSIONS}},
            dir.path() / "game.txt");
        ASSERT_TRUE(game->started());
        if (!waitForLog("Window: ")) {
            if (game->wait(0.0) == kNoWindow) GTEST_SKIP() << "no OpenGL context under Xvfb: " << output();
            FAIL() << "the game did not open its window: " << output();
        }
        const test::Finished found = xdotool({"search", "--sync", "--name", "^Nightjar$"});
        window = found.output.substr(0, found.output.find('\n'));
        ASSERT_FALSE(window.empty()) << found.output;
        xdotool({"windowfocus", "--sync", window});
    }
    void TearDown() override {
        if (game && game->running()) {
            game->signal(SIGTERM);  // SDL turns it into a quit: the game shuts down as on closing the window
            const std::optional<int> code = game->wait(60.0);
            EXPECT_EQ(code, 0) << output();
        }
    }

    // What the game runs: the render check scene, unless a test wants more.
    virtual std::vector<std::string> arguments() { return {"--content", NIGHTJAR_RENDER_CONTENT}; }
    std::filesystem::path logFile() const { return dir.path() / "game.log"; }
    std::string output() const { return test::readFile(dir.path() / "game.txt"); }
    test::Finished xdotool(std::vector<std::string> args) {
        args.insert(args.begin(), "xdotool");
        return test::run(args, {{"DISPLAY", x->display()}}, 30.0);
    }
    // Waits (up to a minute: a sanitizer build starts slowly) for a line of the log containing `text`.
    bool waitForLog(const std::string& text) {
        const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(60);
        while (std::chrono::steady_clock::now() < end) {
            if (test::readFile(logFile()).find(text) != std::string::npos) return true;
            if (!game->running()) return false;
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
        }
        return false;
    }

    test::TempDir dir;
    std::unique_ptr<XServer> x;
    std::unique_ptr<test::Process> game;
    std::string window;
};

TEST_F(InputTest, AClickOnAButtonRunsItsBinding) {
    // The Toggle button: (980,580)-(1240,680) of the 1280x720 window.
    xdotool({"mousemove", "--window", window, "1110", "630", "click", "1"});
    EXPECT_TRUE(waitForLog("info: UI: click on 'Canvas/Toggle'")) << test::readFile(logFile());
    xdotool({"mousemove", "--window", window, "640", "400", "click", "1"});  // on the scene, not a button
    xdotool({"mousemove", "--window", window, "170", "630", "click", "1"});
    EXPECT_TRUE(waitForLog("info: UI: click on 'Canvas/Plain'")) << test::readFile(logFile());
    const std::string log = test::readFile(logFile());
    std::size_t clicks = 0;
    for (std::size_t at = log.find("UI: click on"); at != std::string::npos; at = log.find("UI: click on", at + 1))
        ++clicks;
    EXPECT_EQ(clicks, 2u) << "the click on the scene is no button's: " << log;
}

TEST_F(InputTest, AltEnterTogglesFullscreen) {
    xdotool({"key", "alt+Return"});
    EXPECT_TRUE(waitForLog("info: Window: fullscreen on")) << test::readFile(logFile());
    xdotool({"key", "alt+Return"});
    EXPECT_TRUE(waitForLog("info: Window: fullscreen off")) << test::readFile(logFile());
}

TEST_F(InputTest, LosingFocusPausesTheApplicationAndRegainingItResumes) {
    const test::Finished root = xdotool({"search", "--maxdepth", "0", "--name", ""});
    const std::string rootWindow = root.output.substr(0, root.output.find('\n'));
    ASSERT_FALSE(rootWindow.empty()) << root.output;
    xdotool({"windowfocus", rootWindow});
    EXPECT_TRUE(waitForLog("info: Window: application paused")) << test::readFile(logFile());
    xdotool({"windowfocus", window});
    EXPECT_TRUE(waitForLog("info: Window: application resumed")) << test::readFile(logFile());
}

// The shipped mission in the window, played by a script through the
// player's devices: the fight takes the X pointer (relative mode, so turning
// never stops at the window's edge) once the briefing closes, not before, and
// the pause panel gives it back.
class MouseCaptureTest : public InputTest {
protected:
    std::vector<std::string> arguments() override {
        const std::filesystem::path script = dir.path() / "capture.scenario";
        std::ofstream(script) << "frames 3\n"
                                 "key down Space\n"
                                 "key up Space\n"
                                 "frames 2\n"
                                 "tap OK\n"
                                 "frames 10\n"
                                 "expect active Canvas/ObjectivePanel false\n"
                                 "key down Escape\n"
                                 "key up Escape\n"
                                 "frames 3\n"
                                 "expect active Canvas/PausePanel true\n";
        return {"--content", NIGHTJAR_CONTENT_DIR, "--scene", "Mission", "--script", script.string()};
    }
};

TEST_F(MouseCaptureTest, TheFightTakesThePointerAndThePausePanelGivesItBack) {
    const std::optional<int> code = game->wait(240.0);
    ASSERT_EQ(code, 0) << output() << test::readFile(logFile());
    const std::string log = test::readFile(logFile());
    const std::size_t ok = log.find("UI: click on 'Canvas/ObjectivePanel/OK'");
    ASSERT_NE(ok, std::string::npos) << log;
    const std::size_t captured = log.find("info: Window: mouse captured", ok);
    ASSERT_NE(captured, std::string::npos) << "the fight takes the pointer once the briefing is closed: " << log;
    EXPECT_EQ(log.find("info: Window: mouse captured"), captured)
        << "the pointer stays while the mission starts and its briefing is up: " << log;
    EXPECT_NE(log.find("info: Window: mouse released", captured), std::string::npos) << log;
    EXPECT_EQ(log.find("the mouse cannot be captured"), std::string::npos) << log;
}

}  // namespace
