/*
 * Keeps a label's text in step with the chosen language by polling. LateUpdate compares the
 * current language with the one last shown, and Refresh rebuilds the whole text when they differ.
 * The two free functions attach the component and set its fields.
 */
#include "ui/TranslatedText.h"

#include "platform/core/SceneObject.h"
#include "platform/localization/Localization.h"
#include "platform/ui/Text.h"

using namespace vx;

void TranslatedText::Awake() {
    Refresh();
}

void TranslatedText::LateUpdate() {
    if (Localization::Instance().CurrentLanguage() != shownLanguage_) Refresh();
}

void TranslatedText::Refresh() {
    Localization& loc = Localization::Instance();
    // Stored even if the object has no Text, so LateUpdate does not refresh again every frame.
    shownLanguage_ = loc.CurrentLanguage();
    std::string text;
    if (lines.empty()) {
        text = loc.GetTranslation(phrase);
    } else {
        // Lines "A" and "B" give "A\nB"; prefix and suffix go once around the whole block, not
        // around each line.
        for (size_t i = 0; i < lines.size(); ++i)
            text += (i ? "\n" : "") + loc.GetTranslation(lines[i]);
    }
    if (Text* label = GetComponent<Text>()) label->SetText(prefix + text + suffix);
}

TranslatedText* Translate(Text* label, std::string phrase, std::string prefix, std::string suffix) {
    if (!label) return nullptr;
    auto* t = label->sceneObject()->AddComponent<TranslatedText>();
    t->phrase = std::move(phrase);
    t->prefix = std::move(prefix);
    t->suffix = std::move(suffix);
    // The fields are set only after AddComponent, so the label is filled here, when the phrase is
    // known.
    t->Refresh();
    return t;
}

TranslatedText* TranslateLines(Text* label, std::vector<std::string> phrases) {
    if (!label) return nullptr;
    auto* t = label->sceneObject()->AddComponent<TranslatedText>();
    t->lines = std::move(phrases);
    t->Refresh();
    return t;
}
