// Test support: a fresh emulated Windows in temporary folders for the life of one object.
//
// Sets KIT_WINDOWS_ROOT and KIT_WINDOWS_VERSION, and makes a temporary current directory (the
// layer's drive D:). The destructor restores the current directory and the environment and
// removes both folders. Main thread only; one at a time.
#pragma once

#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <cstdio>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "win/emulation.h"

namespace win::testing {

class EmulatedWindows {
  public:
    explicit EmulatedWindows(const char* version = "xp") {
        namespace fs = std::filesystem;
        base_ = fs::temp_directory_path() /
                ("kit-win-" + std::to_string(::getpid()) + "-" + std::to_string(counter()++));
        fs::remove_all(base_);
        fs::create_directories(base_ / "root");
        fs::create_directories(base_ / "cwd");
        previous_cwd_ = fs::current_path();
        fs::current_path(base_ / "cwd");
        ::setenv("KIT_WINDOWS_ROOT", root().c_str(), 1);
        set_version(version);
    }

    ~EmulatedWindows() {
        std::error_code ec;
        std::filesystem::current_path(previous_cwd_, ec);
        for (unsigned n : com_ports_) ::unsetenv(ComVariable(n).c_str());
        ::unsetenv("KIT_WINDOWS_ROOT");
        ::unsetenv("KIT_WINDOWS_VERSION");
        std::filesystem::remove_all(base_, ec);
    }

    EmulatedWindows(const EmulatedWindows&) = delete;
    EmulatedWindows& operator=(const EmulatedWindows&) = delete;

    void set_version(const char* version) { ::setenv("KIT_WINDOWS_VERSION", version, 1); }

    // The machine's serial port COMn: "uart", "uart:N", a host device path or "none" (see
    // win/comm.h), until the object ends.
    void set_com_port(unsigned n, const char* mapping) {
        ::setenv(ComVariable(n).c_str(), mapping, 1);
        com_ports_.push_back(n);
    }

    std::filesystem::path root() const { return base_ / "root"; }
    std::filesystem::path cwd() const { return base_ / "cwd"; }

    // The host file of a Windows path, which must map.
    std::filesystem::path host(const std::string& windows_path) const {
        return *win::emu::HostPath(windows_path);
    }

    // Copies one of the kit's stand-in drivers ("Dport.sys", "dport.vxd") to a Windows path.
    void put_driver(const std::string& driver, const std::string& windows_path) const {
        std::filesystem::path target = host(windows_path);
        std::filesystem::create_directories(target.parent_path());
        std::filesystem::copy_file(std::filesystem::path(KIT_WIN_DRIVERS_DIR) / driver, target,
                                   std::filesystem::copy_options::overwrite_existing);
    }

    void put_file(const std::string& windows_path, const std::string& content) const {
        std::filesystem::path target = host(windows_path);
        std::filesystem::create_directories(target.parent_path());
        std::ofstream(target, std::ios::binary) << content;
    }

    // Runs body in a child process, as a later run of a program on the same machine, and
    // gives its exit status (-1 when it did not exit normally).
    static int run_later(const std::function<int()>& body) {
        pid_t child = ::fork();
        if (child == 0) ::_exit(body());
        int status = 0;
        if (child < 0 || ::waitpid(child, &status, 0) != child) return -1;
        return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }

  private:
    static std::string ComVariable(unsigned n) { return "KIT_WINDOWS_COM" + std::to_string(n); }

    static int& counter() {
        static int n = 0;
        return n;
    }

    std::filesystem::path base_;
    std::filesystem::path previous_cwd_;
    std::vector<unsigned> com_ports_;
};

// A full disk for the life of the object, also for root: no file of this process grows, a
// write fails with EFBIG ("File too large"). Main thread only; one at a time.
class FullDisk {
  public:
    FullDisk() {
        ::getrlimit(RLIMIT_FSIZE, &before_);
        previous_ = std::signal(SIGXFSZ, SIG_IGN);
        rlimit none = before_;
        none.rlim_cur = 0;
        ::setrlimit(RLIMIT_FSIZE, &none);
    }
    ~FullDisk() {
        ::setrlimit(RLIMIT_FSIZE, &before_);
        std::signal(SIGXFSZ, previous_);
    }
    FullDisk(const FullDisk&) = delete;
    FullDisk& operator=(const FullDisk&) = delete;

  private:
    rlimit before_{};
    void (*previous_)(int) = SIG_DFL;
};

// What this process writes to stderr while the object lives, through a pipe (a file to catch
// it would not grow under FullDisk). For short texts: the pipe is read only at the end.
class StderrPipe {
  public:
    StderrPipe() {
        std::fflush(stderr);
        saved_ = ::dup(2);
        if (::pipe(ends_) == 0) ::dup2(ends_[1], 2);
    }
    ~StderrPipe() { text(); }
    StderrPipe(const StderrPipe&) = delete;
    StderrPipe& operator=(const StderrPipe&) = delete;

    // Ends the capture and gives what was written.
    const std::string& text() {
        if (saved_ >= 0) {
            std::fflush(stderr);
            ::dup2(saved_, 2);
            ::close(saved_);
            saved_ = -1;
            ::close(ends_[1]);
            char buffer[4096];
            for (ssize_t n; (n = ::read(ends_[0], buffer, sizeof buffer)) > 0;)
                text_.append(buffer, static_cast<std::size_t>(n));
            ::close(ends_[0]);
        }
        return text_;
    }

  private:
    int saved_ = -1;
    int ends_[2] = {-1, -1};
    std::string text_;
};

}  // namespace win::testing
