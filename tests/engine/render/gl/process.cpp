/*
 * Starts a child program with its output sent to a file, then polls for its end against a time
 * limit. The constructor spawns, and wait() collects the exit status once and caches it in
 * status_, which running(), signal() and the destructor rely on. run() joins these steps for
 * callers who need just the exit code and the text.
 */
#include "process.h"

#include "harness.h"

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>
#include <thread>

extern char** environ;

namespace test {

namespace {

// Inherited entries named in the changes are dropped first, so a set value appears once and a
// nullopt leaves the name out.
std::vector<std::string> environmentWith(const EnvChanges& changes) {
    std::vector<std::string> env;
    for (char** e = environ; *e; ++e) {
        const std::string entry = *e;
        const std::string name = entry.substr(0, entry.find('='));
        bool changed = false;
        for (const auto& [n, v] : changes) changed = changed || n == name;
        if (!changed) env.push_back(entry);
    }
    for (const auto& [name, value] : changes)
        if (value) env.push_back(name + "=" + *value);
    return env;
}

// The result points into the given strings, so they must outlive it unmodified. The closing null
// marks the end of the list for posix_spawn.
std::vector<char*> pointers(std::vector<std::string>& strings) {
    std::vector<char*> out;
    for (auto& s : strings) out.push_back(s.data());
    out.push_back(nullptr);
    return out;
}

}  // namespace

std::string findProgram(const std::string& name) {
    const char* path = std::getenv("PATH");
    std::stringstream dirs(path ? path : "/usr/bin:/bin");
    std::string dir;
    while (std::getline(dirs, dir, ':')) {
        const std::filesystem::path candidate = std::filesystem::path(dir) / name;
        if (::access(candidate.c_str(), X_OK) == 0) return candidate.string();
    }
    return {};
}

Process::Process(const std::vector<std::string>& args, const EnvChanges& env, const std::filesystem::path& output,
                 int extraFd) {
    std::vector<std::string> argv = args;
    if (argv.empty()) return;
    if (argv[0].find('/') == std::string::npos) argv[0] = findProgram(argv[0]);
    if (argv[0].empty()) return;
    std::vector<std::string> envStrings = environmentWith(env);
    std::vector<char*> argPtrs = pointers(argv);
    std::vector<char*> envPtrs = pointers(envStrings);

    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 1, output.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    // Must follow the opening of descriptor 1: stderr then shares its file offset, so the two
    // streams do not overwrite each other.
    posix_spawn_file_actions_adddup2(&actions, 1, 2);
    posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
    if (extraFd >= 0) posix_spawn_file_actions_adddup2(&actions, extraFd, 3);
    if (posix_spawn(&pid_, argv[0].c_str(), &actions, nullptr, argPtrs.data(), envPtrs.data()) != 0) pid_ = -1;
    posix_spawn_file_actions_destroy(&actions);
}

Process::~Process() {
    // running() also collects a child that has already ended; otherwise the wait after the kill
    // keeps it from staying a zombie.
    if (running()) {
        signal(SIGKILL);
        wait(5.0);
    }
}

std::optional<int> Process::wait(double seconds) {
    if (status_ || pid_ <= 0) return status_;
    const auto end = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
    for (;;) {
        int status = 0;
        const pid_t r = ::waitpid(pid_, &status, WNOHANG);
        if (r == pid_) {
            // A child ended by SIGKILL (9) gives 128 + 9 = 137.
            status_ = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
            return status_;
        }
        if (r < 0) {
            status_ = -1;
            return status_;
        }
        // Checked after waitpid, so a limit of 0 still polls once, which running() uses.
        if (std::chrono::steady_clock::now() >= end) return std::nullopt;
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
}

bool Process::running() { return started() && !wait(0.0); }

void Process::signal(int sig) {
    // Once the status is collected the system may reuse the pid, so nothing is sent then.
    if (started() && !status_) ::kill(pid_, sig);
}

std::string readFile(const std::filesystem::path& file) {
    std::ifstream in(file, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

Finished run(const std::vector<std::string>& args, const EnvChanges& env, double seconds) {
    TempDir dir;
    const std::filesystem::path output = dir.path() / "output.txt";
    Finished f;
    {
        Process p(args, env, output);
        if (!p.started()) {
            f.output = "could not start " + (args.empty() ? std::string("nothing") : args[0]);
            return f;
        }
        const std::optional<int> code = p.wait(seconds);
        // On a timeout the code is -1, and leaving this block kills the child before its output is
        // read, so the text written so far is still returned.
        f.exitCode = code ? *code : -1;
    }
    f.output = readFile(output);
    return f;
}

}  // namespace test
