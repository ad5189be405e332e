// The replay file: what is written reads back the same, and a damaged, cut, foreign or
// other-version file is refused with a message saying which, never read as something else.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "level/Replay.h"
#include "platform/storage/DataFile.h"

namespace fs = std::filesystem;

namespace {

// A window run: frame times off a nanosecond clock with jitter, a paused stretch, slow
// motion, a respawn; and one headless frame length to show both codings.
Replay Sample() {
    // The list sizes matter further down: 600 jittered frames, 50 on the grid and 2 of 1/60 s make
    // the 652 that a refusal message must name. Each entry in frameSeconds has its partner in
    // frameScales, so the two lists grow together.
    Replay r;
    r.level = 7;
    r.levelChecksum = 0xdeadbeef;
    r.powerUpMultiplier = 3;
    r.slowMotionTimeOut = 12.5f;
    r.start = {123.456, 123.44, 130.25, 0.0166, 1.0f, 4000, 6100};
    r.end = {true, 14.2600002f, 9, 1, 1};
    for (int i = 0; i < 600; ++i) {
        // Whole nanoseconds from 16,600,000 to at most 16,689,999, divided by 1e9: i = 1 gives
        // 0.016607919 s. The scales beside them are 0 for 200 frames, 1 for 100, 0.3 for 50, then
        // 1.
        r.frameSeconds.push_back(static_cast<double>(16'600'000 + (i * 7919) % 90'000) / 1e9);
        r.frameScales.push_back(i < 200 ? 0.0f : i < 300 ? 1.0f : i < 350 ? 0.3f : 1.0f);
    }
    // A window's frames on the 0.1 ms grid, then the headless frame length.
    for (int i = 0; i < 50; ++i) {
        r.frameSeconds.push_back(static_cast<double>(160 + (i * 13) % 15) / 1e4);
        r.frameScales.push_back(1.0f);
    }
    r.frameSeconds.push_back(1.0 / 60.0);
    r.frameSeconds.push_back(1.0 / 60.0);
    r.frameScales.push_back(1.0f);
    r.frameScales.push_back(1.0f);
    for (int i = 0; i < 900; ++i)
        r.tilt.push_back({static_cast<int16_t>((i * 37) % 2048 - 1024),
                          static_cast<int16_t>(i % 3 ? 4096 : -4096)});
    r.events.push_back({410, ReplayEventKind::Respawn});
    // Two events share 480, so a reader that keeps both but swaps their order fails the comparison
    // of the lists.
    r.events.push_back({480, ReplayEventKind::Pause, true});
    r.events.push_back({480, ReplayEventKind::Resume});
    for (int i = 0; i < 100; ++i) r.track.push_back({i * 31 - 2000, 512, -i * i});
    return r;
}

// Times and scales are compared with EXPECT_EQ and no tolerance, since reading back must not
// change a bit. EXPECT rather than ASSERT lets one run list every field that differs.
void ExpectSame(const Replay& a, const Replay& b) {
    EXPECT_EQ(a.level, b.level);
    EXPECT_EQ(a.levelChecksum, b.levelChecksum);
    EXPECT_EQ(a.powerUpMultiplier, b.powerUpMultiplier);
    EXPECT_EQ(a.slowMotionTimeOut, b.slowMotionTimeOut);
    EXPECT_EQ(a.start.time, b.start.time);
    EXPECT_EQ(a.start.fixedTime, b.start.fixedTime);
    EXPECT_EQ(a.start.realtime, b.start.realtime);
    EXPECT_EQ(a.start.fixedAccumulator, b.start.fixedAccumulator);
    EXPECT_EQ(a.start.timeScale, b.start.timeScale);
    EXPECT_EQ(a.start.frameCount, b.start.frameCount);
    EXPECT_EQ(a.start.fixedStepCount, b.start.fixedStepCount);
    EXPECT_EQ(a.end, b.end);
    EXPECT_EQ(a.frameSeconds, b.frameSeconds);  // to the bit
    EXPECT_EQ(a.frameScales, b.frameScales);
    EXPECT_EQ(a.tilt, b.tilt);
    EXPECT_EQ(a.events, b.events);
    EXPECT_EQ(a.track, b.track);
}

TEST(ReplayFile, WhatIsWrittenReadsBackToTheBitAndSmall) {
    // As plain doubles the 652 frame lengths alone would take 5216 bytes, so the 4000-byte limit
    // below can hold only when they are packed.
    const Replay r = Sample();
    // The process id keeps runs side by side apart. The folder is not made here, so Write has to
    // make it.
    const fs::path path = fs::temp_directory_path() /
                          ("vexol-replay-file-" + std::to_string(::getpid())) / "level007.vxr";
    std::string why;
    ASSERT_TRUE(ReplayFile::Write(path, r, &why)) << why;
    Replay back;
    ASSERT_TRUE(ReplayFile::Read(path, back, &why)) << why;
    ExpectSame(r, back);
    // Ten seconds of a window run with a jittery clock stay well under a kilobyte a second.
    EXPECT_LT(fs::file_size(path), 4000u);
    // Nothing of the temporary file is left beside it.
    int files = 0;
    for (const auto& e : fs::directory_iterator(path.parent_path())) files += e.is_regular_file();
    EXPECT_EQ(files, 1);
    fs::remove_all(path.parent_path());
}

// A file with its header rewritten: the payload `raw`, packed, with these header fields.
std::vector<uint8_t> Pack(const std::vector<uint8_t>& raw, int version, uint32_t crc) {
    std::vector<uint8_t> packed = vx::DataFile::Deflate(raw.data(), raw.size());
    std::vector<uint8_t> out = {'V',
                                'X',
                                'R',
                                'P',
                                static_cast<uint8_t>(version & 0xff),
                                static_cast<uint8_t>(version >> 8),
                                0,
                                0};
    // Low byte first: 652 is 0x28c and goes out as 8c 02 00 00.
    auto u32 = [&out](uint32_t v) {
        for (int i = 0; i < 4; ++i) out.push_back(static_cast<uint8_t>(v >> (8 * i)));
    };
    // These three follow the 8 bytes above in a fixed order: unpacked size at offset 8, packed
    // size at 12, checksum at 16, then the payload from 20. Payload() and the huge-size case count
    // on these offsets.
    u32(static_cast<uint32_t>(raw.size()));
    u32(static_cast<uint32_t>(packed.size()));
    u32(crc);
    out.insert(out.end(), packed.begin(), packed.end());
    return out;
}

// The payload of a good file.
std::vector<uint8_t> Payload(const std::vector<uint8_t>& file) {
    uint32_t raw = 0;
    // memcpy takes the size in the machine's own byte order, so this expects a little-endian one.
    std::memcpy(&raw, file.data() + 8, 4);
    std::vector<uint8_t> out;
    // EXPECT, since ASSERT cannot be used in a function that returns a value.
    EXPECT_TRUE(vx::DataFile::Inflate(file.data() + 20, file.size() - 20, raw, out));
    return out;
}

// The checksum is taken over the unpacked bytes. As the header agrees with `raw` in every field, a
// refusal has to come from reading the payload itself.
std::vector<uint8_t> WithPayload(std::vector<uint8_t> raw) {
    return Pack(raw, Replay::kFormatVersion, vx::DataFile::Crc32(raw.data(), raw.size()));
}

TEST(ReplayFile, DamagedForeignAndOtherVersionFilesAreRefusedSayingWhy) {
    const std::vector<uint8_t> good = ReplayFile::Encode(Sample());
    const std::vector<uint8_t> raw = Payload(good);
    struct Case {
        const char* what;
        std::function<std::vector<uint8_t>()> bytes;
        const char* message;
    };
    // The lambdas run in the loop below and hold `good` and `raw` by reference, so a case that
    // alters bytes copies them first. The 12-byte cut ends inside the 20-byte header. The version
    // cases carry a checksum of 0, so the version has to be judged before the checksum.
    const Case cases[] = {
        {"empty", [] { return std::vector<uint8_t>(); }, "not a replay file"},
        {"a level file", [] { return std::vector<uint8_t>{'l', 'e', 'v', 'e', 'l', ' ', '1'}; },
         "not a replay file"},
        {"header cut", [&] { return std::vector<uint8_t>(good.begin(), good.begin() + 12); },
         "cut short"},
        {"payload cut", [&] { return std::vector<uint8_t>(good.begin(), good.end() - 5); },
         "cut short: the header says"},
        {"bytes after it",
         [&] {
             auto b = good;
             b.push_back(0);
             return b;
         },
         "bytes after the packed payload"},
        {"junk after the magic",
         [] {
             // The version bytes here are a space and 'a', which read as 0x6120 = 24864, yet the
             // answer must be that the header is junk, not that a newer game made it.
             const std::string junk = "VXRP and then nothing a replay holds";
             return std::vector<uint8_t>(junk.begin(), junk.end());
         },
         "its header is not a replay header"},
        {"older format", [&] { return Pack(raw, Replay::kFormatVersion - 1, 0); },
         "made by an older version of the game"},
        {"newer format", [&] { return Pack(raw, Replay::kFormatVersion + 1, 0); },
         "made by a newer version"},
        {"flipped packed byte",
         [&] {
             auto b = good;
             b[b.size() / 2] ^= 0x5a;
             return b;
         },
         "damaged"},
        {"wrong checksum", [&] { return Pack(raw, Replay::kFormatVersion, 12345); },
         "the checksum does not match"},
        {"huge stated size",
         [&] {
             auto b = good;
             // Byte 11 is the top byte of the unpacked size, which becomes at least 0x7f000000,
             // over two thousand million bytes.
             b[11] = 0x7f;
             return b;
         },
         "more than a replay may hold"},
        {"payload cut inside its start",
         [&] { return WithPayload(std::vector<uint8_t>(raw.begin(), raw.begin() + 30)); },
         "cut short in the start time"},
        {"payload cut after its frame count",
         [&] { return WithPayload(std::vector<uint8_t>(raw.begin(), raw.begin() + 60)); },
         "the frame count says 652, more than the file holds"},
        {"payload with a tail",
         [&] {
             auto r = raw;
             r.push_back(1);
             return WithPayload(r);
         },
         "bytes after the end"},
        {"level out of range",
         [&] {
             // Level 7 zigzags to 14 and fits one byte, so overwriting r[0] replaces all of it. In
             // the new pair 0x80 adds 0 and says another byte follows, 0x7f adds 127 * 128 =
             // 16256, and half of that is 8128.
             auto r = raw;
             r[0] = 0x80;  // a two-byte level: 0x80 0x7f zigzags to 8128
             r.insert(r.begin() + 1, 0x7f);
             return WithPayload(r);
         },
         "the level is"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Replay out;
        // A mark that differs from Sample's 7 and from the bad 8128, so a level stored before the
        // refusal would show.
        out.level = -5;
        std::string why;
        EXPECT_FALSE(ReplayFile::Decode(c.bytes(), out, &why));
        EXPECT_NE(why.find(c.message), std::string::npos) << why;
        EXPECT_EQ(out.level, -5) << "a refused file leaves the replay as it was";
    }
}

TEST(ReplayFile, TheTrackGivesTheBallBetweenItsPoints) {
    Replay r;
    vx::Vector3 p;
    EXPECT_FALSE(r.TrackAt(1.0f, p));
    // Track values are 1/1024 of a unit and the points stand 0.1 s apart: 0.05 s is halfway
    // between the first two, so x is 512 / 1024 = 0.5.
    r.track = {{0, 0, 0}, {1024, 2048, -1024}, {2048, 2048, -2048}};
    ASSERT_TRUE(r.TrackAt(0.05f, p));
    EXPECT_NEAR(p.x, 0.5f, 1e-4f);
    EXPECT_NEAR(p.y, 1.0f, 1e-4f);
    EXPECT_NEAR(p.z, -0.5f, 1e-4f);
    ASSERT_TRUE(r.TrackAt(9.0f, p));  // after the end: where the run ended
    EXPECT_NEAR(p.x, 2.0f, 1e-4f);
}

TEST(ReplayFile, ReadNamesTheFileAndRefusesMissingOrOversizedOnes) {
    const fs::path dir =
        fs::temp_directory_path() / ("vexol-replay-read-" + std::to_string(::getpid()));
    fs::create_directories(dir);
    Replay out;
    std::string why;
    EXPECT_FALSE(ReplayFile::Read(dir / "none.vxr", out, &why));
    EXPECT_NE(why.find("no file"), std::string::npos) << why;
    EXPECT_FALSE(ReplayFile::Read(dir, out, &why));
    EXPECT_NE(why.find("not a file"), std::string::npos) << why;
    {
        std::ofstream big(dir / "big.vxr", std::ios::binary);
        // Seeking to the limit and writing one byte makes a file of kMaxFileBytes + 1, just over
        // what is allowed. The block closes the stream, so the file is complete when Read opens
        // it.
        big.seekp(static_cast<std::streamoff>(ReplayFile::kMaxFileBytes));
        big.put('x');
    }
    EXPECT_FALSE(ReplayFile::Read(dir / "big.vxr", out, &why));
    EXPECT_NE(why.find("more than"), std::string::npos) << why;
    {
        std::ofstream junk(dir / "junk.vxr", std::ios::binary);
        junk << "VXRP but nothing else";
    }
    EXPECT_FALSE(ReplayFile::Read(dir / "junk.vxr", out, &why));
    // rfind from position 0 matches only at the start, so the message has to open with the path.
    EXPECT_EQ(why.rfind((dir / "junk.vxr").string() + ": ", 0), 0u) << why;
    fs::remove_all(dir);
}

}  // namespace
