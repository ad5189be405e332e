/*
 * Plays clips through OpenAL from a pool of sources and hands callers numeric ids in place of
 * pointers. StartVoice opens the output on first use, finds or uploads the clip's buffer, takes a
 * voice and returns its id. The update, pause, stop and inspect calls look that id up again and do
 * or report nothing once it is stale. They share one Output record, which Close empties so that a
 * later start can open afresh. With a loopback device nothing reaches a speaker; RenderLoopback
 * pulls the mix instead.
 */
#include "platform/audio/AudioOutput.h"

#include <AL/al.h>
#include <AL/alc.h>
#include <AL/alext.h>

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <memory>
#include <unordered_map>
#include <vector>

#include "platform/audio/AudioVoice.h"
#include "platform/core/Log.h"

namespace vx {
namespace {

using audio_detail::VoiceId;
using audio_detail::VoiceInfo;
using audio_detail::VoiceParams;
using AudioOutput::Mode;

constexpr int kMaxVoices = 128;  // sources' own clips
constexpr int kOneShotVoices = 16;

// One OpenAL source and what it plays. inUse stays true after the sound has run out: the voice is
// freed by StopVoice, by a newer one-shot taking it, or by Close dropping the pool.
struct Voice {
    ALuint source = 0;
    uint16_t gen = 0;
    bool inUse = false;
    bool oneShot = false;
    bool paused = false;
    uint64_t startedAt = 0;
    AudioClipPtr clip;  // keeps the samples (and so the buffer) alive while attached
    VoiceParams last;
};

struct Buffer {
    std::weak_ptr<const AudioClip> clip;
    ALuint buffer = 0;
};

struct Output {
    Mode mode = Mode::Auto;
    bool tried = false;     // an open was attempted since the last Close
    bool finished = false;  // closed at exit: stay silent
    ALCdevice* device = nullptr;
    ALCcontext* context = nullptr;
    bool loopback = false;
    LPALCRENDERSAMPLESSOFT render = nullptr;
    std::string name;
    std::vector<Voice> voices;
    std::unordered_map<const AudioClip*, Buffer> buffers;
    int uploadsSinceSweep = 0;
    uint64_t starts = 0;
    // Shared by the whole pool and not reset by Close, so an id from before a Close matches no new
    // voice until the 16-bit count has gone all the way round.
    uint16_t nextGen = 0;
    float master = 1.0f;
};

// Never destroyed: audio sources may be destroyed after static destructors have run.
Output& O() {
    static Output* o = new Output;
    return *o;
}

// The environment wins over the mode set in code. The match is case-sensitive: "off" turns sound
// off, while "Off", an empty value or an unknown word gives the fallback.
Mode ModeFromEnvironment(Mode fallback) {
    const char* v = std::getenv("VEXOL_AUDIO");
    if (!v || !*v) return fallback;
    std::string s(v);
    if (s == "off" || s == "0" || s == "none") return Mode::Off;
    if (s == "loopback" || s == "null") return Mode::Loopback;
    if (s == "device") return Mode::Device;
    if (s == "auto") return Mode::Auto;
    return fallback;
}

// Whether a sound device can be there at all. Probing a machine with no sound card makes
// the sound libraries print pages of errors, so Auto asks the system first.
bool DeviceLikely() {
#ifdef __linux__
    if (std::getenv("ALSOFT_DRIVERS") || std::getenv("PULSE_SERVER")) return true;
    std::error_code ec;
    if (const char* run = std::getenv("XDG_RUNTIME_DIR")) {
        if (std::filesystem::exists(std::filesystem::path(run) / "pulse" / "native", ec))
            return true;
        if (std::filesystem::exists(std::filesystem::path(run) / "pipewire-0", ec)) return true;
    }
    std::ifstream cards("/proc/asound/cards");
    std::string line;
    while (std::getline(cards, line)) {
        size_t i = line.find_first_not_of(' ');
        if (i != std::string::npos && std::isdigit(static_cast<unsigned char>(line[i])))
            return true;
    }
    return std::filesystem::exists("/dev/dsp", ec);
#else
    return true;
#endif
}

bool OpenDevice(Output& o) {
    o.device = alcOpenDevice(nullptr);
    if (!o.device) return false;
    o.context = alcCreateContext(o.device, nullptr);
    if (!o.context) {
        alcCloseDevice(o.device);
        o.device = nullptr;
        return false;
    }
    const ALCchar* n = alcGetString(o.device, ALC_DEVICE_SPECIFIER);
    o.name = n ? n : "default";
    o.loopback = false;
    return true;
}

bool OpenLoopback(Output& o) {
    if (!alcIsExtensionPresent(nullptr, "ALC_SOFT_loopback")) return false;
    auto open = reinterpret_cast<LPALCLOOPBACKOPENDEVICESOFT>(
        alcGetProcAddress(nullptr, "alcLoopbackOpenDeviceSOFT"));
    o.render = reinterpret_cast<LPALCRENDERSAMPLESSOFT>(
        alcGetProcAddress(nullptr, "alcRenderSamplesSOFT"));
    if (!open || !o.render) return false;
    o.device = open(nullptr);
    if (!o.device) return false;
    // Fixes the format RenderLoopback delivers: interleaved stereo floats at kRate. The closing 0
    // ends the list.
    const ALCint attrs[] = {ALC_FORMAT_CHANNELS_SOFT,
                            ALC_STEREO_SOFT,
                            ALC_FORMAT_TYPE_SOFT,
                            ALC_FLOAT_SOFT,
                            ALC_FREQUENCY,
                            AudioOutput::kRate,
                            0};
    o.context = alcCreateContext(o.device, attrs);
    if (!o.context) {
        alcCloseDevice(o.device);
        o.device = nullptr;
        return false;
    }
    o.name = "loopback";
    o.loopback = true;
    return true;
}

void CloseAtExit() {
    AudioOutput::Close();
    O().finished = true;
}

// Tries to open at most once between two Closes: after a failure, or with Off, tried makes later
// calls return false at once instead of probing the system for each sound. Device does not fall
// back to loopback, Auto does, and Loopback goes straight there.
bool EnsureOpen() {
    Output& o = O();
    if (o.context) return true;
    if (o.tried || o.finished) return false;
    o.tried = true;
    const Mode mode = ModeFromEnvironment(o.mode);
    if (mode == Mode::Off) {
        Log::Info("audio: output off");
        return false;
    }
    bool ok = false;
    if (mode == Mode::Device || (mode == Mode::Auto && DeviceLikely())) ok = OpenDevice(o);
    if (ok) {
        Log::Info("audio: output on " + o.name);
    } else if (mode != Mode::Device && OpenLoopback(o)) {
        ok = true;
        if (mode == Mode::Auto)
            Log::Info("audio: no sound device; mixing into silence");
        else
            Log::Debug("audio: loopback output");
    }
    if (!ok) {
        Log::Warning("audio: no sound output; running silent");
        return false;
    }
    alcMakeContextCurrent(o.context);
    alDistanceModel(AL_NONE);  // every sound is heard as it is: no 3D fall-off
    alListenerf(AL_GAIN, o.master);
    // Room for both pools, 128 + 16 = 144, so push_back never moves the voices and a Voice pointer
    // holds until Close.
    o.voices.reserve(kMaxVoices + kOneShotVoices);  // voices are found by index
    static const bool registered = [] { return std::atexit(CloseAtExit) == 0; }();
    (void)registered;
    return true;
}

// Undoes IdOf. Id 0x00050003 means index 3 - 1 = 2 and gen 5, and the voice is returned only if
// that slot is in use with gen 5, so an id kept after its voice was reused finds nothing.
Voice* Find(VoiceId id) {
    Output& o = O();
    if (id == 0 || !o.context) return nullptr;
    size_t index = (id & 0xffffu) - 1;
    uint16_t gen = static_cast<uint16_t>(id >> 16);
    if (index >= o.voices.size()) return nullptr;
    Voice& v = o.voices[index];
    return v.inUse && v.gen == gen ? &v : nullptr;
}

// The order matters: OpenAL refuses to change the buffer of a playing source, and the clip goes
// last because its expiry lets SweepBuffers delete the buffer. The source stays in the pool for
// reuse.
void Release(Voice& v) {
    alSourceStop(v.source);
    alSourcei(v.source, AL_BUFFER, 0);
    v.inUse = false;
    v.paused = false;
    v.clip.reset();
}

// A voice in use holds its clip by shared pointer, so an expired clip's buffer is attached to no
// source and OpenAL will delete it.
void SweepBuffers(Output& o) {
    for (auto it = o.buffers.begin(); it != o.buffers.end();) {
        if (it->second.clip.expired()) {
            alDeleteBuffers(1, &it->second.buffer);
            it = o.buffers.erase(it);
        } else {
            ++it;
        }
    }
}

ALuint BufferFor(const AudioClipPtr& clip) {
    Output& o = O();
    auto it = o.buffers.find(clip.get());
    if (it != o.buffers.end()) {
        if (it->second.clip.lock() == clip) return it->second.buffer;
        alDeleteBuffers(1, &it->second.buffer);  // a dead clip's address, reused
        o.buffers.erase(it);
    }
    if (++o.uploadsSinceSweep >= 32) {
        o.uploadsSinceSweep = 0;
        SweepBuffers(o);
    }
    const size_t n = clip->samples.size();
    std::vector<int16_t> pcm(n);
    const float* in = clip->samples.data();
    int16_t* out = pcm.data();
    for (size_t i = 0; i < n; ++i) {
        float v = in[i] * 32767.0f;
        // Clamping before the cast keeps loud samples in range: 1.5 becomes 49150.5, then 32767.
        // The half added next rounds to nearest, as the cast truncates: 0.5 gives 16383.5 + 0.5 =
        // 16384.
        v = v > 32767.0f ? 32767.0f : (v < -32767.0f ? -32767.0f : v);
        out[i] = static_cast<int16_t>(v + (v >= 0.0f ? 0.5f : -0.5f));
    }
    ALuint buffer = 0;
    alGetError();
    alGenBuffers(1, &buffer);
    if (alGetError() != AL_NO_ERROR) return 0;
    alBufferData(buffer, AL_FORMAT_MONO16, pcm.data(), static_cast<ALsizei>(pcm.size() * 2),
                 clip->sampleRate > 0 ? clip->sampleRate : 44100);
    if (alGetError() != AL_NO_ERROR) {
        alDeleteBuffers(1, &buffer);
        return 0;
    }
    o.buffers[clip.get()] = Buffer{clip, buffer};
    return buffer;
}

Voice* NewVoice(bool oneShot) {
    Output& o = O();
    alGetError();
    ALuint source = 0;
    alGenSources(1, &source);
    if (alGetError() != AL_NO_ERROR) return nullptr;
    alSourcei(source, AL_SOURCE_RELATIVE, AL_TRUE);
    alSource3f(source, AL_POSITION, 0.0f, 0.0f, 0.0f);
    Voice v;
    v.source = source;
    v.oneShot = oneShot;
    o.voices.push_back(v);
    return &o.voices.back();
}

// Prefers a free voice of the right kind, then a new one while that pool has room, then, for
// one-shots, the one started longest ago. When NewVoice fails it drops to that last step too, so
// one-shots can still play with fewer sources than the limit.
Voice* TakeVoice(bool oneShot) {
    Output& o = O();
    int count = 0;
    Voice* oldest = nullptr;
    for (Voice& v : o.voices) {
        if (v.oneShot != oneShot) continue;
        ++count;
        if (!v.inUse) return &v;
        if (!oldest || v.startedAt < oldest->startedAt) oldest = &v;
    }
    if (count < (oneShot ? kOneShotVoices : kMaxVoices)) {
        if (Voice* v = NewVoice(oneShot)) return v;
    }
    if (!oneShot || !oldest) return nullptr;  // a source's own clip never cuts another
    Release(*oldest);
    return oldest;
}

float SafePitch(float p) {
    return std::clamp(p, 0.001f, 16.0f);
}

// Sends only what changed since the last call. A newly started voice needs force, since its source
// may still carry the settings of its former sound. last keeps the requested values, not the
// clamped ones, so a steady pitch of 0 is sent once.
void Apply(Voice& v, const VoiceParams& p, bool force) {
    if (force || p.gain != v.last.gain) alSourcef(v.source, AL_GAIN, std::max(p.gain, 0.0f));
    if (force || p.pitch != v.last.pitch) alSourcef(v.source, AL_PITCH, SafePitch(p.pitch));
    if (force || p.loop != v.last.loop)
        alSourcei(v.source, AL_LOOPING, p.loop ? AL_TRUE : AL_FALSE);
    v.last = p;
}

// Slot 2 with gen 5 gives 0x00050003. The + 1, and StartVoice skipping gen 0 when the count wraps,
// keep id 0 free to mean no voice.
VoiceId IdOf(const Voice& v) {
    size_t index = static_cast<size_t>(&v - O().voices.data());
    return static_cast<VoiceId>(index + 1) | (static_cast<VoiceId>(v.gen) << 16);
}

}  // namespace

namespace audio_detail {

VoiceId StartVoice(const AudioClipPtr& clip, float offset, const VoiceParams& params,
                   bool oneShot) {
    if (!clip || clip->samples.empty() || !EnsureOpen()) return 0;
    // The buffer comes before the voice, so a failed upload does not cut off a running one-shot.
    ALuint buffer = BufferFor(clip);
    if (!buffer) return 0;
    Voice* v = TakeVoice(oneShot);
    if (!v) {
        static bool warned = false;
        if (!warned) Log::Warning("audio: out of voices; a sound is dropped");
        warned = true;
        return 0;
    }
    Output& o = O();
    do {
        ++o.nextGen;
    } while (o.nextGen == 0);
    v->gen = o.nextGen;
    v->inUse = true;
    v->paused = false;
    v->startedAt = ++o.starts;
    v->clip = clip;
    alSourcei(v->source, AL_BUFFER, static_cast<ALint>(buffer));
    Apply(*v, params, true);
    // An offset at or past the end is ignored, and the sound starts from the beginning.
    if (offset > 0.0f && offset < clip->length) alSourcef(v->source, AL_SEC_OFFSET, offset);
    alSourcePlay(v->source);
    return IdOf(*v);
}

void UpdateVoice(VoiceId id, const VoiceParams& params) {
    if (Voice* v = Find(id)) Apply(*v, params, false);
}

void PauseVoice(VoiceId id, bool paused) {
    Voice* v = Find(id);
    // A repeated request must stop here: alSourcePlay on a source that is already playing starts
    // it again from the beginning.
    if (!v || v->paused == paused) return;
    v->paused = paused;
    if (paused)
        alSourcePause(v->source);
    else
        alSourcePlay(v->source);
}

void StopVoice(VoiceId id) {
    if (Voice* v = Find(id)) Release(*v);
}

bool VoiceAlive(VoiceId id) {
    return Find(id) != nullptr;
}

// Reads OpenAL's own state, not the stored parameters. A sound that has run out shows exists true
// with playing and paused both false; a stale id gives a default VoiceInfo.
VoiceInfo InspectVoice(VoiceId id) {
    VoiceInfo info;
    Voice* v = Find(id);
    if (!v) return info;
    ALint state = 0, looping = 0;
    alGetSourcei(v->source, AL_SOURCE_STATE, &state);
    alGetSourcei(v->source, AL_LOOPING, &looping);
    info.exists = true;
    info.playing = state == AL_PLAYING;
    info.paused = state == AL_PAUSED;
    info.looping = looping == AL_TRUE;
    alGetSourcef(v->source, AL_GAIN, &info.gain);
    alGetSourcef(v->source, AL_PITCH, &info.pitch);
    return info;
}

}  // namespace audio_detail

namespace AudioOutput {

// Close ends the running sounds and clears tried, so the new mode takes effect at the next start
// or Open.
void SetMode(Mode mode) {
    Close();
    O().mode = mode;
}

Mode GetMode() {
    return ModeFromEnvironment(O().mode);
}

bool Open() {
    return EnsureOpen();
}
bool IsOpen() {
    return O().context != nullptr;
}
bool IsLoopback() {
    return O().context && O().loopback;
}
std::string DeviceName() {
    return O().context ? O().name : std::string();
}

void Close() {
    Output& o = O();
    // Cleared even when nothing is open, so a Close after a failed open allows another try.
    o.tried = false;
    if (!o.context) return;
    // Sources go before buffers, since OpenAL will not delete a buffer still attached to one, and
    // both need the context current. The context is then destroyed before its device is closed.
    for (Voice& v : o.voices) {
        alSourceStop(v.source);
        alSourcei(v.source, AL_BUFFER, 0);
        alDeleteSources(1, &v.source);
    }
    o.voices.clear();
    for (auto& [clip, b] : o.buffers) alDeleteBuffers(1, &b.buffer);
    o.buffers.clear();
    alcMakeContextCurrent(nullptr);
    alcDestroyContext(o.context);
    alcCloseDevice(o.device);
    o.context = nullptr;
    o.device = nullptr;
    o.render = nullptr;
    o.loopback = false;
    o.name.clear();
}

// Moves the loopback mix on by the given frames; it stands still between calls. out needs two
// floats per frame, so 512 frames fill 1024. On false, out is left untouched.
bool RenderLoopback(float* out, int frames) {
    Output& o = O();
    if (!o.context || !o.loopback || !o.render || frames <= 0) return false;
    o.render(o.device, out, frames);
    return true;
}

// The volume is kept while the output is closed, and EnsureOpen applies it on opening.
void SetMasterVolume(float volume) {
    O().master = std::clamp(volume, 0.0f, 1.0f);
    if (O().context) alListenerf(AL_GAIN, O().master);
}

float MasterVolume() {
    return O().master;
}

Stats GetStats() {
    Stats s;
    for (const Voice& v : O().voices) {
        ++s.voices;
        s.voicesInUse += v.inUse;
    }
    s.buffers = static_cast<int>(O().buffers.size());
    return s;
}

}  // namespace AudioOutput
}  // namespace vx
