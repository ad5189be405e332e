#pragma once
// Leveled log. Game log lines are fixed texts and go through unchanged; the
// level only decides whether a line is shown.
#include <functional>
#include <string>
#include <string_view>

namespace vx {

enum class LogLevel { Debug = 0, Info = 1, Warning = 2, Error = 3, Off = 4 };

namespace Log {

using Sink = std::function<void(LogLevel, std::string_view)>;

void Write(LogLevel level, std::string_view text);
inline void Debug(std::string_view text) {
    Write(LogLevel::Debug, text);
}
inline void Info(std::string_view text) {
    Write(LogLevel::Info, text);
}
inline void Warning(std::string_view text) {
    Write(LogLevel::Warning, text);
}
inline void Error(std::string_view text) {
    Write(LogLevel::Error, text);
}

// Lines below this level are dropped. Default Info; VEXOL_LOG=debug|info|warning|error|off.
void SetLevel(LogLevel level);
LogLevel GetLevel();
// Replaces the default stderr sink; an empty sink restores it. Returns the previous sink.
Sink SetSink(Sink sink);
const char* LevelName(LogLevel level);

// Captures every line written while alive (for tests), whatever the level.
class Capture {
public:
    Capture();
    ~Capture();
    Capture(const Capture&) = delete;
    Capture& operator=(const Capture&) = delete;
    const std::string& Text() const { return text_; }
    bool Contains(std::string_view s) const { return text_.find(s) != std::string::npos; }
    int Count(std::string_view s) const;
    void Clear() { text_.clear(); }

private:
    std::string text_;
    Sink previous_;
    LogLevel previousLevel_;
};

}  // namespace Log
}  // namespace vx
