#pragma once
// The run-long scene loader that every part asks to change scenes: a spinner with the
// progress in percent appears on "ModalPanelCanvas", the scene loads in the background
// with its activation held back, the spinner fades out ("FadeOut", once per load) and the
// new scene replaces the old one together with the spinner. Waits are in game time.
//
// One load at a time: a request while a load runs is logged and ignored, so a double
// press of a back key does not build the next scene twice. A spinner template without an
// animator cannot fade out; the load then activates anyway and logs why.
#include <string>

#include "platform/core/Component.h"
#include "platform/core/Template.h"

class SceneLoader : public vx::Component {
public:
    SceneLoader();

    vx::Template ProgressSpinnerPrefab;
    bool animFlag = true;

    static SceneLoader* Instance() { return instance; }

    void Awake() override;
    void OnDestroy() override;

    void Loadlevel(const std::string& sceneName);
    // The load itself; the level catalogue starts it on the loader directly.
    vx::TimedSequence LoadAsynchronously(std::string sceneName);
    bool isLoading() const { return loading_; }

    // "100%" for 1: the share in percent, halves to even.
    static std::string PercentText(float share);

private:
    static SceneLoader* instance;
    bool loading_ = false;
};
