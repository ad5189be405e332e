#pragma once
// Small helpers the level controller's files share: optional objects are tested and skipped.
#include <string>
#include <string_view>

#include "platform/core/Object.h"
#include "platform/core/SceneObject.h"
#include "platform/storage/PreferenceStore.h"

namespace LevelUi {

inline void SetShown(const vx::Ref<vx::SceneObject>& o, bool shown) {
    if (o) o->SetActive(shown);
}

template <class T>
void SetShown(const vx::Ref<T>& c, bool shown) {
    if (c) c->sceneObject()->SetActive(shown);
}

template <class T>
void SetLabel(const vx::Ref<T>& label, std::string text) {
    if (label) label->SetText(std::move(text));
}

inline void AddToSavedInt(std::string_view key, int amount) {
    vx::PreferenceStore& store = vx::PreferenceStore::Instance();
    store.SetInt(key, store.GetInt(key) + amount);
}

}  // namespace LevelUi
