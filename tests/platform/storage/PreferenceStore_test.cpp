/*
 * Exercises a key-value store kept in one SQLite file: typed values, durability, recovery from
 * damage, folders it cannot write, lock contention, the process-wide instance and access from the
 * sqlite3 shell. The fixture makes a temporary folder per test and File() names the store in it,
 * so tests share no disk state. A test typically prepares the file through a store or as raw
 * bytes, ends a block to close the store, then opens it again to learn what reached the disk.
 * Recovery is judged from outside, through InMemory(), captured log text and files with
 * ".damaged-" in their names.
 */
#include "platform/storage/PreferenceStore.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <limits>
#include <string>
#include <thread>
#include <vector>

#include <sqlite3.h>

#include "platform/core/Log.h"
#include "platform/core/Paths.h"

namespace fs = std::filesystem;
using vx::PreferenceStore;

namespace {

// A file that cannot be opened reads as an empty string, so a missing file shows up as a failed
// comparison rather than an exception.
std::string ReadBytes(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// The stream's destructor flushes and closes the file on return, so a store opened on the next
// line sees all the bytes. Old content is dropped, even when the new content is shorter.
void WriteBytes(const fs::path& p, const std::string& bytes) {
    std::ofstream out(p, std::ios::binary | std::ios::trunc);
    out << bytes;
}

// Garbage that is clearly not a database, a few pages long.
std::string Garbage(char seed, size_t size = 3 * 4096) {
    std::string s(size, '\0');
    // Multiplication and remainder bind before the addition: seed 'g' (103) gives 103, 134, 165
    // and so on, repeating after 251 bytes. As 251 does not divide 4096, neighbouring pages
    // differ. Different seeds differ at each position, so a test can tell which garbage a kept
    // file holds.
    for (size_t i = 0; i < size; ++i) s[i] = static_cast<char>(seed + i * 31 % 251);
    return s;
}

// A real store file of several pages, closed cleanly. Returns its bytes.
std::string MakeRealFile(const fs::path& file, int keys = 300) {
    {
        // The block closes the store before the bytes are read. With the default 300 keys the
        // values alone take 30000 bytes, more than seven 4096-byte pages, which leaves room to
        // halve the file or replace a page.
        PreferenceStore store(file);
        for (int i = 0; i < keys; ++i)
            store.SetString("Level" + std::to_string(i), std::string(100, 'a' + i % 26));
    }
    // SQLite removes the write-ahead log when the last connection closes cleanly. If one were
    // left, the main file might lack committed values and the returned bytes would not be the
    // whole store.
    EXPECT_FALSE(fs::exists(fs::path(file.string() + "-wal")));
    return ReadBytes(file);
}

// Base for the tests here: owns the temporary folder and undoes process-wide state (the shared
// instance and the user data folder) after each test.
class PreferenceStoreTest : public ::testing::Test {
protected:
    void SetUp() override {
        std::string tmpl = (fs::temp_directory_path() / "vexol-prefs-XXXXXX").string();
        // mkdtemp replaces the six X's inside tmpl itself, so dir_ may take the string only after
        // this call. A fatal failure here skips the test body, but TearDown still runs.
        ASSERT_NE(mkdtemp(tmpl.data()), nullptr);
        dir_ = tmpl;
    }
    void TearDown() override {
        // The shared instance may have a file open in this test's folder, so it is closed before
        // the folder goes and before the next test chooses another path.
        PreferenceStore::CloseInstance();
        vx::Paths::SetUserDataDir({});
        std::error_code ec;
        // A folder without write permission would keep its entries from being deleted, so
        // permissions are given back first. The error codes keep cleanup from throwing when
        // something is already gone.
        for (auto& e : fs::recursive_directory_iterator(dir_, ec))
            if (e.is_directory(ec)) fs::permissions(e.path(), fs::perms::owner_all, ec);
        fs::permissions(dir_, fs::perms::owner_all, ec);
        fs::remove_all(dir_, ec);
    }

    // Just builds the path. Nothing exists there until a test writes bytes or opens a store.
    fs::path File() const { return dir_ / "prefs.sqlite3"; }

    // The files that were moved aside, without their -wal/-shm companions.
    std::vector<fs::path> KeptFiles() const {
        std::vector<fs::path> out;
        // Looks at the top level of dir_ only, so stores that a test puts in subfolders are not
        // counted.
        for (auto& e : fs::directory_iterator(dir_)) {
            const std::string name = e.path().filename().string();
            if (name.find(".damaged-") != std::string::npos && !name.ends_with("-wal") &&
                !name.ends_with("-shm"))
                out.push_back(e.path());
        }
        // Directory order is unspecified, so sorting by path makes the result repeatable. It does
        // not promise the order in which the files were damaged.
        std::sort(out.begin(), out.end());
        return out;
    }

    // The first check demands a store without earlier values, so this cannot run twice on the same
    // store. It leaves 250 and "German" behind, and callers that reopen the file later look for
    // that 250.
    static void ExpectWorks(PreferenceStore& store) {
        EXPECT_FALSE(store.HasKey("Total_coins"));
        store.SetInt("Total_coins", 250);
        store.SetString("CurrentLanguage", "German");
        EXPECT_EQ(store.GetInt("Total_coins"), 250);
        EXPECT_EQ(store.GetString("CurrentLanguage"), "German");
    }

    fs::path dir_;
};

// ---- values ---------------------------------------------------------------------------------

struct IntCase {
    const char* key;
    std::int32_t value;
};
struct FloatCase {
    const char* key;
    float value;
};
// The value is a std::string, unlike the key, because one case builds 100000 characters at run
// time.
struct TextCase {
    const char* key;
    std::string value;
};

// Keys must stay distinct across the three tables, because they go into one store and a later
// write of another kind would replace the earlier value. No value may equal the -99 that the test
// passes as default, or a lost row would pass unnoticed.
const IntCase kInts[] = {
    {"Total_coins", 0},
    {"PlayedTime", 123456},
    {"Negative", -42},
    {"Min", std::numeric_limits<std::int32_t>::min()},
    {"Max", std::numeric_limits<std::int32_t>::max()},
    {"", 7},  // the empty key is a key like any other
    {"it's a \"quoted\" key", 1},
    {"x'); DROP TABLE prefs; --", 2},
    {"Level' OR '1'='1", 3},
    {"ключ🎲", 4},
};
// Each value must come back exactly, with no tolerance. 1e-38f is already below the smallest
// normal float (about 1.18e-38), so it checks gradual underflow along with denorm_min. NaN is left
// out because it never equals itself; it has its own test.
const FloatCase kFloats[] = {
    {"CalibrationX", 0.0f},
    {"CalibrationY", -0.3125f},
    {"Tiny", 1e-38f},
    {"Denormal", std::numeric_limits<float>::denorm_min()},
    {"Huge", std::numeric_limits<float>::max()},
    {"Lowest", std::numeric_limits<float>::lowest()},
    {"Third", 1.0f / 3.0f},
    {"Inf", std::numeric_limits<float>::infinity()},
};
const TextCase kTexts[] = {
    {"CurrentLanguage", "English"},
    {"Empty", ""},
    {"Unicode", "Grüße, 日本語, Ελληνικά, emoji 🎲🏆"},
    {"SkinAvailabilityLong", "-9223372036854775807"},
    {"Sql", "'; DELETE FROM prefs; SELECT '"},
    {"Quotes", "\"double\" and 'single' and `back`"},
    {"Long", std::string(100000, 'z')},
};

TEST_F(PreferenceStoreTest, ValuesSurviveCloseAndReopen) {
    {
        PreferenceStore store(File());
        EXPECT_FALSE(store.InMemory());
        EXPECT_EQ(store.Path(), File());
        for (auto& c : kInts) store.SetInt(c.key, c.value);
        for (auto& c : kFloats) store.SetFloat(c.key, c.value);
        for (auto& c : kTexts) store.SetString(c.key, c.value);
    }
    // A second store on the same path has none of the first one's memory, so these reads prove
    // what was saved.
    PreferenceStore store(File());
    for (auto& c : kInts) EXPECT_EQ(store.GetInt(c.key, -99), c.value) << c.key;
    for (auto& c : kFloats) EXPECT_EQ(store.GetFloat(c.key, -99.0f), c.value) << c.key;
    for (auto& c : kTexts) EXPECT_EQ(store.GetString(c.key, "default"), c.value) << c.key;
    // The SQL-looking keys did not touch the other rows.
    EXPECT_TRUE(store.HasKey("Total_coins"));
}

TEST_F(PreferenceStoreTest, OverwriteKeepsTheLastValue) {
    PreferenceStore store(File());
    store.SetInt("Current_Lives", 20);
    store.SetInt("Current_Lives", 19);
    store.SetInt("Current_Lives", 19);  // same value again
    EXPECT_EQ(store.GetInt("Current_Lives"), 19);
    store.SetFloat("CalibrationX", 0.5f);
    store.SetFloat("CalibrationX", -0.25f);
    EXPECT_EQ(store.GetFloat("CalibrationX"), -0.25f);
    store.SetString("CurrentLanguage", "French");
    store.SetString("CurrentLanguage", "");
    // The default "x" separates a stored empty string from a missing key: a store that treated ""
    // as absent would return "x".
    EXPECT_EQ(store.GetString("CurrentLanguage", "x"), "");
}

TEST_F(PreferenceStoreTest, MissingKeysReadTheDefaults) {
    PreferenceStore store(File());
    EXPECT_EQ(store.GetInt("Level7_hiscore"), 0);
    EXPECT_EQ(store.GetFloat("CalibrationX"), 0.0f);
    EXPECT_EQ(store.GetString("CurrentLanguage"), "");
    // The same keys are asked again with other defaults, so a default remembered from the first
    // read would fail here.
    EXPECT_EQ(store.GetInt("Level7_hiscore", -5), -5);
    EXPECT_EQ(store.GetFloat("CalibrationX", 2.5f), 2.5f);
    EXPECT_EQ(store.GetString("CurrentLanguage", "English"), "English");
    EXPECT_FALSE(store.HasKey("Level7_hiscore"));
    // Reading does not create the key.
    EXPECT_FALSE(store.HasKey("CurrentLanguage"));
}

TEST_F(PreferenceStoreTest, AnotherKindReadsTheDefault) {
    PreferenceStore store(File());
    store.SetInt("int", 12);
    store.SetFloat("float", 12.0f);
    store.SetString("text", "12");

    // The values would convert without loss (12, 12.0 and "12"), yet a read of another kind must
    // give the default. The defaults -1 and "d" make a silent conversion visible.
    EXPECT_EQ(store.GetFloat("int", -1.0f), -1.0f);
    EXPECT_EQ(store.GetString("int", "d"), "d");
    EXPECT_EQ(store.GetInt("float", -1), -1);
    EXPECT_EQ(store.GetString("float", "d"), "d");
    EXPECT_EQ(store.GetInt("text", -1), -1);
    EXPECT_EQ(store.GetFloat("text", -1.0f), -1.0f);

    // Writing another kind replaces the key's kind.
    store.SetString("int", "now text");
    EXPECT_EQ(store.GetInt("int", -1), -1);
    EXPECT_EQ(store.GetString("int"), "now text");
}

TEST_F(PreferenceStoreTest, NanIsNotSaved) {
    vx::Log::Capture log;
    PreferenceStore store(File());
    store.SetFloat("CalibrationX", 0.75f);
    store.SetFloat("CalibrationX", std::nanf(""));
    // The refused write must leave the previous 0.75 in place, neither erasing the key nor storing
    // a null.
    EXPECT_EQ(store.GetFloat("CalibrationX"), 0.75f);
    EXPECT_TRUE(log.Contains("[warning]"));
}

TEST_F(PreferenceStoreTest, DeleteKeyAndDeleteAll) {
    {
        PreferenceStore store(File());
        store.SetInt("Level1", 1);
        store.SetFloat("CalibrationX", 0.5f);
        store.SetString("CurrentLanguage", "Spanish");
        EXPECT_TRUE(store.HasKey("Level1"));
        EXPECT_TRUE(store.HasKey("CalibrationX"));
        EXPECT_TRUE(store.HasKey("CurrentLanguage"));

        store.DeleteKey("Level1");
        // Deleting a key that was never written must have no effect on the others; the check on
        // CalibrationX below covers that.
        store.DeleteKey("NeverWritten");
        EXPECT_FALSE(store.HasKey("Level1"));
        EXPECT_EQ(store.GetInt("Level1", -1), -1);
        EXPECT_TRUE(store.HasKey("CalibrationX"));
    }
    {
        PreferenceStore store(File());
        EXPECT_FALSE(store.HasKey("Level1"));  // the delete was saved too
        EXPECT_EQ(store.GetString("CurrentLanguage"), "Spanish");
        // Run in a second session, so it has to erase rows loaded from disk and not just values
        // written through this object.
        store.DeleteAll();
        EXPECT_FALSE(store.HasKey("CalibrationX"));
        EXPECT_FALSE(store.HasKey("CurrentLanguage"));
        store.SetInt("Total_coins", 5);  // usable after erasing
    }
    PreferenceStore store(File());
    EXPECT_FALSE(store.HasKey("CurrentLanguage"));
    EXPECT_EQ(store.GetInt("Total_coins"), 5);
}

// ---- durability -----------------------------------------------------------------------------

TEST_F(PreferenceStoreTest, WriteIsSeenByAnotherStoreWithoutClosing) {
    PreferenceStore writer(File());
    writer.SetInt("Total_coins", 40);
    PreferenceStore reader(File());
    EXPECT_EQ(reader.GetInt("Total_coins"), 40);
    writer.SetInt("Total_coins", 41);
    writer.DeleteKey("Nothing");
    // The reader has already returned 40 for this key, so a value cached without checking the file
    // would fail here.
    EXPECT_EQ(reader.GetInt("Total_coins"), 41);
    // The roles are swapped to show that neither store owns the file: both may write, and each
    // sees the other's writes.
    reader.SetString("CurrentLanguage", "Italian");
    EXPECT_EQ(writer.GetString("CurrentLanguage"), "Italian");
}

TEST_F(PreferenceStoreTest, WriteSurvivesAKilledProcess) {
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        // No destructor, no close, no checkpoint: the process just dies after the write.
        auto* store = new PreferenceStore(File());
        store->SetInt("Total_coins", 777);
        store->SetString("CurrentLanguage", "Dutch");
        // SIGKILL cannot be caught, so no destructor or exit handler runs. What the parent finds
        // afterwards was handed to the operating system by the Set calls themselves.
        raise(SIGKILL);
        // A guard in case raise returns: the child must not run on into the parent's test code.
        // WIFSIGNALED below would then fail, because the child exited normally.
        _exit(1);
    }
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFSIGNALED(status));
    PreferenceStore store(File());
    EXPECT_EQ(store.GetInt("Total_coins"), 777);
    EXPECT_EQ(store.GetString("CurrentLanguage"), "Dutch");
}

