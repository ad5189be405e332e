/*
 * Keeps a table of recipes and a cache of the clips made from them, both in one static Bank that
 * nothing here locks. A request looks in the cache first, and otherwise runs the recipe with
 * denormals flushed, adds the time to a running total and stores the clip. Making or exporting all
 * sounds goes through the same request path, so both fill the cache.
 */
#include "platform/audio/SoundBank.h"

#include <chrono>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <map>
#include <set>

#include "platform/core/Log.h"

#if defined(__SSE__) || defined(__x86_64__)
#include <xmmintrin.h>
#define VX_HAS_MXCSR 1
#endif

namespace vx {
namespace {

struct Entry {
    std::string name;
    SoundBank::Recipe make;
    bool loop;
    bool music;
};

struct Bank {
    std::vector<Entry> recipes;
    std::vector<std::string> names;
    std::map<std::string, AudioClipPtr, std::less<>> clips;
    std::set<std::string, std::less<>> warned;
    double seconds = 0.0;
};

// Built on first use, so Register also works from static initializers in other source files,
// whatever order they run in.
Bank& B() {
    static Bank b;
    return b;
}

const Entry* Find(std::string_view name) {
    for (const Entry& r : B().recipes)
        if (name == r.name) return &r;
    return nullptr;
}

// Decays and filter tails sink into denormal floats, which are many times slower to
// compute with; flush them to zero while synthesizing.
class FlushDenormals {
public:
#ifdef VX_HAS_MXCSR
    // The whole control register is saved and put back, so the caller's float mode returns even if
    // a recipe throws. It affects the current thread only.
    FlushDenormals() : saved_(_mm_getcsr()) {
        _mm_setcsr(saved_ | 0x8040);
    }  // FTZ | DAZ
    ~FlushDenormals() {
        _mm_setcsr(saved_);
    }

private:
    unsigned saved_;
#endif
};

AudioClipPtr MakeClipFrom(std::string_view name, synth::Samples samples) {
    auto c = std::make_shared<AudioClip>();
    c->name = std::string(name);
    c->sampleRate = SoundBank::kSampleRate;
    c->length = static_cast<float>(samples.size()) / static_cast<float>(c->sampleRate);
    c->samples = std::move(samples);
    return c;
}

void Put16(std::FILE* f, uint16_t v) {
    unsigned char b[2] = {static_cast<unsigned char>(v & 0xff), static_cast<unsigned char>(v >> 8)};
    std::fwrite(b, 1, 2, f);
}
void Put32(std::FILE* f, uint32_t v) {
    Put16(f, static_cast<uint16_t>(v & 0xffff));
    Put16(f, static_cast<uint16_t>(v >> 16));
}

}  // namespace

void SoundBank::Register(std::string_view name, Recipe make, bool loop, bool music) {
    Bank& b = B();
    for (Entry& r : b.recipes)
        if (r.name == name) {
            // The entry keeps its place, so Names stays in order without duplicates. Dropping the
            // cached clip makes the next Get use the new recipe; clips already handed out keep the
            // old sound.
            r = {std::string(name), make, loop, music};
            b.clips.erase(r.name);
            return;
        }
    b.recipes.push_back({std::string(name), make, loop, music});
    b.names.emplace_back(name);
}

AudioClipPtr SoundBank::Get(std::string_view name) {
    Bank& b = B();
    if (auto it = b.clips.find(name); it != b.clips.end()) return it->second;
    const Entry* r = Find(name);
    if (!r) {
        if (b.warned.insert(std::string(name)).second)
            Log::Warning("audio: no sound named \"" + std::string(name) + "\"; it stays silent");
        // This clip of 4410 zeros is not cached, so a name registered later still gets its real
        // sound.
        return MakeClipFrom(name, synth::Samples(static_cast<size_t>(kSampleRate / 10), 0.0f));
    }
    auto t0 = std::chrono::steady_clock::now();
    AudioClipPtr clip;
    {
        FlushDenormals ftz;
        clip = MakeClipFrom(name, r->make());
    }
    b.seconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
    b.clips.emplace(std::string(name), clip);
    return clip;
}

bool SoundBank::Has(std::string_view name) {
    return Find(name) != nullptr;
}

bool SoundBank::IsLoop(std::string_view name) {
    const Entry* r = Find(name);
    return r && r->loop;
}

bool SoundBank::IsMusic(std::string_view name) {
    const Entry* r = Find(name);
    return r && r->music;
}

const std::vector<std::string>& SoundBank::Names() {
    return B().names;
}

double SoundBank::SynthesizeAll() {
    // Only the growth of the total counts, so a second call with everything cached returns 0.
    double before = B().seconds;
    for (const std::string& n : B().names) Get(n);
    return B().seconds - before;
}

double SoundBank::SynthesisSeconds() {
    return B().seconds;
}

void SoundBank::Clear() {
    B().clips.clear();
}

bool SoundBank::WriteWav(const AudioClip& clip, const std::string& path) {
    std::FILE* f = std::fopen(path.c_str(), "wb");
    if (!f) return false;
    const uint32_t rate = static_cast<uint32_t>(clip.sampleRate);
    const uint32_t bytes = static_cast<uint32_t>(clip.samples.size() * 2);
    std::fwrite("RIFF", 1, 4, f);
    // The RIFF size leaves out its own 8-byte header: 4 for WAVE, 24 for the format chunk, 8 for
    // the data header, then the samples. 4410 samples give 8820 bytes and a size of 8856.
    Put32(f, 36 + bytes);
    std::fwrite("WAVEfmt ", 1, 8, f);
    Put32(f, 16);
    Put16(f, 1);  // PCM
    Put16(f, 1);  // mono
    Put32(f, rate);
    Put32(f, rate * 2);
    Put16(f, 2);
    Put16(f, 16);
    std::fwrite("data", 1, 4, f);
    Put32(f, bytes);
    for (float s : clip.samples) {
        float v = std::clamp(s, -1.0f, 1.0f);
        // Clamping first keeps the value within int16_t: 1 becomes 32767 and -1 becomes -32767.
        // The unsigned cast keeps the bits, so -0.5 is -16384, written as 0xC000.
        Put16(f, static_cast<uint16_t>(static_cast<int16_t>(std::lround(v * 32767.0f))));
    }
    bool ok = std::ferror(f) == 0;
    // fclose stands before the && so that the file is closed even after an error; it can also fail
    // itself while flushing buffered data.
    ok = std::fclose(f) == 0 && ok;
    return ok;
}

int SoundBank::WriteAll(const std::string& dir) {
    std::error_code ec;
    // With ec this does not throw on a file system error; a missing directory then shows up as a
    // logged failure per file.
    std::filesystem::create_directories(dir, ec);
    int written = 0;
    for (const std::string& n : B().names) {
        std::string path = (std::filesystem::path(dir) / (n + ".wav")).string();
        if (WriteWav(*Get(n), path)) {
            ++written;
        } else {
            Log::Error("audio: cannot write " + path);
        }
    }
    return written;
}

}  // namespace vx
