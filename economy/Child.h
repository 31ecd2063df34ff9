#pragma once

#include <sys/types.h>
#include <filesystem>
#include <string>
#include <vector>

namespace brimo::economy {

/// A child process started from an argument vector (never through a shell), its standard
/// output and error going to files.
class Child {
  public:
    Child() = default;
    Child(const Child&) = delete;
    Child& operator=(const Child&) = delete;
    Child(Child&& other) noexcept;
    Child& operator=(Child&& other) noexcept;
    /// Stops a child still running (SIGTERM, then SIGKILL) and reaps it.
    ~Child();

    /// False with `error` set when it could not be started. `environment` ("NAME=value") sets
    /// variables over this process's own.
    bool Start(const std::vector<std::string>& argv, const std::filesystem::path& out,
               const std::filesystem::path& err, std::string& error,
               const std::vector<std::string>& environment = {});
    pid_t pid() const { return pid_; }
    bool running() const { return pid_ > 0; }
    /// Called with the status waitpid gave for this child.
    void Reaped(int status);
    /// Non-blocking: true once it ended (then status() holds its wait status).
    bool Poll();
    int status() const { return status_; }
    /// Sends `signal` and waits up to `graceSeconds` before killing it.
    void Stop(int signal, double graceSeconds);

  private:
    pid_t pid_ = -1;
    int status_ = 0;
};

/// "exit code 3", "killed by signal 11 (Segmentation fault)".
std::string DescribeStatus(int status);

}  // namespace brimo::economy
