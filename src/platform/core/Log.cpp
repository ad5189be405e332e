/*
 * Drops log lines below a process-wide level and hands the rest to one replaceable sink, or to
 * stderr when that is empty. Level and sink are function-local statics, so logging already works
 * during static initialization. Capture swaps both and restores them on destruction, so nested
 * captures must end in reverse order.
 */
#include "platform/core/Log.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace vx::Log {
namespace {

LogLevel LevelFromEnv() {
    const char* v = std::getenv("VEXOL_LOG");
    if (!v) return LogLevel::Info;
    if (!std::strcmp(v, "debug")) return LogLevel::Debug;
    if (!std::strcmp(v, "warning")) return LogLevel::Warning;
    if (!std::strcmp(v, "error")) return LogLevel::Error;
    if (!std::strcmp(v, "off")) return LogLevel::Off;
    return LogLevel::Info;
}

LogLevel& Level() {
    // The environment is read once, on first use.
    static LogLevel level = LevelFromEnv();
    return level;
}

Sink& CurrentSink() {
    static Sink sink;
    return sink;
}

}  // namespace

const char* LevelName(LogLevel level) {
    switch (level) {
        case LogLevel::Debug:
            return "debug";
        case LogLevel::Info:
            return "info";
        case LogLevel::Warning:
            return "warning";
        case LogLevel::Error:
            return "error";
        case LogLevel::Off:
            return "off";
    }
    return "?";
}

void Write(LogLevel level, std::string_view text) {
    // Without the second test, a line written at Off would pass every threshold.
    if (level < Level() || level == LogLevel::Off) return;
    if (auto& sink = CurrentSink()) {
        sink(level, text);
        return;
    }
    // The precision bounds the read, since a string_view need not be null-terminated.
    std::fprintf(stderr, "[%s] %.*s\n", LevelName(level), static_cast<int>(text.size()),
                 text.data());
}

void SetLevel(LogLevel level) {
    Level() = level;
}
LogLevel GetLevel() {
    return Level();
}

Sink SetSink(Sink sink) {
    Sink previous = std::move(CurrentSink());
    CurrentSink() = std::move(sink);
    return previous;
}

Capture::Capture() : previousLevel_(GetLevel()) {
    SetLevel(LogLevel::Debug);
    previous_ = SetSink([this](LogLevel level, std::string_view line) {
        text_ += '[';
        text_ += LevelName(level);
        text_ += "] ";
        text_ += line;
        text_ += '\n';
    });
}

Capture::~Capture() {
    SetSink(std::move(previous_));
    SetLevel(previousLevel_);
}

int Capture::Count(std::string_view s) const {
    if (s.empty()) return 0;
    int n = 0;
    // Matches do not overlap: "aa" in "aaaa" counts 2. An empty s would never advance pos, hence
    // the early return.
    for (size_t pos = text_.find(s); pos != std::string::npos; pos = text_.find(s, pos + s.size()))
        ++n;
    return n;
}

}  // namespace vx::Log