TEST_F(PreferenceStoreTest, BatchCommitsItsWritesTogetherWhenTheOutermostEnds) {
    PreferenceStore writer(File());
    // Opened before the batch starts, so this second connection can watch when the batch's writes
    // become visible.
    PreferenceStore reader(File());
    writer.SetInt("Total_coins", 1);
    {
        PreferenceStore::Batch outer(writer);
        writer.SetInt("Total_coins", 2);
        {
            PreferenceStore::Batch inner(writer);
            writer.SetInt("Level2", 1);
        }
        // The inner batch has ended but the outer is still open. A store that committed at the
        // first end would show the reader Level2 and the value 2 too early.
        EXPECT_TRUE(writer.InBatch());
        EXPECT_EQ(writer.GetInt("Total_coins"), 2);  // the batch reads its own writes
        EXPECT_EQ(reader.GetInt("Total_coins"), 1);  // nobody else sees them yet
        EXPECT_FALSE(reader.HasKey("Level2"));
    }
    // The outer batch's destructor has run by now, so both writes, including the one made inside
    // the inner batch, must be visible together.
    EXPECT_FALSE(writer.InBatch());
    EXPECT_EQ(reader.GetInt("Total_coins"), 2);
    EXPECT_EQ(reader.GetInt("Level2"), 1);
}

