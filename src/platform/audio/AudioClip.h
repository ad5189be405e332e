#pragma once
// A sound: its name, length and (when synthesized or loaded) its samples.
#include <memory>
#include <string>
#include <vector>

namespace vx {

struct AudioClip {
    std::string name;
    float length = 0.0f;  // seconds
    int sampleRate = 44100;
    std::vector<float> samples;  // mono, -1..1; may be empty in tests
};
using AudioClipPtr = std::shared_ptr<const AudioClip>;

inline AudioClipPtr MakeClip(std::string name, float seconds) {
    auto c = std::make_shared<AudioClip>();
    c->name = std::move(name);
    c->length = seconds;
    return c;
}

}  // namespace vx
