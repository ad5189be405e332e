#pragma once
// The splash, the first scene: fades in, loads "StartMenu" in the background behind a
// progress bar, fades out once the load holds at 0.9, and lets the start menu replace it.
// All waits and both fades run in game time: 0.2 s, fade in 0.3 s, 0.3 s, load, 0.3 s, fade
// out 0.3 s, 0.2 s.
#include <memory>

#include "platform/core/Component.h"
#include "platform/core/Object.h"
#include "platform/core/SceneManager.h"
#include "platform/ui/Image.h"
#include "platform/ui/Slider.h"
#include "settings/ObjectNames.h"

class LoadHomeScreen : public vx::Component {
public:
    LoadHomeScreen();

    vx::Ref<vx::Slider> slider;
    vx::Ref<vx::Image> fadePanel;
    std::shared_ptr<vx::AsyncOperation> operation;

    void Awake() override;
    void Start() override;

    static constexpr std::string_view kNextScene = SceneNames::StartMenu;

private:
    vx::TimedSequence FadeIn();
    vx::TimedSequence GameLoad();
    vx::TimedSequence FadeOut();
    vx::TimedSequence Activate();
    void SetPanelOpaque();
    bool fadeOutStarted_ = false;
};
