/*
 * Packs a recorded run into a small checksummed file, rebuilds it, and settles where the best runs
 * are kept. Encode has EncodePayload write the fields through a Writer, deflates them and puts a
 * header in front; Decode checks the header, inflates, compares the checksum and has DecodePayload
 * read through a Reader that remembers its first error. The payload carries no field names, so the
 * two payload functions must handle the same fields in the same order. Lists are mostly stored as
 * changes from the entry before, so they can only be read from the start.
 */
#include "level/Replay.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstring>
#include <limits>

#include "level/LevelFile.h"
#include "level/LevelNumbers.h"
#include "platform/core/Log.h"
#include "platform/core/Paths.h"
#include "platform/storage/DataFile.h"
#include "platform/storage/PreferenceStore.h"

namespace fs = std::filesystem;
using vx::DataFile::Crc32;

namespace {

constexpr char kMagic[4] = {'V', 'X', 'R', 'P'};
// Four bytes of magic, two of version, two zero bytes, then the unpacked size, packed size and
// checksum at four bytes each.
constexpr size_t kHeaderBytes = 20;
// Level files are small text; a replay's level checksum reads one whole.
constexpr size_t kMaxLevelFileBytes = size_t(1) << 20;

// Frame times: 0 raw double follows, 1 same as the last, else a difference from the last on
// a grid: (difference zigzagged) * 2 + 2, plus 1 on the window's 0.1 ms grid, plus 0 in
// nanoseconds.
constexpr uint64_t kRawFrame = 0, kSameFrame = 1, kFirstGridCode = 2;
// The high bit of an event's kind: done late in its frame.
constexpr uint8_t kLateEvent = 0x80;

// Moves the sign into the lowest bit so that small negative numbers stay short in Var: 0, -1, 1,
// -2 become 0, 1, 2, 3. The right shift of a negative v gives all ones, which flips the other
// bits.
uint64_t Zig(int64_t v) {
    return (static_cast<uint64_t>(v) << 1) ^ static_cast<uint64_t>(v >> 63);
}
// Undoes Zig: 3 has its low bit set, so 3 >> 1 = 1 is flipped to -2.
int64_t Unzig(uint64_t v) {
    return static_cast<int64_t>(v >> 1) ^ -static_cast<int64_t>(v & 1);
}

// Collects bytes in memory. Fixed-size numbers go out lowest byte first by shifting, so the file
// does not depend on the machine's byte order.
class Writer {
public:
    std::vector<uint8_t> bytes;
    void U8(uint8_t v) { bytes.push_back(v); }
    // Seven bits to a byte, lowest first, with the high bit set while more follow: 300 becomes AC
    // 02. Values under 128 take one byte, which is why the lists store differences.
    void Var(uint64_t v) {
        while (v >= 0x80) {
            bytes.push_back(static_cast<uint8_t>(v | 0x80));
            v >>= 7;
        }
        bytes.push_back(static_cast<uint8_t>(v));
    }
    void SVar(int64_t v) { Var(Zig(v)); }
    void U32(uint32_t v) {
        for (int i = 0; i < 4; ++i) bytes.push_back(static_cast<uint8_t>(v >> (8 * i)));
    }
    void U64(uint64_t v) {
        for (int i = 0; i < 8; ++i) bytes.push_back(static_cast<uint8_t>(v >> (8 * i)));
    }
    // The bits are stored as they are, so a float or double written raw comes back exactly.
    void F32(float v) { U32(std::bit_cast<uint32_t>(v)); }
    void F64(double v) { U64(std::bit_cast<uint64_t>(v)); }
};

// Every read checks what is left; the first fault sticks and names the field.
class Reader {
public:
    // Only points into the buffer, which must outlive the Reader.
    Reader(const uint8_t* p, size_t n) : p_(p), end_(p + n) {}
    std::string error;
    bool ok() const { return error.empty(); }
    size_t left() const { return static_cast<size_t>(end_ - p_); }
    // Later errors usually follow from the first, so only the first is kept.
    void Fail(const std::string& what) {
        if (error.empty()) error = what;
    }
    // After a failure no more bytes are taken and every read gives 0. The wider reads can
    // therefore run on without their own checks, and callers may test ok() once after several
    // fields.
    uint8_t U8(const char* field) {
        if (!ok() || p_ >= end_) return Fail(std::string("cut short in ") + field), 0;
        return *p_++;
    }
    uint64_t Var(const char* field) {
        uint64_t v = 0;
        // Shifts run from 0 to 63, so ten bytes at most, enough for 64 bits. A tenth byte that
        // still asks for more is an error.
        for (int shift = 0; shift < 64; shift += 7) {
            const uint8_t b = U8(field);
            if (!ok()) return 0;
            v |= static_cast<uint64_t>(b & 0x7f) << shift;
            if (!(b & 0x80)) return v;
        }
        Fail(std::string("a number too long in ") + field);
        return 0;
    }
    int64_t SVar(const char* field) { return Unzig(Var(field)); }
    uint32_t U32(const char* field) {
        uint32_t v = 0;
        for (int i = 0; i < 4; ++i) v |= static_cast<uint32_t>(U8(field)) << (8 * i);
        return v;
    }
    uint64_t U64(const char* field) {
        uint64_t v = 0;
        for (int i = 0; i < 8; ++i) v |= static_cast<uint64_t>(U8(field)) << (8 * i);
        return v;
    }
    float F32(const char* field) { return std::bit_cast<float>(U32(field)); }
    double F64(const char* field) { return std::bit_cast<double>(U64(field)); }
    // An int field within [lo, hi].
    int64_t Int(const char* field, int64_t lo, int64_t hi) {
        // An out-of-range value is still returned after Fail, so a result counts only while ok()
        // holds.
        const int64_t v = SVar(field);
        if (ok() && (v < lo || v > hi))
            Fail(std::string(field) + " is " + std::to_string(v) + ", expected " +
                 std::to_string(lo) + " to " + std::to_string(hi));
        return v;
    }
    // A count of entries that each take at least `minBytes`: never more than the bytes left.
    size_t Count(const char* field, size_t max, size_t minBytes) {
        // The cap is tested first, so the product is formed only for a bounded n. Callers resize a
        // vector by the result, and this check ties that size to the bytes really present. After
        // an error the count is 0.
        const uint64_t n = Var(field);
        if (ok() && (n > max || n * minBytes > left()))
            Fail(std::string(field) + " says " + std::to_string(n) + ", more than the file holds");
        return ok() ? static_cast<size_t>(n) : 0;
    }
    float Finite(const char* field, float lo, float hi) {
        const float v = F32(field);
        // isfinite turns away NaN and infinity, which raw bits can spell.
        if (ok() && !(std::isfinite(v) && v >= lo && v <= hi))
            Fail(std::string(field) + " is out of range");
        return v;
    }
    double Finite(const char* field, double lo, double hi) {
        const double v = F64(field);
        if (ok() && !(std::isfinite(v) && v >= lo && v <= hi))
            Fail(std::string(field) + " is out of range");
        return v;
    }

private:
    const uint8_t* p_;
    const uint8_t* end_;
};

constexpr double kMaxClock = 1e12;        // seconds: far beyond any run, short of overflow
constexpr double kMaxFrameSeconds = 1e6;  // a machine asleep for days in one frame
// Frames of this length or longer are stored raw. Below it, even nanosecond ticks stay under 1e11.
constexpr double kMaxGridFrame = 100.0;

// Frame times are on the window's grid of 0.1 ms, on a clock's nanoseconds, or one fixed
// length (headless): each codes in a byte or two.
constexpr double kGrids[2] = {1e9, 1e4};  // ticks a second
// Rounds to the nearest tick, because the product can land a hair below the whole number it stands
// for.
int64_t Ticks(double s, double perSecond) {
    return static_cast<int64_t>(std::llround(s * perSecond));
}
// A time is on a grid only if its ticks, divided back, give an equal double; otherwise coding it
// in ticks would change the replay. 0.0167 is 167 ticks of 0.1 ms and passes, 1/60 passes on
// neither grid. The range is tested first, so Ticks is not called with huge values here.
bool OnGrid(double s, double perSecond) {
    return s >= 0.0 && s < kMaxGridFrame &&
           static_cast<double>(Ticks(s, perSecond)) / perSecond == s;
}

// Writes values without checking them, while DecodePayload enforces ranges: a replay with level 0
// can be written but not read back. A change of order or type here needs the same change there.
void EncodePayload(const Replay& r, Writer& w) {
    w.SVar(r.level);
    w.U32(r.levelChecksum);
    w.SVar(r.powerUpMultiplier);
    w.F32(r.slowMotionTimeOut);
    w.F64(r.start.time);
    w.F64(r.start.fixedTime);
    w.F64(r.start.realtime);
    w.F64(r.start.fixedAccumulator);
    w.F32(r.start.timeScale);
    w.SVar(r.start.frameCount);
    w.SVar(r.start.fixedStepCount);
    w.U8(r.end.cleared ? 1 : 0);
    w.F32(r.end.seconds);
    w.SVar(r.end.coins);
    w.SVar(r.end.falls);
    w.SVar(r.end.saves);

    w.Var(r.frameSeconds.size());
    // Not a valid frame time and on neither grid, so the first valid frame is written raw.
    // DecodePayload starts from the same value.
    double last = -1.0;
    for (double s : r.frameSeconds) {
        // Compares bits, so a repeat stands for exactly the same double.
        if (std::bit_cast<uint64_t>(s) == std::bit_cast<uint64_t>(last)) {
            w.Var(kSameFrame);
        } else if (const int g = OnGrid(s, kGrids[1]) && OnGrid(last, kGrids[1])   ? 1
                                 : OnGrid(s, kGrids[0]) && OnGrid(last, kGrids[0]) ? 0
                                                                                   : -1;
                   g >= 0) {
            // Both times must be on the grid, since the reader rebuilds this one from the last.
            // The 0.1 ms grid is tried first because its differences are smaller: 0.0167 after
            // 0.0166 is one tick, coded 2 + 2 * 2 + 1 = 7 in one byte, where nanoseconds would
            // take three.
            const int64_t diff = Ticks(s, kGrids[g]) - Ticks(last, kGrids[g]);
            w.Var(kFirstGridCode + Zig(diff) * 2 + static_cast<uint64_t>(g));
        } else {
            w.Var(kRawFrame);
            w.F64(s);
        }
        last = s;
    }
    float lastScale = -1.0f;
    // No count is written for the scales: the reader expects one for each frame time, so both
    // lists must be equally long. Code 0 repeats the last scale, 1 is followed by a new one.
    for (float s : r.frameScales) {
        if (std::bit_cast<uint32_t>(s) == std::bit_cast<uint32_t>(lastScale)) {
            w.U8(0);
        } else {
            w.U8(1);
            w.F32(s);
        }
        lastScale = s;
    }
    w.Var(r.tilt.size());
    // The reader starts its sums at 0, so a default TiltSample has to be all zeros for the first
    // sample to come back right. The same holds for the default TrackPoint below.
    TiltSample prev;
    for (const TiltSample& t : r.tilt) {
        w.SVar(t.x - prev.x);
        w.SVar(t.z - prev.z);
        prev = t;
    }
    w.Var(r.events.size());
    int frame = 0;
    for (const ReplayEvent& e : r.events) {
        // Frames since the event before: a second event in the same frame costs a single 0 byte
        // here, as does any gap under 128.
        w.Var(static_cast<uint64_t>(e.frame - frame));
        // The kind shares its byte with the late flag, so kinds must stay below 0x80.
        w.U8(static_cast<uint8_t>(static_cast<uint8_t>(e.kind) | (e.late ? kLateEvent : 0)));
        frame = e.frame;
    }
    w.Var(r.track.size());
    TrackPoint at;
    for (const TrackPoint& p : r.track) {
        // Widened before subtracting, because two 32-bit positions can lie further apart than 32
        // bits can hold.
        w.SVar(int64_t(p.x) - at.x);
        w.SVar(int64_t(p.y) - at.y);
        w.SVar(int64_t(p.z) - at.z);
        at = p;
    }
}

// Reads what EncodePayload wrote, checking ranges on the way. On false, r is left partly filled
// and must be thrown away, as Decode does.
bool DecodePayload(Reader& in, Replay& r) {
    r.level = static_cast<int>(in.Int("the level", 1, LevelNumbers::kMaxLevelNumber));
    r.levelChecksum = in.U32("the level checksum");
    r.powerUpMultiplier = static_cast<int>(in.Int("the power-up multiplier", 1, 1000));
    r.slowMotionTimeOut = in.Finite("the slow-motion seconds", 0.0f, 3600.0f);
    r.start.time = in.Finite("the start time", 0.0, kMaxClock);
    r.start.fixedTime = in.Finite("the start time", 0.0, kMaxClock);
    r.start.realtime = in.Finite("the start time", 0.0, kMaxClock);
    r.start.fixedAccumulator = in.Finite("the start time", 0.0, 1.0);
    r.start.timeScale = in.Finite("the start time scale", 0.0f, 100.0f);
    r.start.frameCount = in.Int("the start frame", 0, int64_t(1) << 50);
    r.start.fixedStepCount = in.Int("the start step", 0, int64_t(1) << 50);
    const uint8_t cleared = in.U8("the end");
    // Only 0 and 1 are written, so another value shows damage or a reader out of step with the
    // writer.
    if (in.ok() && cleared > 1) in.Fail("the end is neither cleared nor not");
    r.end.cleared = cleared == 1;
    r.end.seconds = in.Finite("the end time", 0.0f, 1e7f);
    r.end.coins = static_cast<int>(in.Int("the end coins", -1000000, 1000000));
    r.end.falls = static_cast<int>(in.Int("the end falls", 0, 1000000));
    r.end.saves = static_cast<int>(in.Int("the end saves", 0, 1000000));

    // Each frame takes at least a byte for its time and one for its scale.
    const size_t frames = in.Count("the frame count", Replay::kMaxFrames, 2);
    r.frameSeconds.resize(frames);
    double last = -1.0;
    for (size_t i = 0; i < frames && in.ok(); ++i) {
        const uint64_t code = in.Var("a frame time");
        double s = last;
        if (code == kRawFrame) {
            s = in.Finite("a frame time", 0.0, kMaxFrameSeconds);
        } else if (code == kSameFrame) {
            // Without this the -1 that last starts from would become a frame time.
            if (i == 0) in.Fail("the first frame time refers to none before it");
        } else {
            // The low bit picks the grid and the rest is the difference. Code 7 leaves 5: its low
            // bit gives the 0.1 ms grid, and 5 >> 1 = 2 unzigs to one tick, so 0.0166 becomes
            // 0.0167.
            const double grid = kGrids[(code - kFirstGridCode) & 1];
            // The writer uses a grid only when the last time is on it too, so a valid file does
            // not come here.
            if (!OnGrid(last, grid)) {
                in.Fail("a frame time refers to one that is not on its grid");
                break;
            }
            const int64_t diff = Unzig((code - kFirstGridCode) >> 1);
            const int64_t limit = Ticks(kMaxGridFrame, grid);
            // The shifts above leave diff no larger than 2^62 in size, so this sum cannot overflow
            // before the next line tests it.
            const int64_t ticks = Ticks(last, grid) + diff;
            if (diff > limit || diff < -limit || ticks < 0 || ticks >= limit) {
                in.Fail("a frame time is out of range");
                break;
            }
            // The same division OnGrid tested when writing, so it gives the recorded time again.
            s = static_cast<double>(ticks) / grid;
        }
        r.frameSeconds[i] = s;
        last = s;
    }
    r.frameScales.resize(frames);
    float lastScale = -1.0f;
    for (size_t i = 0; i < frames && in.ok(); ++i) {
        const uint8_t code = in.U8("a time scale");
        if (code == 1) {
            lastScale = in.Finite("a time scale", 0.0f, 100.0f);
        } else if (code != 0 || i == 0) {
            in.Fail("a time scale code is wrong");
        }
        r.frameScales[i] = lastScale;
    }
    const size_t samples = in.Count("the tilt count", Replay::kMaxFrames * 64, 2);
    r.tilt.resize(samples);
    int64_t x = 0, z = 0;
    for (size_t i = 0; i < samples && in.ok(); ++i) {
        x += in.SVar("a tilt");
        z += in.SVar("a tilt");
        // Tested before the casts below, which would wrap a sum beyond 16 bits into a believable
        // tilt.
        if (x < INT16_MIN || x > INT16_MAX || z < INT16_MIN || z > INT16_MAX) {
            in.Fail("a tilt is out of range");
            break;
        }
        r.tilt[i] = {static_cast<int16_t>(x), static_cast<int16_t>(z)};
    }
    // More events than frames are refused, and each takes at least two bytes: the frame step and
    // the kind.
    const size_t events = in.Count("the event count", frames, 2);
    r.events.resize(events);
    uint64_t frame = 0;
    for (size_t i = 0; i < events && in.ok(); ++i) {
        frame += in.Var("an event");
        const uint8_t code = in.U8("an event");
        // Takes the late flag off: 0x83 is kind 3, done late.
        const uint8_t kind = code & static_cast<uint8_t>(~kLateEvent);
        if (!in.ok()) break;
        // An event must belong to a recorded frame: with 100 frames the last allowed is 99.
        if (frame >= frames) {
            in.Fail("an event falls after the last frame");
            break;
        }
        // Checked before the cast to the enum, so no event gets a kind outside 1 to
        // kLastReplayEventKind.
        if (kind < 1 || kind > kLastReplayEventKind) {
            in.Fail("an event of unknown kind " + std::to_string(kind));
            break;
        }
        r.events[i] = {static_cast<int>(frame), static_cast<ReplayEventKind>(kind),
                       (code & kLateEvent) != 0};
    }
    // A point every five physics steps: never more than the frames could have run.
    const size_t points = in.Count("the track count", Replay::kMaxFrames * 64, 3);
    r.track.resize(points);
    int64_t px = 0, py = 0, pz = 0;
    constexpr int64_t kFar = int64_t(1) << 30;  // a million units from the board
    for (size_t i = 0; i < points && in.ok(); ++i) {
        px += in.SVar("a track point");
        py += in.SVar("a track point");
        pz += in.SVar("a track point");
        if (px < -kFar || px > kFar || py < -kFar || py > kFar || pz < -kFar || pz > kFar) {
            in.Fail("a track point is out of range");
            break;
        }
        r.track[i] = {static_cast<int32_t>(px), static_cast<int32_t>(py), static_cast<int32_t>(pz)};
    }
    // Leftover bytes mean that writer and reader disagree about the layout, even if each field
    // looked right.
    if (in.ok() && in.left() != 0) in.Fail(std::to_string(in.left()) + " bytes after the end");
    return in.ok();
}

}  // namespace

