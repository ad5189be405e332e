/*
 * Both label components fill their text once in Start through one shared Caption, which gives "0x"
 * when there is no GlobalSettings instance.
 */
#include "shop/ReadMultiplierValue.h"

#include "platform/core/SceneObject.h"
#include "platform/ui/Text.h"
#include "settings/GlobalSettings.h"

std::string ReadMultiplierValue::Caption() {
    GlobalSettings* gs = GlobalSettings::Instance();
    return std::to_string(gs ? gs->powerUpMultiplier : 0) + "x";
}

void ReadMultiplierValue::Start() {
    if (auto* texto = GetComponent<vx::Text>()) texto->SetText(Caption());
}

void ReadMultiplierValueUI::Start() {
    if (auto* text = GetComponent<vx::Text>()) text->SetText(ReadMultiplierValue::Caption());
}