TEST_F(PreferenceStoreTest, AKillInsideABatchLeavesNoneOfItsWrites) {
    // Killed inside the batch: the file opens and holds the values from before it; killed
    // right after the batch ended: all of it.
    for (bool endBatch : {false, true}) {
        SCOPED_TRACE(endBatch ? "killed after the batch" : "killed inside the batch");
        // File().parent_path() is dir_ itself, so the whole test folder goes, with any log left by
        // the killed child of the first pass. The store opened next has to create the folder
        // again.
        fs::remove_all(File().parent_path());
        {
            PreferenceStore before(File());
            before.SetInt("Total_coins", 10);
        }
        const pid_t child = fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            auto* store = new PreferenceStore(File());
            // Allocated with new so that its end is explicit: the delete below ends the batch, and
            // without it SIGKILL leaves the batch open.
            auto* batch = new PreferenceStore::Batch(*store);
            store->SetInt("Total_coins", 34);
            store->SetInt("Level2", 1);
            store->SetInt("Level1_hiscore", 12);
            if (endBatch) delete batch;
            raise(SIGKILL);
            _exit(1);
        }
        int status = 0;
        ASSERT_EQ(waitpid(child, &status, 0), child);
        ASSERT_TRUE(WIFSIGNALED(status));
        PreferenceStore store(File());
        // For endBatch false the old 10 must remain and both new keys be absent; for true all
        // three writes must be there. A mixture would mean that the batch was split.
        EXPECT_EQ(store.GetInt("Total_coins"), endBatch ? 34 : 10);
        EXPECT_EQ(store.HasKey("Level2"), endBatch);
        EXPECT_EQ(store.HasKey("Level1_hiscore"), endBatch);
    }
}