// Adds the recorded frame lengths without applying frameScales. It walks the whole list on each
// call.
double Replay::Seconds() const {
    double s = 0.0;
    for (double f : frameSeconds) s += f;
    return s;
}

// Blends between the two track points around the given moment. False, with position untouched,
// only when there is no track; a negative time counts as 0.
bool Replay::TrackAt(float playedSeconds, vx::Vector3& position) const {
    if (track.empty()) return false;
    auto world = [](const TrackPoint& p) {
        return vx::Vector3(static_cast<float>(p.x), static_cast<float>(p.y),
                           static_cast<float>(p.z)) /
               static_cast<float>(kTrackUnits);
    };
    const float k = std::max(playedSeconds, 0.0f) / kTrackSeconds;
    const size_t i = static_cast<size_t>(k);
    // From the last point on, the position stays there. This also keeps track[i + 1] below inside
    // the list and covers a track of one point.
    if (i + 1 >= track.size()) {
        position = world(track.back());
        return true;
    }
    // The share of the way to the next point: k = 2.25 takes 75% of point 2 and 25% of point 3.
    const float f = k - static_cast<float>(i);
    position = world(track[i]) * (1.0f - f) + world(track[i + 1]) * f;
    return true;
}

namespace ReplayFile {

std::vector<uint8_t> Encode(const Replay& replay) {
    Writer payload;
    EncodePayload(replay, payload);
    const std::vector<uint8_t> packed =
        vx::DataFile::Deflate(payload.bytes.data(), payload.bytes.size());
    Writer out;
    out.bytes.insert(out.bytes.end(), kMagic, kMagic + 4);
    out.U8(static_cast<uint8_t>(Replay::kFormatVersion & 0xff));
    out.U8(static_cast<uint8_t>(Replay::kFormatVersion >> 8));
    // Two zero bytes that Decode insists on; putting data in them makes the file unreadable to it.
    out.U8(0);
    out.U8(0);
    out.U32(static_cast<uint32_t>(payload.bytes.size()));
    out.U32(static_cast<uint32_t>(packed.size()));
    // Taken over the unpacked bytes, so it also covers the result of inflating.
    out.U32(Crc32(payload.bytes.data(), payload.bytes.size()));
    out.bytes.insert(out.bytes.end(), packed.begin(), packed.end());
    return out.bytes;
}

// Checks run from the magic inwards, so the message names the outermost thing wrong. why may be
// null.
bool Decode(const std::vector<uint8_t>& bytes, Replay& out, std::string* why) {
    auto fail = [why](const std::string& w) {
        if (why) *why = w;
        return false;
    };
    if (bytes.size() < 4 || std::memcmp(bytes.data(), kMagic, 4) != 0)
        return fail("not a replay file (it does not start with VXRP)");
    if (bytes.size() < kHeaderBytes)
        return fail("cut short: " + std::to_string(bytes.size()) + " bytes, less than a header");
    if (bytes[6] != 0 || bytes[7] != 0) return fail("damaged: its header is not a replay header");
    Reader head(bytes.data() + 4, kHeaderBytes - 4);
    const int version = head.U8("") | (head.U8("") << 8);
    // Tested before the sizes and the checksum, so a replay of another format is reported as such
    // and not as damaged.
    if (version != Replay::kFormatVersion) {
        const std::string v = "a replay of format " + std::to_string(version);
        const std::string ours =
            "; this version of the game plays format " + std::to_string(Replay::kFormatVersion);
        return fail(version < Replay::kFormatVersion
                        ? v +
                              ", made by an older version of the game before a change that "
                              "makes old runs play differently" +
                              ours
                        : v + ", made by a newer version of the game" + ours);
    }
    // Steps over the two zero bytes tested above, to reach the sizes.
    head.U8("");
    head.U8("");
    const uint32_t rawSize = head.U32("");
    const uint32_t packedSize = head.U32("");
    const uint32_t crc = head.U32("");
    const size_t body = bytes.size() - kHeaderBytes;
    if (packedSize > body)
        return fail("cut short: the header says " + std::to_string(packedSize) +
                    " packed bytes, the file holds " + std::to_string(body));
    if (packedSize < body)
        return fail("damaged: " + std::to_string(body - packedSize) +
                    " bytes after the packed payload");
    // Tested before inflating, so a damaged size cannot ask for more memory than a replay may
    // need.
    if (rawSize > kMaxPayloadBytes)
        return fail("damaged: the header says " + std::to_string(rawSize) +
                    " unpacked bytes, more than a replay may hold");
    std::vector<uint8_t> raw;
    if (!vx::DataFile::Inflate(bytes.data() + kHeaderBytes, packedSize, rawSize, raw))
        return fail("damaged: the packed payload does not unpack to its stated size");
    if (Crc32(raw.data(), raw.size()) != crc) return fail("damaged: the checksum does not match");
    Reader in(raw.data(), raw.size());
    Replay r;
    if (!DecodePayload(in, r)) return fail("damaged: " + in.error);
    // Decoding went into a local Replay, so on every failure above out keeps what it held.
    out = std::move(r);
    return true;
}

bool Write(const fs::path& path, const Replay& replay, std::string* why) {
    return vx::DataFile::WriteAtomically(path, Encode(replay), why);
}

// Messages from Decode do not know the file, so the path is put in front of them here; a reading
// error is passed on as it came. On failure out is unchanged.
bool Read(const fs::path& path, Replay& out, std::string* why) {
    std::vector<uint8_t> bytes;
    std::string w;
    if (!vx::DataFile::ReadLimited(path, kMaxFileBytes, bytes, &w)) {
        if (why) *why = w;
        return false;
    }
    if (!Decode(bytes, out, &w)) {
        if (why) *why = path.string() + ": " + w;
        return false;
    }
    return true;
}

// Beside the saved game it belongs to, wherever that was opened (--data-dir, a test's folder).
fs::path Folder() {
    const fs::path store = vx::PreferenceStore::Instance().Path();
    // A store path without a folder part falls through to the user data folder.
    if (store.has_parent_path()) return store.parent_path() / "replays";
    return vx::Paths::UserDataDir() / "replays";
}

fs::path BestRunPath(int level) {
    char name[32];
    // Padded to three digits, enough for kMaxLevelNumber, so names sort in level order: level 7 is
    // level007.vxr.
    std::snprintf(name, sizeof name, "level%03d.vxr", level);
    return Folder() / name;
}

// Removes the whole replays folder with everything in it. A folder that does not exist is no
// error, and a failed removal is only logged.
void ForgetBestRuns() {
    std::error_code ec;
    fs::remove_all(Folder(), ec);
    if (ec) vx::Log::Warning("replay: the best runs were not all removed: " + ec.message());
}

// Covers the file's raw bytes, so even one changed space gives another checksum and no longer
// matches the one stored in a replay. 0 is returned when the file cannot be read.
uint32_t LevelChecksum(int level) {
    std::vector<uint8_t> bytes;
    if (!vx::DataFile::ReadLimited(LevelFile::PathForLevel(level), kMaxLevelFileBytes, bytes,
                                   nullptr))
        return 0;
    return Crc32(bytes.data(), bytes.size());
}

}  // namespace ReplayFile
