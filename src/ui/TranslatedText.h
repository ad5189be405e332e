#pragma once
// A label that shows a phrase in the current language and follows a change of language at
// once: the menus' captions, whatever language the player picks.
#include <string>
#include <vector>

#include "platform/core/Component.h"

class TranslatedText : public vx::Component {
public:
    std::string phrase;
    // Several phrases, one a line (captions beside a list of values); replaces `phrase`.
    std::vector<std::string> lines;
    std::string prefix, suffix;  // untranslated text around the phrase ("★ " ...)

    void Awake() override;
    void LateUpdate() override;
    void Refresh();

private:
    std::string shownLanguage_;
};

namespace vx {
class Text;
}
// Puts a TranslatedText on the label's object and fills the label now.
TranslatedText* Translate(vx::Text* label, std::string phrase, std::string prefix = "",
                          std::string suffix = "");
// The same with one phrase a line.
TranslatedText* TranslateLines(vx::Text* label, std::vector<std::string> phrases);
