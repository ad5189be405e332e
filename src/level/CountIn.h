#pragma once
// The count-in overlay shown before play starts, after a resume and after a save: the
// level title, then three numbers with their sounds. It runs on real time, because the
// level stands at time scale 0 until it ends; its end hands the level back to play.
#include "platform/audio/AudioClip.h"
#include "platform/core/Component.h"
#include "platform/core/Object.h"

namespace vx {
class AudioSource;
class Image;
class RichText;
class Transform;
}  // namespace vx

class CountIn : public vx::Component {
public:
    CountIn();

    // Configured.
    vx::Ref<vx::RichText> startText;
    vx::Ref<vx::Transform> number1;
    vx::Ref<vx::Transform> number2;
    vx::Ref<vx::Transform> number3;
    vx::AudioClipPtr audio1;  // with the third number
    vx::AudioClipPtr audio3;  // with the first and the second number

    // Taken when enabled.
    vx::Ref<vx::Image> img;
    vx::Ref<vx::AudioSource> audioSource;

    void OnEnable() override;

    vx::TimedSequence StartCountIn();
    // Ends the count-in and removes the overlay.
    void DestroyMe();

private:
    // Shows one number, grows and shrinks it back (1 s in all), then runs next.
    void PopNumber(vx::Transform* number, const vx::AudioClipPtr& clip, void (CountIn::*next)());
    void SecondNumber();
    void ThirdNumber();
    void Finish();
};
