/*
 * Checks which listeners a button click runs and how tags are stripped from rich text; both tests
 * reset the engine first, so neither sees objects left by the other.
 */
#include <gtest/gtest.h>

#include <string>

#include "platform/core/Engine.h"
#include "platform/core/SceneObject.h"
#include "platform/ui/Button.h"
#include "platform/ui/Text.h"

using namespace vx;

TEST(ButtonListeners, SceneListenersSurviveRemovalAndAllRunInOrder) {
    Engine::Get().Reset();
    auto* b = SceneObject::CreateUI("b")->AddComponent<Button>();
    std::string order;
    b->AddSceneListener([&] { order += "s1 "; });
    b->AddListener([&] { order += "r1 "; });
    b->AddSceneListener([&] { order += "s2 "; });
    EXPECT_TRUE(b->Click());
    EXPECT_EQ(order, "s1 r1 s2 ");
    // Drops r1 only, so the next click logs "s1 s2 ".
    b->RemoveAllListeners();
    order.clear();
    b->Click();
    EXPECT_EQ(order, "s1 s2 ");
    b->interactable = false;
    EXPECT_FALSE(b->Click());
    // Restored so that the inactive object alone makes the next click fail.
    b->interactable = true;
    b->sceneObject()->SetActive(false);
    EXPECT_FALSE(b->Click());
}

TEST(RichTextLabel, PlainTextDropsKnownTags) {
    Engine::Get().Reset();
    auto* t = SceneObject::CreateUI("t")->AddComponent<RichText>();
    // The last < opens no known tag, so it must stay in the text.
    t->SetText("<color=#FF0000>¡Hola</color> <b>mañana</b> a<3");
    EXPECT_EQ(t->PlainText(), "¡Hola mañana a<3");
}
