#pragma once
// The seam between the game and the host it runs on: a desktop, a phone's
// browser, or a phone (the Android build). The rest of the platform asks here
// instead of testing the compiler's target itself.
//
//   host.h        what the host has (threads, a console)
//   main_loop.h   who runs the frames
//   content.h     reading files shipped with the game
//   system_log.h  the host's log (terminal, browser console, phone log)
//   memory.h      the process's memory figures where the host has them
namespace port {

#if defined(__EMSCRIPTEN__)
inline constexpr bool kBrowser = true;
#else
inline constexpr bool kBrowser = false;
#endif

#if defined(__ANDROID__)
inline constexpr bool kAndroid = true;
#else
inline constexpr bool kAndroid = false;
#endif

// A phone or a browser: there is always a screen to draw on, never a
// terminal, and the player cannot pass command-line options.
inline constexpr bool kPhone = kBrowser || kAndroid;

// The browser build has no threads: asynchronous loads are prepared on the
// main thread, one per frame, and still activate at a frame's end; the
// preference store writes its file when it is handed a copy.
inline constexpr bool kThreads = !kBrowser;

// Before SDL starts: the game plays sideways, a phone's back key reaches the
// game as a key instead of closing it, and a mouse is never also a finger.
void setHostHints();

}  // namespace port
