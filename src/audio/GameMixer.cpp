/*
 * Holds the one mixer, built on first use, and points sources at it.
 */
#include "audio/GameMixer.h"

namespace GameMixer {

vx::AudioMixer& Get() {
    static vx::AudioMixer mixer;
    return mixer;
}

vx::AudioSource* Route(vx::AudioSource* source) {
    if (source) source->outputMixer = &Get();
    return source;
}

}  // namespace GameMixer
