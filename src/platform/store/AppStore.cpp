/*
 * Builds https addresses for store pages from a configured host and a caller's path and query,
 * then logs them or hands them to xdg-open. OpenPage drives it: PageUrl checks and joins the
 * parts, the address is recorded, and the mode decides whether a process starts. Mode, cached host
 * and record share one State, created on first use.
 */
#include "platform/store/AppStore.h"

#include <spawn.h>
#include <sys/wait.h>

#include <cctype>
#include <fstream>
#include <optional>
#include <thread>

#include <nlohmann/json.hpp>

#include "platform/core/Log.h"
#include "platform/core/Paths.h"

extern char** environ;

namespace vx::AppStore {
namespace {

constexpr const char* kDefaultHost = "play.google.com";

struct State {
    Mode mode = Mode::Log;
    std::optional<std::string> host;
    std::vector<std::string> opened;
};

State& S() {
    static State s;
    return s;
}

// A missing file, malformed JSON or a host that is absent or not a string falls back silently.
// Only a string that fails IsValidHost is logged.
std::string ConfiguredHost() {
    std::ifstream in(Paths::DataDir() / "store.json");
    if (!in) return kDefaultHost;
    // With exceptions turned off, a syntax error yields a discarded value, for which is_object()
    // is false.
    nlohmann::json j = nlohmann::json::parse(in, nullptr, false);
    if (j.is_object() && j.contains("host") && j["host"].is_string()) {
        std::string h = j["host"].get<std::string>();
        if (IsValidHost(h)) return h;
        Log::Warning("store.json: host \"" + h + "\" is not a host name; using " + kDefaultHost);
    }
    return kDefaultHost;
}

// Path: starts with '/', then unreserved characters and '/'. Query: unreserved, '=', '&',
// '+' and '%'-escapes. Nothing that a handler could read as another option or address.
bool Allowed(std::string_view s, std::string_view extra) {
    // The char is unsigned because std::isalnum is undefined for negative values, which bytes
    // above 127 could otherwise become.
    for (unsigned char c : s)
        if (!std::isalnum(c) &&
            std::string_view("-._~").find(static_cast<char>(c)) == std::string_view::npos &&
            extra.find(static_cast<char>(c)) == std::string_view::npos)
            return false;
    return true;
}

}  // namespace

void SetMode(Mode mode) {
    S().mode = mode;
}

Mode GetMode() {
    return S().mode;
}

bool IsValidHost(std::string_view host) {
    // 253 is the longest a DNS name can be in text form.
    if (host.empty() || host.size() > 253 || host.front() == '-' || host.front() == '.' ||
        host.back() == '.')
        return false;
    for (unsigned char c : host)
        if (!std::isalnum(c) && c != '-' && c != '.') return false;
    return true;
}

std::string Host() {
    // The file is read at most once and the result cached, so later edits to it go unnoticed.
    // After a successful SetHost it is not read at all.
    if (!S().host) S().host = ConfiguredHost();
    return *S().host;
}

bool SetHost(std::string_view host) {
    if (!IsValidHost(host)) {
        Log::Warning("store: \"" + std::string(host) + "\" is not a host name");
        return false;
    }
    S().host = std::string(host);
    return true;
}

std::string PageUrl(std::string_view path, std::string_view query) {
    if (path.empty() || path.front() != '/' || !Allowed(path, "/") || !Allowed(query, "=&+%"))
        return "";
    std::string url = "https://" + Host() + std::string(path);
    if (!query.empty()) url += "?" + std::string(query);
    return url;
}

bool OpenPage(std::string_view path, std::string_view query) {
    const std::string url = PageUrl(path, query);
    if (url.empty()) {
        Log::Warning("store: refused a page address (" + std::string(path) + "?" +
                     std::string(query) + ")");
        return false;
    }
    // Recorded before the launch, so a page whose handler fails to start is still listed, while a
    // refused address is not.
    S().opened.push_back(url);
    if (S().mode == Mode::Log) {
        Log::Info("store page: " + url);
        return true;
    }
    // The handler gets the address as its only argument; no shell reads it.
    std::string program = "xdg-open";
    std::vector<char*> argv{program.data(), const_cast<char*>(url.c_str()), nullptr};
    pid_t pid = 0;
    // The error comes back as the return value, not through errno. Zero means the process was
    // created, not that the page was shown.
    const int rc = ::posix_spawnp(&pid, program.c_str(), nullptr, nullptr, argv.data(), environ);
    if (rc != 0) {
        Log::Warning("store: cannot start xdg-open for " + url);
        return false;
    }
    // Reap the handler when it ends, without holding up the frame.
    std::thread([pid] {
        int status = 0;
        ::waitpid(pid, &status, 0);
    }).detach();
    Log::Info("store page opened: " + url);
    return true;
}

// This is the live list, so a later OpenPage may reallocate it; copy what must outlast that.
const std::vector<std::string>& OpenedPages() {
    return S().opened;
}

void ClearOpenedPages() {
    S().opened.clear();
}

}  // namespace vx::AppStore