// ---- damaged files --------------------------------------------------------------------------

struct DamageCase {
    const char* name;
    // A plain function pointer, so the lambdas in the table may not capture anything. The returned
    // bytes are what the file set aside must match exactly.
    std::string (*make)(const fs::path& file);  // writes the damaged file, returns its bytes
};

class DamagedFileTest : public PreferenceStoreTest,
                        public ::testing::WithParamInterface<DamageCase> {};

const DamageCase kDamage[] = {
    {"Garbage",
     [](const fs::path& file) {
         WriteBytes(file, Garbage('g'));
         return ReadBytes(file);
     }},
    {"ShortGarbage",
     [](const fs::path& file) {
         // Five bytes are fewer than SQLite's 100-byte header, which makes this a different case
         // from a full-sized file with wrong content.
         WriteBytes(file, "hello");
         return ReadBytes(file);
     }},
    {"TruncatedDatabase",
     [](const fs::path& file) {
         std::string bytes = MakeRealFile(file);
         // The intact header still records the full page count, so the file looks like a database
         // whose second half is missing.
         bytes.resize(bytes.size() / 2);
         WriteBytes(file, bytes);
         return bytes;
     }},
    {"CorruptPage",
     [](const fs::path& file) {
         std::string bytes = MakeRealFile(file);
         const std::string junk = Garbage('p', 4096);
         // With 4096-byte pages, page 2 covers offsets 4096 to 8191. Replacing it with the same
         // length keeps the file size and the header valid, so a check of the header alone would
         // not notice.
         bytes.replace(4096, 4096, junk);  // page 2, below the intact header page
         WriteBytes(file, bytes);
         return bytes;
     }},
    {"ForeignDatabase",
     [](const fs::path& file) {
         std::string bytes = MakeRealFile(file);
         // SQLite keeps user_version as a big-endian number at offsets 60 to 63, so byte 63 is its
         // lowest byte. Clearing it turns the store's version 1 into 0.
         bytes[63] = 0;  // user_version 0 but tables present: not one of ours
         WriteBytes(file, bytes);
         return bytes;
     }},
};

