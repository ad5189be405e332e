#include "platform/ui/Text.h"

namespace vx {

void Text::SetText(std::string value) {
    if (value == text_) return;
    text_ = std::move(value);
    ++version_;
}

std::string RichText::PlainText() const {
    std::string out;
    const std::string& t = text();
    for (size_t i = 0; i < t.size(); ++i) {
        if (t[i] == '<') {
            size_t close = t.find('>', i);
            std::string_view tag = std::string_view(t).substr(i + 1, close == std::string::npos ? 0 : close - i - 1);
            bool known = tag.starts_with("color") || tag.starts_with("/color") || tag == "b" ||
                         tag == "/b" || tag == "i" || tag == "/i" || tag.starts_with("size") ||
                         tag.starts_with("/size");
            if (close != std::string::npos && known) {
                i = close;
                continue;
            }
        }
        out += t[i];
    }
    return out;
}

}  // namespace vx
