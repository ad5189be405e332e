#pragma once
// Persistent key-value store for settings and progress: 32-bit ints, floats and UTF-8 texts
// under text keys, kept in one SQLite file in the player's data folder.
//
// File layout (readable with the sqlite3 shell):
//
//   CREATE TABLE prefs(key TEXT PRIMARY KEY NOT NULL,
//                      kind TEXT NOT NULL CHECK(kind IN ('int','float','text')),
//                      value NOT NULL);
//   PRAGMA user_version = 1;
//
//   kind 'int'   -> value is an INTEGER in the 32-bit signed range
//   kind 'float' -> value is a REAL (a float widened to double)
//   kind 'text'  -> value is UTF-8 TEXT
//
//   e.g. sqlite3 ~/.local/share/vexol/prefs.sqlite3 "SELECT key, kind, value FROM prefs"
//
// The file runs in WAL mode with synchronous=FULL: every setter is its own transaction and
// returns only after the commit has been fsync'ed, so an acknowledged write survives a crash
// of the game and also of the machine (power loss, kernel panic), and WAL never leaves a
// half-written file behind. synchronous=NORMAL would also survive a crash of the game (the
// log write reaches the OS before the commit returns) but may drop the last commits when the
// machine goes down; the game writes a handful of values at a time, so the fsync is cheap.
//
// A getter returns the default when the key is missing or was stored as another kind; values
// are never converted between kinds. A setter that writes the value already stored touches
// nothing on disk.
//
// A write that meets another program's lock for longer than a second is kept in memory
// (reads see it at once) and written, in order with later changes, as soon as the lock is
// free, at the latest when the store closes. Several game processes may open one fresh
// folder at the same moment: opening waits for the others' short locks.
//
// A damaged file (not a database, a foreign or broken schema, corrupt pages) is logged, moved
// aside as <file>.damaged-YYYYMMDD-HHMMSS[-N] together with its -wal/-shm, and a fresh store
// takes its place. If no file can be written at all (read-only folder, full disk), the store
// logs it and keeps working in memory for the rest of the session, seeded with whatever the
// old file still holds. A file written by a newer game version is left untouched and the
// session runs in memory. None of this throws.
//
// Several writes that belong together (a level's clear: coins, records, unlocks) go in one
// Batch: they commit together when the outermost Batch ends, and a crash before that leaves
// none of them. Reads inside a batch see its writes.
//
// Not thread-safe: use it from the game's main thread.
#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <string_view>

namespace vx {

class PreferenceStore {
public:
    // Opens (or creates) the store file at `path`, creating its folder if missing.
    explicit PreferenceStore(const std::filesystem::path& path);
    ~PreferenceStore();
    PreferenceStore(const PreferenceStore&) = delete;
    PreferenceStore& operator=(const PreferenceStore&) = delete;

    std::int32_t GetInt(std::string_view key, std::int32_t defaultValue = 0);
    void SetInt(std::string_view key, std::int32_t value);
    float GetFloat(std::string_view key, float defaultValue = 0.0f);
    void SetFloat(std::string_view key, float value);  // NaN is refused (SQLite has no NaN)
    std::string GetString(std::string_view key, std::string_view defaultValue = "");
    void SetString(std::string_view key, std::string_view value);

    bool HasKey(std::string_view key);  // of any kind
    void DeleteKey(std::string_view key);
    void DeleteAll();

    // The file this store was opened on (also when it fell back to memory).
    const std::filesystem::path& Path() const;
    // True when nothing is being saved to disk this session.
    bool InMemory() const;
    // Why nothing is saved (for a message to the player), or empty.
    const std::string& Problem() const;

    // <user data dir>/prefs.sqlite3
    static std::filesystem::path DefaultPath();

    // Writes made while a Batch of this store lives commit as one when the outermost ends.
    // A batch whose commit fails is logged and rolled back (the writes are lost together).
    // A batch that cannot take the file's lock (another program holds it) is logged and its
    // writes go one by one, as outside a batch.
    class Batch {
    public:
        explicit Batch(PreferenceStore& store);
        ~Batch();
        Batch(const Batch&) = delete;
        Batch& operator=(const Batch&) = delete;

    private:
        PreferenceStore& store_;
    };
    bool InBatch() const;

    // The process-wide store. Opened on DefaultPath() at first use unless OpenDefault() chose
    // another file. The returned reference stays valid for the whole process; OpenDefault() and
    // CloseInstance() swap the file underneath it.
    static PreferenceStore& Instance();
    // Points the process-wide store at `path` (empty: DefaultPath()), closing the previous file.
    static void OpenDefault(const std::filesystem::path& path = {});
    // Closes the process-wide file; the next use of Instance() opens DefaultPath() again.
    static void CloseInstance();

private:
    struct Impl;
    PreferenceStore();  // the process-wide instance, opened lazily
    Impl& impl() const;

    mutable std::unique_ptr<Impl> impl_;
};

}  // namespace vx