TEST_P(DamagedFileTest, IsKeptAsideAndAFreshStoreStarts) {
    // The damaged file is made before the log capture starts, so messages from the store that
    // built it cannot satisfy the checks below.
    const std::string original = GetParam().make(File());
    vx::Log::Capture log;
    {
        PreferenceStore store(File());
        EXPECT_FALSE(store.InMemory());
        ExpectWorks(store);
    }
    auto kept = KeptFiles();
    ASSERT_EQ(kept.size(), 1u);
    // The whole file must be preserved byte for byte, so that its contents could still be examined
    // or rescued.
    EXPECT_EQ(ReadBytes(kept[0]), original);
    EXPECT_TRUE(log.Contains("[error]"));
    EXPECT_TRUE(log.Contains(File().string())) << log.Text();
    EXPECT_TRUE(log.Contains(kept[0].string())) << log.Text();

    // The fresh file is a good store of its own.
    log.Clear();
    PreferenceStore store(File());
    EXPECT_EQ(store.GetInt("Total_coins"), 250);
    EXPECT_FALSE(log.Contains("[error]")) << log.Text();
}

// The name function returns each case's name for use in the test's name, so names in the table
// must be unique and made of letters and digits.
INSTANTIATE_TEST_SUITE_P(Cases, DamagedFileTest, ::testing::ValuesIn(kDamage),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(PreferenceStoreTest, DamagedFileTakesItsLogAlong) {
    const fs::path wal = File().string() + "-wal";
    WriteBytes(File(), Garbage('m'));
    // The log is garbage too. It must move away with the main file, or SQLite would find a foreign
    // log beside the fresh database.
    WriteBytes(wal, Garbage('w', 5000));
    {
        PreferenceStore store(File());
        ExpectWorks(store);
    }
    auto kept = KeptFiles();
    ASSERT_EQ(kept.size(), 1u);
    // The kept log carries the kept file's name plus "-wal", the pairing SQLite expects.
    // KeptFiles() leaves such companions out, hence the count of one above.
    EXPECT_EQ(ReadBytes(kept[0].string() + "-wal"), Garbage('w', 5000));
    PreferenceStore store(File());
    EXPECT_EQ(store.GetInt("Total_coins"), 250);
}

TEST_F(PreferenceStoreTest, SecondDamageDoesNotOverwriteTheFirstKeptFile) {
    WriteBytes(File(), Garbage('a'));
    { PreferenceStore store(File()); }
    WriteBytes(File(), Garbage('b'));
    { PreferenceStore store(File()); }
    WriteBytes(File(), Garbage('c'));
    {
        PreferenceStore store(File());
        ExpectWorks(store);
    }
    auto kept = KeptFiles();
    ASSERT_EQ(kept.size(), 3u);
    std::vector<std::string> contents;
    for (auto& k : kept) contents.push_back(ReadBytes(k));
    // The order of the kept names need not follow the order of damage, so contents are compared as
    // a set. Each begins with its seed letter, which makes the sorted order a, b, c.
    std::sort(contents.begin(), contents.end());
    EXPECT_EQ(contents, (std::vector<std::string>{Garbage('a'), Garbage('b'), Garbage('c')}));
}

// Overwrites a file in place, as another program scribbling over it would.
void Scribble(const fs::path& p, char fill) {
    const auto size = fs::file_size(p);
    // Opening for both input and output keeps the existing content and length; output alone would
    // truncate. The path still names the same file, so a store that has it open meets the damage.
    std::fstream f(p, std::ios::binary | std::ios::in | std::ios::out);
    f << std::string(size, fill);
}

TEST_F(PreferenceStoreTest, DamageWhileRunningIsRepairedOnTheNextWrite) {
    struct Case {
        const char* name;
        bool mainFile;  // false: only the log and its index are lost
    };
    for (const Case c : {Case{"everything", true}, Case{"log", false}}) {
        SCOPED_TRACE(c.name);
        // Each case has its own file name, so that the check after the loop can tell which one was
        // set aside.
        const fs::path file = dir_ / (std::string(c.name) + ".sqlite3");
        PreferenceStore store(file);
        for (int i = 0; i < 50; ++i) store.SetInt("Level" + std::to_string(i), i);
        vx::Log::Capture log;
        // The store is still open here, so the damage happens under a live connection and the
        // SetInt below is the first call to meet it.
        if (c.mainFile) Scribble(file, 'G');
        Scribble(file.string() + "-wal", 'W');
        Scribble(file.string() + "-shm", '\0');

        store.SetInt("Total_coins", 60);
        EXPECT_FALSE(store.InMemory());
        EXPECT_EQ(store.GetInt("Total_coins"), 60);
        EXPECT_TRUE(log.Contains("[error]"));
        // Reads through a second store while the first is open, which proves that the repaired
        // store writes to the file at this path and not just to memory.
        PreferenceStore reopened(file);
        EXPECT_EQ(reopened.GetInt("Total_coins"), 60);
    }
    // Only the file that was really damaged is kept.
    auto kept = KeptFiles();
    ASSERT_EQ(kept.size(), 1u);
    // rfind with position 0 can match only at the start, so this asks whether the name begins with
    // the prefix. A kept "log.sqlite3" would fail here or in the count above.
    EXPECT_EQ(kept[0].filename().string().rfind("everything.sqlite3.damaged-", 0), 0u);
}

TEST_F(PreferenceStoreTest, NewerFileIsLeftUntouched) {
    std::string bytes = MakeRealFile(File(), 5);
    // Sets the lowest byte of user_version, so the file is otherwise valid but claims version 9
    // instead of 1.
    bytes[63] = 9;  // user_version 9
    WriteBytes(File(), bytes);
    vx::Log::Capture log;
    {
        PreferenceStore store(File());
        EXPECT_TRUE(store.InMemory());
        ExpectWorks(store);
    }
    EXPECT_TRUE(log.Contains("[error]"));
    EXPECT_TRUE(KeptFiles().empty());
    // Neither the open nor the writes in ExpectWorks may change the file: a newer format is not
    // damage, so it is not set aside or rewritten.
    EXPECT_EQ(ReadBytes(File()), bytes);
}

// ---- no writable file -----------------------------------------------------------------------

TEST_F(PreferenceStoreTest, UncreatableFolderFallsBackToMemory) {
    WriteBytes(dir_ / "file", "x");  // a file where the folder should be: fails even for root
    vx::Log::Capture log;
    PreferenceStore store(dir_ / "file" / "sub" / "prefs.sqlite3");
    EXPECT_TRUE(store.InMemory());
    ExpectWorks(store);
    store.DeleteAll();
    EXPECT_FALSE(store.HasKey("Total_coins"));
    EXPECT_TRUE(log.Contains("[error]"));
    EXPECT_TRUE(log.Contains((dir_ / "file" / "sub" / "prefs.sqlite3").string())) << log.Text();
}

// Folder permissions do not bind root: as root the test runs as "nobody" (the effective
// user only, given back afterwards), in a folder that user owns.
class ReadOnlyFolderTest : public PreferenceStoreTest {
protected:
    static constexpr uid_t kNobody = 65534;
    void SetUp() override {
        PreferenceStoreTest::SetUp();
        if (geteuid() == 0) {
            // Ownership must change while the process is still root. The group goes before the
            // user, because after seteuid the process no longer has the right to change its group.
            ASSERT_EQ(chown(dir_.c_str(), kNobody, kNobody), 0);
            ASSERT_EQ(setegid(kNobody), 0);
            ASSERT_EQ(seteuid(kNobody), 0);
            asNobody_ = true;
        }
    }
    void TearDown() override {
        if (asNobody_) {
            // The reverse order of SetUp: the real and saved user ids are still 0, so root can be
            // taken back, and only then may the group be restored.
            EXPECT_EQ(seteuid(0), 0);
            EXPECT_EQ(setegid(0), 0);
        }
        PreferenceStoreTest::TearDown();
    }
    // Read and execute still allow listing the folder and opening files in it, but not creating,
    // renaming or deleting entries. So SQLite cannot make its -wal or -shm files here, and a
    // damaged file cannot be moved.
    void MakeReadOnly() { fs::permissions(dir_, fs::perms::owner_read | fs::perms::owner_exec); }

private:
    bool asNobody_ = false;
};

// Committed values that only the log holds (no -shm beside it, as a copied or restored
// folder has) are read too.
TEST_F(ReadOnlyFolderTest, ValuesOnlyInTheLogAreRead) {
    {
        // A checkpoint would move the values into the file: keep them in the log by copying
        // the files while the writer still holds them open.
        PreferenceStore store(dir_ / "live" / "prefs.sqlite3");
        store.SetInt("Total_coins", 5);
        // Two writes to one key make the log hold 5 and then 77. A reader must apply the log up to
        // its last commit to get 77.
        store.SetInt("Total_coins", 77);
        store.SetString("CurrentLanguage", "Español");
        const fs::path wal = dir_ / "live" / "prefs.sqlite3-wal";
        ASSERT_TRUE(fs::exists(wal));
        // Both files are copied while the store is open and idle. Closing it afterwards affects
        // the originals in "live" and not these copies.
        fs::copy_file(dir_ / "live" / "prefs.sqlite3", File());
        fs::copy_file(wal, dir_ / "prefs.sqlite3-wal");
    }
    fs::remove_all(dir_ / "live");
    MakeReadOnly();
    PreferenceStore store(File());
    EXPECT_TRUE(store.InMemory());
    EXPECT_EQ(store.GetInt("Total_coins"), 77);
    EXPECT_EQ(store.GetString("CurrentLanguage"), "Español");
}

TEST_F(ReadOnlyFolderTest, NewStoreRunsInMemory) {
    MakeReadOnly();
    vx::Log::Capture log;
    PreferenceStore store(File());
    EXPECT_TRUE(store.InMemory());
    ExpectWorks(store);
    EXPECT_TRUE(log.Contains("[error]"));
    EXPECT_FALSE(fs::exists(File()));
}

TEST_F(ReadOnlyFolderTest, SavedValuesAreStillReadAndTheFileIsKept) {
    {
        PreferenceStore store(File());
        store.SetInt("Total_coins", 90);
        store.SetString("CurrentLanguage", "Polish");
    }
    // Taken after the store closed, so it is the finished file that the later comparison needs.
    const std::string bytes = ReadBytes(File());
    MakeReadOnly();
    vx::Log::Capture log;
    {
        PreferenceStore store(File());
        EXPECT_TRUE(store.InMemory());
        EXPECT_EQ(store.GetInt("Total_coins"), 90);
        EXPECT_EQ(store.GetString("CurrentLanguage"), "Polish");
        // The new value lives in memory for this session: it reads back as 91, while the file,
        // compared below, still holds 90.
        store.SetInt("Total_coins", 91);
        EXPECT_EQ(store.GetInt("Total_coins"), 91);
        EXPECT_TRUE(log.Contains("[error]"));
    }
    EXPECT_EQ(ReadBytes(File()), bytes);
    EXPECT_TRUE(KeptFiles().empty());
}

TEST_F(ReadOnlyFolderTest, DamagedFileThatCannotBeMovedIsKept) {
    WriteBytes(File(), Garbage('r'));
    MakeReadOnly();
    vx::Log::Capture log;
    {
        PreferenceStore store(File());
        EXPECT_TRUE(store.InMemory());
        ExpectWorks(store);
    }
    EXPECT_TRUE(log.Contains("[error]"));
    // The damaged file stays under its own name. Failing to move it must not lead to overwriting
    // or deleting it.
    EXPECT_EQ(ReadBytes(File()), Garbage('r'));
}

// ---- several processes and locks ----------------------------------------------------------

// Game processes started together on a fresh folder (a player double-clicks, a tool runs):
// every one of them saves on disk, none falls back to memory.
TEST_F(PreferenceStoreTest, ProcessesOpeningAFreshFolderTogetherAllSave) {
    constexpr int kProcesses = 80;
    // A starting gate: children block reading the pipe, and the end of file releases them
    // together, which makes collisions on the missing folder and file more likely.
    int go[2];
    ASSERT_EQ(pipe(go), 0);
    std::vector<pid_t> children;
    for (int i = 0; i < kProcesses; ++i) {
        pid_t pid = fork();
        ASSERT_GE(pid, 0);
        if (pid == 0) {
            // The child inherits the write end as well. Unless it closes its own copy, the read
            // below would never see the end of file, even after the parent closes the pipe.
            close(go[1]);
            char c;
            (void)!read(go[0], &c, 1);  // all start when the parent closes the pipe
            bool inMemory;
            {
                PreferenceStore store(dir_ / "fresh" / "prefs.sqlite3");
                store.SetInt("process" + std::to_string(i), i + 1);
                // Read while the store exists; the block then closes the store before _exit, which
                // runs no destructors for local objects.
                inMemory = store.InMemory();
            }
            _exit(inMemory ? 3 : 0);
        }
        children.push_back(pid);
    }
    close(go[0]);
    close(go[1]);
    int inMemory = 0;
    for (pid_t pid : children) {
        int status = 0;
        waitpid(pid, &status, 0);
        ASSERT_TRUE(WIFEXITED(status));
        // Exit code 3 means that the child fell back to memory, so the sum counts such children.
        inMemory += WEXITSTATUS(status) == 3;
    }
    EXPECT_EQ(inMemory, 0);
    PreferenceStore store(dir_ / "fresh" / "prefs.sqlite3");
    // Process i saved i + 1, so process 0 saved 1. A missing key reads as 0 and never counts as
    // saved.
    int saved = 0;
    for (int i = 0; i < kProcesses; ++i)
        saved += store.GetInt("process" + std::to_string(i)) == i + 1;
    EXPECT_EQ(saved, kProcesses);
}

// Another program holds the write lock longer than a write waits: the value is read back at
// once and reaches the file when the lock is let go.
TEST_F(PreferenceStoreTest, WriteThatMeetsALongLockIsKeptAndLandsLater) {
    PreferenceStore store(File());
    store.SetInt("Total_coins", 1);
    sqlite3* other = nullptr;
    ASSERT_EQ(sqlite3_open(File().c_str(), &other), SQLITE_OK);
    // BEGIN IMMEDIATE takes the write lock at once, without needing a write of its own. In WAL
    // mode readers are not blocked by it, so the store can still read the file.
    ASSERT_EQ(sqlite3_exec(other, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr), SQLITE_OK);
    {
        vx::Log::Capture log;
        store.SetInt("Total_coins", 2);
        store.SetString("CurrentLanguage", "Español");
        store.DeleteKey("Gone");
        // The lock is still held, so these values cannot come from the file: the store must answer
        // from the writes it is keeping back.
        EXPECT_EQ(store.GetInt("Total_coins"), 2);
        EXPECT_EQ(store.GetString("CurrentLanguage"), "Español");
        EXPECT_TRUE(log.Contains("busy")) << log.Text();
    }
    sqlite3_exec(other, "COMMIT", nullptr, nullptr, nullptr);
    sqlite3_close(other);
    EXPECT_EQ(store.GetInt("Total_coins"), 2);  // the next use writes what waited
    // A separate store is needed for the proof, because the first one could still be answering
    // from waiting writes.
    PreferenceStore reader(File());
    EXPECT_EQ(reader.GetInt("Total_coins"), 2);
    EXPECT_EQ(reader.GetString("CurrentLanguage"), "Español");
}

// What still waits for a lock when the store closes is written before it goes.
TEST_F(PreferenceStoreTest, WaitingWriteIsSavedOnClose) {
    // The connection and the thread are declared outside the block because both must outlive the
    // store, whose closing is what is tested.
    sqlite3* other = nullptr;
    std::thread release;
    {
        PreferenceStore store(File());
        ASSERT_EQ(sqlite3_open(File().c_str(), &other), SQLITE_OK);
        ASSERT_EQ(sqlite3_exec(other, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr), SQLITE_OK);
        store.SetInt("Level1_stars", 3);
        // The lock goes while the store closes.
        release = std::thread([other] {
            // The thread starts as the last step of the block, so the store's destructor begins
            // while the lock is held and must wait up to about 300 ms for it.
            std::this_thread::sleep_for(std::chrono::milliseconds(300));
            sqlite3_exec(other, "COMMIT", nullptr, nullptr, nullptr);
        });
    }
    // The thread uses the connection, so it must finish before the connection is closed and before
    // its std::thread object is destroyed.
    release.join();
    sqlite3_close(other);
    PreferenceStore reader(File());
    EXPECT_EQ(reader.GetInt("Level1_stars"), 3);
}

// ---- the process-wide store -----------------------------------------------------------------

TEST_F(PreferenceStoreTest, InstanceFollowsTheUserDataFolder) {
    vx::Paths::SetUserDataDir(dir_ / "data");
    // An instance left open would keep its old path, so it is closed after the folder is set, and
    // the next Instance() call picks up the new one.
    PreferenceStore::CloseInstance();
    PreferenceStore& prefs = PreferenceStore::Instance();
    EXPECT_EQ(prefs.Path(), dir_ / "data" / "prefs.sqlite3");
    prefs.SetInt("Sound", 1);
    EXPECT_TRUE(fs::exists(dir_ / "data" / "prefs.sqlite3"));

    // OpenDefault points the same object at another file; the reference stays good.
    PreferenceStore::OpenDefault(dir_ / "other.sqlite3");
    EXPECT_EQ(&PreferenceStore::Instance(), &prefs);
    EXPECT_EQ(prefs.Path(), dir_ / "other.sqlite3");
    EXPECT_FALSE(prefs.HasKey("Sound"));
    prefs.SetInt("Music", 0);

    // After closing, the next use opens the default file again.
    PreferenceStore::CloseInstance();
    // Goes through the old reference without calling Instance(), so the object itself must reopen
    // the file on use. Sound was saved there as 1, while Music went to the other file.
    EXPECT_EQ(prefs.GetInt("Sound"), 1);
    EXPECT_FALSE(prefs.HasKey("Music"));
    PreferenceStore::OpenDefault();
    EXPECT_EQ(prefs.Path(), dir_ / "data" / "prefs.sqlite3");
}

// ---- tools ----------------------------------------------------------------------------------

// Runs the sqlite3 shell on `file`; empty when the shell is not installed.
std::string Shell(const fs::path& file, const std::string& sql) {
    // The shell sees the path in single quotes and the SQL in double quotes, so the SQL may use
    // single quotes but not double quotes, dollar signs or backticks. Error text is joined to the
    // output, so a refused statement returns something.
    const std::string cmd = "sqlite3 '" + file.string() + "' \"" + sql + "\" 2>&1";
    std::string out;
    if (FILE* p = popen(cmd.c_str(), "r")) {
        char buf[512];
        while (size_t n = fread(buf, 1, sizeof buf, p)) out.append(buf, n);
        pclose(p);
    }
    return out;
}

TEST_F(PreferenceStoreTest, FileIsReadableAndWritableWithTheSqliteShell) {
    if (std::system("sqlite3 -version >/dev/null 2>&1") != 0)
        GTEST_SKIP() << "no sqlite3 shell installed";
    // The store stays open throughout, so the shell works as a second process on a live file, in
    // both directions.
    PreferenceStore store(File());
    store.SetInt("Total_coins", -3);
    store.SetFloat("CalibrationX", 0.5f);
    store.SetString("CurrentLanguage", "English");
    EXPECT_EQ(Shell(File(), "PRAGMA user_version"), "1\n");
    EXPECT_EQ(Shell(File(), "PRAGMA journal_mode"), "wal\n");
    EXPECT_EQ(Shell(File(), "SELECT key, kind, typeof(value), value FROM prefs ORDER BY key"),
              "CalibrationX|float|real|0.5\n"
              "CurrentLanguage|text|text|English\n"
              "Total_coins|int|integer|-3\n");

    // Rows a tool writes are read as long as they fit their kind.
    Shell(File(),
          "INSERT INTO prefs VALUES('Skin5','int',1), ('Big','int',4294967296),"
          " ('Whole','float',3)");
    // A successful INSERT prints nothing, so output here means that the row was refused.
    EXPECT_NE(Shell(File(), "INSERT INTO prefs VALUES('Wrong','kind',1)"), "");
    EXPECT_EQ(store.GetInt("Skin5"), 1);
    // 4294967296 is 2 to the 32nd and does not fit 32 bits. Cutting it down would give 0, so
    // getting -1 shows that the row is treated as unreadable and the default is used.
    EXPECT_EQ(store.GetInt("Big", -1), -1);
    // The tool wrote the whole number 3 under the kind float; it must read as 3.0 and not be
    // rejected for lacking a fraction.
    EXPECT_EQ(store.GetFloat("Whole"), 3.0f);
    EXPECT_FALSE(store.HasKey("Wrong"));  // refused by the table's CHECK
}

}  // namespace
