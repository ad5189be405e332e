#pragma once
// Mechanisms on the small level of LevelFixture: watched animators that keep every trigger
// they were sent, objects with a sounding source, and a loose box that can sit on a plate.
#include <set>
#include <string>

#include "LevelFixture.h"

namespace testlevel {

inline const char* const kTriggerNames[] = {"Open", "Close", "Reset", "ResetOpen", "Slow", "Move"};

class MechanismFixture : public LevelFixture {
protected:
    // An object with an animator that declares the switches' triggers and never consumes
    // them, so a test reads what was sent; and, when `sound`, an audio source with a clip.
    SceneObject* Watched(const std::string& name, bool sound = true) {
        SceneObject* o = SceneObject::Create(name);
        auto* a = o->AddComponent<Animator>();
        for (const char* t : kTriggerNames) a->AddTrigger(t);
        a->AddBool("Open", false);
        if (sound) o->AddComponent<AudioSource>()->clip = MakeClip(name + "-fx", 0.5f);
        return o;
    }
    // The triggers set on the object's animator since the last call, cleared.
    static std::set<std::string> Sent(SceneObject* o) {
        std::set<std::string> out;
        auto* a = o->GetComponent<Animator>();
        for (const char* t : kTriggerNames)
            if (a->IsTriggerSet(t)) {
                out.insert(t);
                a->ResetTrigger(t);
            }
        return out;
    }
    static std::set<std::string> One(const char* t) { return {t}; }
    static int Plays(SceneObject* o) { return o->GetComponent<AudioSource>()->PlayCount(); }
    static AudioSource* Source(SceneObject* o) { return o->GetComponent<AudioSource>(); }

    Collider& BallCollider() const { return *lv.ball->GetComponent<SphereCollider>(); }

    // A loose wooden box, away from the ball.
    SceneObject* Box(const Vector3& at) {
        BuildScope build;
        SceneObject* o = SceneObject::Create("Box");
        o->transform()->SetPosition(at);
        o->AddComponent<RigidBody>();
        o->AddComponent<BoxCollider>()->size = Vector3(0.6f);
        return o;
    }
    void SoundOff() { Settings().isSoundEnabled = false; }
};

}  // namespace testlevel
