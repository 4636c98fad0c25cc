#pragma once
// Child processes for the tests that drive the real executable and X tools:
// started with posix_spawn (no shell), output to a file, waited for with a
// time limit, and killed if the test ends first.
#include <sys/types.h>

#include <filesystem>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace test {

// Changes to the environment a child inherits: a value sets, nullopt unsets.
using EnvChanges = std::vector<std::pair<std::string, std::optional<std::string>>>;

class Process {
public:
    // Starts `args` (args[0] a path or a name found in PATH) with its output
    // (stdout and stderr) going to `output`; `extraFd`, when given, is handed
    // to the child as file descriptor 3.
    Process(const std::vector<std::string>& args, const EnvChanges& env, const std::filesystem::path& output,
            int extraFd = -1);
    ~Process();  // kills a child still running
    Process(const Process&) = delete;
    Process& operator=(const Process&) = delete;

    bool started() const { return pid_ > 0; }
    // The exit code (128 + signal when killed), or nullopt when still running after `seconds`.
    std::optional<int> wait(double seconds);
    bool running();
    void signal(int sig);

private:
    pid_t pid_ = -1;
    std::optional<int> status_;
};

struct Finished {
    int exitCode = -1;  // -1: did not finish in time (killed)
    std::string output;
};
// Runs `args` to the end (or kills it after `seconds`) and returns its exit code and output.
Finished run(const std::vector<std::string>& args, const EnvChanges& env, double seconds);

std::string readFile(const std::filesystem::path& file);
// The full path of a program found in PATH, or empty.
std::string findProgram(const std::string& name);

}  // namespace test
