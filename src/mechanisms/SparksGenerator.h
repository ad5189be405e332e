#pragma once
// On a solid hazard (a laser beam, an electric barrier): a ball that touches it stops dead
// and is thrown back from the hazard's centre, with a crackle and sparks at every contact
// point, both when the contact begins and when it ends. It does not end the attempt.
#include "platform/core/Component.h"
#include "platform/core/Template.h"

namespace vx {
class AudioSource;
}

class SparksGenerator : public vx::Component {
public:
    static constexpr float kPushForce = 40.0f;
    static constexpr float kPushRadius = 0.5f;
    static constexpr float kCrackleTail = 0.3f;  // real seconds the crackle goes on after a contact

    vx::Template sparksPrefab;
    vx::Ref<vx::AudioSource> sparksSoundFx;

    void OnCollisionEnter(const vx::Collision& collision) override;
    void OnCollisionExit(const vx::Collision& collision) override;

private:
    void SparksAt(const vx::Collision& collision) const;
    vx::TimedSequence PauseCrackleSoon();
};
