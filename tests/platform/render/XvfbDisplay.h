#pragma once
// A private X server for window tests: starts `Xvfb :N -screen 0 1280x1024x24` on a free
// display number, points DISPLAY at it, and stops it when destroyed. Mesa then draws with
// its software renderer (llvmpipe), the same on every machine.
#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>

extern char** environ;

namespace testx {

class XvfbDisplay {
public:
    XvfbDisplay() {
        const std::string exe = Find("Xvfb");
        if (exe.empty()) {
            why_ = "Xvfb is not installed (apt-get install xvfb)";
            return;
        }
        for (int n = 90 + static_cast<int>(::getpid() % 300); n < 1000; ++n) {
            const std::string lock = "/tmp/.X" + std::to_string(n) + "-lock";
            const std::string sock = "/tmp/.X11-unix/X" + std::to_string(n);
            if (std::filesystem::exists(lock) || std::filesystem::exists(sock)) continue;
            const std::string display = ":" + std::to_string(n);
            const char* argv[] = {exe.c_str(), display.c_str(), "-screen",  "0",    "1280x1024x24",
                                  "-nolisten", "tcp",           "-noreset", nullptr};
            posix_spawn_file_actions_t actions;
            posix_spawn_file_actions_init(&actions);
            posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
            posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
            pid_t pid = 0;
            int rc = posix_spawn(&pid, exe.c_str(), &actions, nullptr, const_cast<char**>(argv),
                                 environ);
            posix_spawn_file_actions_destroy(&actions);
            if (rc != 0) continue;
            // Ready once its socket appears and its lock names this server: test programs run
            // in parallel, and one that lost the race for n must not borrow another's server
            // (it would die with that server's program).
            for (int i = 0; i < 100; ++i) {
                if (std::filesystem::exists(sock) && LockOwner(lock) == pid &&
                    ::waitpid(pid, nullptr, WNOHANG) == 0) {
                    pid_ = pid;
                    display_ = display;
                    ::setenv("DISPLAY", display.c_str(), 1);
                    return;
                }
                int status = 0;
                if (::waitpid(pid, &status, WNOHANG) == pid) break;
                std::this_thread::sleep_for(std::chrono::milliseconds(50));
            }
            ::kill(pid, SIGTERM);
            ::waitpid(pid, nullptr, 0);
        }
        why_ = "no free X display number for Xvfb";
    }

    ~XvfbDisplay() {
        if (pid_ > 0) {
            ::kill(pid_, SIGTERM);
            ::waitpid(pid_, nullptr, 0);
        }
    }
    XvfbDisplay(const XvfbDisplay&) = delete;
    XvfbDisplay& operator=(const XvfbDisplay&) = delete;

    bool ok() const { return pid_ > 0; }
    const std::string& display() const { return display_; }
    // Why the server is not running (empty when it is).
    const std::string& why() const { return why_; }
    bool installed() const { return why_.find("not installed") == std::string::npos; }

private:
    // The pid written in an X server's lock file, or -1.
    static pid_t LockOwner(const std::string& lock) {
        std::ifstream in(lock);
        long pid = -1;
        if (!(in >> pid)) return -1;
        return static_cast<pid_t>(pid);
    }

    static std::string Find(const std::string& name) {
        const char* path = std::getenv("PATH");
        std::string p = path ? path : "/usr/bin:/bin";
        size_t start = 0;
        while (start <= p.size()) {
            size_t end = p.find(':', start);
            std::string dir =
                p.substr(start, end == std::string::npos ? std::string::npos : end - start);
            std::string candidate = (dir.empty() ? "." : dir) + "/" + name;
            if (::access(candidate.c_str(), X_OK) == 0) return candidate;
            if (end == std::string::npos) break;
            start = end + 1;
        }
        return "";
    }

    pid_t pid_ = -1;
    std::string display_;
    std::string why_;
};

}  // namespace testx
