// The store in one file: opening and repair, the in-memory fallbacks, the writes that wait
// for another program's lock and the batches all work on one connection's state.
#include "platform/storage/PreferenceStore.h"

#include <fcntl.h>  // AT_FDCWD
#include <sqlite3.h>
#include <unistd.h>  // getpid

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cfloat>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <limits>
#include <optional>
#include <random>
#include <thread>
#include <utility>
#include <variant>
#include <vector>

#include "platform/core/Log.h"
#include "platform/core/Paths.h"

namespace vx {
namespace fs = std::filesystem;

namespace {

// How long a write waits for another process (a tool) that holds the write lock. A write
// that still meets the lock is kept in memory and written later.
constexpr int kBusyTimeoutMs = 1000;
// Opening retries while other processes create or convert the same file; then the store
// gives up on the file for the session.
constexpr int kOpenAttempts = 60;
constexpr int kOpenBackoffMaxMs = 250;
// What waits for the lock when the store closes is given this long to land.
constexpr int kCloseTimeoutMs = 10000;
constexpr int kSchemaVersion = 1;

constexpr const char* kCreateSchema =
    "BEGIN IMMEDIATE;"
    "CREATE TABLE IF NOT EXISTS prefs(key TEXT PRIMARY KEY NOT NULL,"
    " kind TEXT NOT NULL CHECK(kind IN ('int','float','text')), value NOT NULL);"
    "PRAGMA user_version = 1;"
    "COMMIT;";

// Rewriting the stored value (same kind, same value) changes no page, so the commit writes
// nothing and costs no fsync: callers may save the same setting over and over.
constexpr const char* kPutSql =
    "INSERT INTO prefs(key, kind, value) VALUES(?1, ?2, ?3) ON CONFLICT(key) DO UPDATE SET"
    " kind = excluded.kind, value = excluded.value"
    " WHERE prefs.kind IS NOT excluded.kind OR prefs.value IS NOT excluded.value";
constexpr const char* kGetSql = "SELECT kind, value FROM prefs WHERE key = ?1";
constexpr const char* kHasSql = "SELECT 1 FROM prefs WHERE key = ?1";
constexpr const char* kDeleteSql = "DELETE FROM prefs WHERE key = ?1";
constexpr const char* kDeleteAllSql = "DELETE FROM prefs";

constexpr std::string_view kInt = "int";
constexpr std::string_view kFloat = "float";
constexpr std::string_view kText = "text";

// Another connection holds a lock: the same statement succeeds later.
bool IsBusyCode(int rc) {
    const int primary = rc & 0xff;
    return primary == SQLITE_BUSY || primary == SQLITE_LOCKED;
}

bool IsDamageCode(int rc) {
    const int primary = rc & 0xff;
    return primary == SQLITE_CORRUPT || primary == SQLITE_NOTADB;
}

// Errors after which this file cannot take writes any more this session.
bool IsUnwritableCode(int rc) {
    switch (rc & 0xff) {
        case SQLITE_IOERR:
        case SQLITE_FULL:
        case SQLITE_READONLY:
        case SQLITE_CANTOPEN:
        case SQLITE_PERM:
            return true;
        default:
            return false;
    }
}

std::string OneLine(std::string s) {
    for (char& c : s)
        if (c == '\n' || c == '\r') c = ' ';
    return s;
}

// Built by appending: GCC 12 at -O2 warns falsely (-Wrestrict) on "'" + string.
std::string Quoted(const fs::path& p) {
    std::string out(1, '\'');
    out += p.string();
    out += '\'';
    return out;
}

fs::path WithSuffix(const fs::path& p, std::string_view suffix) {
    fs::path out = p;
    out += std::string(suffix);
    return out;
}

bool Exists(const fs::path& p) {
    std::error_code ec;
    return fs::exists(fs::symlink_status(p, ec));
}

// Renames without ever replacing an existing file. Returns 0 or an errno value.
int RenameNoReplace(const fs::path& from, const fs::path& to) {
#if defined(__linux__) && defined(RENAME_NOREPLACE)
    if (::renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), RENAME_NOREPLACE) == 0) return 0;
    if (errno != EINVAL && errno != ENOSYS) return errno;
#endif
    // Filesystems without RENAME_NOREPLACE: check, then rename.
    if (Exists(to)) return EEXIST;
    return std::rename(from.c_str(), to.c_str()) == 0 ? 0 : errno;
}

std::string TimeStamp() {
    std::time_t now = std::time(nullptr);
    std::tm tm{};
    localtime_r(&now, &tm);
    char buf[32];
    std::strftime(buf, sizeof buf, "%Y%m%d-%H%M%S", &tm);
    return buf;
}

// "file:" URI for a path, so that '?' or '#' in a folder name stays part of the name.
std::string FileUri(const fs::path& p, std::string_view query) {
    static const char* hex = "0123456789ABCDEF";
    std::string uri = "file:";
    for (unsigned char c : p.string()) {
        if (std::isalnum(c) || c == '/' || c == '-' || c == '_' || c == '.' || c == '~') {
            uri += static_cast<char>(c);
        } else {
            uri += '%';
            uri += hex[c >> 4];
            uri += hex[c & 15];
        }
    }
    uri += '?';
    uri += query;
    return uri;
}

// Copies a whole database into `dst` (an empty in-memory one).
bool CopyDatabase(sqlite3* src, sqlite3* dst) {
    // An in-memory target must use the source's page size.
    sqlite3_stmt* st = nullptr;
    int pageSize = 0;
    if (sqlite3_prepare_v2(src, "PRAGMA page_size", -1, &st, nullptr) == SQLITE_OK &&
        sqlite3_step(st) == SQLITE_ROW)
        pageSize = sqlite3_column_int(st, 0);
    sqlite3_finalize(st);
    if (pageSize > 0) {
        std::string sql = "PRAGMA page_size = " + std::to_string(pageSize);
        sqlite3_exec(dst, sql.c_str(), nullptr, nullptr, nullptr);
    }
    sqlite3_backup* backup = sqlite3_backup_init(dst, "main", src, "main");
    if (!backup) return false;
    const int rc = sqlite3_backup_step(backup, -1);
    sqlite3_backup_finish(backup);
    return rc == SQLITE_DONE;
}

// Busy: another process holds the file (it is creating it, or switching its journal); try
// again shortly.
enum class Verdict { Ok, Damaged, Newer, Unwritable, Busy };

struct Outcome {
    Verdict verdict;
    std::string why;
};

}  // namespace

struct PreferenceStore::Impl {
    fs::path path;
    sqlite3* db = nullptr;
    bool inMemory = false;
    sqlite3_stmt* get = nullptr;
    sqlite3_stmt* put = nullptr;
    sqlite3_stmt* has = nullptr;
    sqlite3_stmt* del = nullptr;
    sqlite3_stmt* delAll = nullptr;
    std::string problem;  // why nothing is saved, when it is not

    // Changes that met another program's lock, oldest first. Reads see them at once; they
    // are written, in order, as soon as the lock is free.
    using Value = std::variant<std::int32_t, double, std::string>;
    struct Pending {
        enum class Op { Put, Delete, DeleteAll } op;
        std::string key;
        std::string_view kind;
        Value value;
    };
    std::vector<Pending> pending;
    int batchDepth = 0;

    explicit Impl(fs::path p) : path(std::move(p)) { Open(); }
    ~Impl() {
        if (!pending.empty()) {
            Flush(kCloseTimeoutMs);
            if (!pending.empty())
                Log::Error("PreferenceStore: " + Quoted(path) + " stayed locked; " +
                           std::to_string(pending.size()) + " changes were not saved");
        }
        CloseDb(false);
    }
    Impl(const Impl&) = delete;
    Impl& operator=(const Impl&) = delete;

    // ---- opening ---------------------------------------------------------------------------

    void Open() {
        Outcome o = OpenWithRetries();
        if (o.verdict == Verdict::Damaged) {
            if (!ReplaceDamaged(o.why)) return;
            o = OpenWithRetries();
        }
        switch (o.verdict) {
            case Verdict::Ok:
                return;
            case Verdict::Newer:
                CloseDb(false);
                problem = "written by a newer version (" + o.why + ")";
                Log::Error("PreferenceStore: " + Quoted(path) + " was " + problem +
                           "; leaving it untouched, settings are kept in memory only");
                UseMemory(nullptr);
                return;
            case Verdict::Damaged:  // damaged again right after a fresh start: give up on disk
            case Verdict::Unwritable:
            case Verdict::Busy:
                CloseDb(false);
                problem = o.why;
                Log::Error("PreferenceStore: cannot use " + Quoted(path) + " (" + o.why +
                           "); settings are kept in memory only and will not be saved");
                UseMemory(nullptr, /*seedFromFile=*/o.verdict != Verdict::Damaged);
                return;
        }
    }

    // Other game processes may be creating the same file or switching it to the log at this
    // moment; their locks last a few milliseconds.
    Outcome OpenWithRetries() {
        std::minstd_rand jitter(static_cast<unsigned>(::getpid()));
        Outcome o;
        for (int attempt = 0;; ++attempt) {
            o = OpenFile();
            if (o.verdict != Verdict::Busy || attempt + 1 >= kOpenAttempts) break;
            CloseDb(false);
            const int ms =
                std::min(kOpenBackoffMaxMs, 5 * (attempt + 1)) + static_cast<int>(jitter() % 10);
            std::this_thread::sleep_for(std::chrono::milliseconds(ms));
        }
        if (o.verdict == Verdict::Busy) o.why += " for too long";
        return o;
    }

    Outcome OpenFile() {
        std::error_code ec;
        if (path.has_parent_path()) {
            fs::create_directories(path.parent_path(), ec);
            if (ec)
                return {Verdict::Unwritable,
                        "cannot create folder " + Quoted(path.parent_path()) + ": " + ec.message()};
        }
        int rc =
            sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr);
        if (rc != SQLITE_OK) {
            std::string why = db ? sqlite3_errmsg(db) : sqlite3_errstr(rc);
            CloseDb(false);
            return {Verdict::Unwritable, why};
        }
        sqlite3_extended_result_codes(db, 1);
        sqlite3_busy_timeout(db, kBusyTimeoutMs);
        if (sqlite3_db_readonly(db, "main") == 1)
            return {Verdict::Unwritable, "the file is read-only"};
        return Setup(/*onDisk=*/true);
    }

    // An I/O error while another process is still writing a new file's first pages is
    // passing too.
    Outcome Classify(int rc) const {
        Verdict v = IsDamageCode(rc)                                ? Verdict::Damaged
                    : IsBusyCode(rc) || (rc & 0xff) == SQLITE_IOERR ? Verdict::Busy
                                                                    : Verdict::Unwritable;
        return {v, sqlite3_errmsg(db)};
    }

    // Checks (before writing anything, so a damaged file is kept as found), then sets the
    // journal up, creates the table in an empty database and prepares the statements.
    Outcome Setup(bool onDisk) {
        std::string text;
        int rc;
        {
            // One snapshot for every check: another process may be creating the table right
            // now, and a version read before its commit with a table count read after it
            // would look like a foreign file.
            struct ReadTransaction {
                Impl& impl;
                ~ReadTransaction() { impl.Exec("ROLLBACK"); }
            } snapshot{*this};
            if ((rc = Exec("BEGIN")) != SQLITE_OK) return Classify(rc);
            Outcome checked = Check();
            if (checked.verdict != Verdict::Ok) return checked;
        }
        return Prepare(onDisk);
    }

    // version: user_version as read under the same snapshot as the checks.
    int checkedVersion = 0;

    Outcome Check() {
        std::string text;
        int rc = QueryText("PRAGMA quick_check", text);
        if (rc != SQLITE_OK) return Classify(rc);
        if (text != "ok") return {Verdict::Damaged, "integrity check: " + OneLine(text)};

        int version = 0;
        if ((rc = QueryInt("PRAGMA user_version", version)) != SQLITE_OK) return Classify(rc);
        int tables = 0;
        if ((rc = QueryInt("SELECT count(*) FROM sqlite_master", tables)) != SQLITE_OK)
            return Classify(rc);
        if (version > kSchemaVersion)
            return {Verdict::Newer, "schema version " + std::to_string(version)};
        if (version == kSchemaVersion) {
            if (!HasOurTable()) return {Verdict::Damaged, "table 'prefs' is missing or unknown"};
        } else if (version != 0 || tables != 0) {
            return {Verdict::Damaged,
                    "not a preference file (schema version " + std::to_string(version) + ")"};
        }
        checkedVersion = version;
        return {Verdict::Ok, {}};
    }

    // Sets the journal up, creates the table in an empty database and prepares the
    // statements.
    Outcome Prepare(bool onDisk) {
        std::string text;
        int rc;
        const int version = checkedVersion;
        if (onDisk) {
            rc = QueryText("PRAGMA journal_mode = WAL", text);
            if (rc != SQLITE_OK) return Classify(rc);
            if (text != "wal")
                Log::Warning("PreferenceStore: " + Quoted(path) +
                             " cannot use a write-ahead log; using journal mode " + text);
            if ((rc = Exec("PRAGMA synchronous = FULL")) != SQLITE_OK) return Classify(rc);
        }
        if (version == 0 && (rc = Exec(kCreateSchema)) != SQLITE_OK) {
            Outcome o = Classify(rc);
            Exec("ROLLBACK");
            return o;
        }
        if ((rc = PrepareAll()) != SQLITE_OK) return Classify(rc);
        return {Verdict::Ok, {}};
    }

    bool HasOurTable() {
        sqlite3_stmt* st = nullptr;
        if (sqlite3_prepare_v2(db, "PRAGMA table_info(prefs)", -1, &st, nullptr) != SQLITE_OK)
            return false;
        static constexpr std::string_view kColumns[] = {"key", "kind", "value"};
        size_t n = 0;
        bool ok = true;
        while (sqlite3_step(st) == SQLITE_ROW) {
            const auto* name = reinterpret_cast<const char*>(sqlite3_column_text(st, 1));
            const bool isKey = n == 0;
            if (n >= std::size(kColumns) || !name || kColumns[n] != name ||
                (sqlite3_column_int(st, 5) == 1) != isKey)
                ok = false;
            ++n;
        }
        sqlite3_finalize(st);
        return ok && n == std::size(kColumns);
    }

    int PrepareAll() {
        const std::pair<sqlite3_stmt**, const char*> all[] = {{&get, kGetSql},
                                                              {&put, kPutSql},
                                                              {&has, kHasSql},
                                                              {&del, kDeleteSql},
                                                              {&delAll, kDeleteAllSql}};
        for (auto [slot, sql] : all) {
            int rc = sqlite3_prepare_v3(db, sql, -1, SQLITE_PREPARE_PERSISTENT, slot, nullptr);
            if (rc != SQLITE_OK) return rc;
        }
        return SQLITE_OK;
    }

    // Moves the damaged file aside and leaves the path free for a fresh store. False when it
    // could not; then the session runs in memory.
    bool ReplaceDamaged(const std::string& why) {
        CloseDb(/*damaged=*/true);
        std::string error;
        std::optional<fs::path> kept = MoveAside(error);
        if (!kept) {
            Log::Error("PreferenceStore: " + Quoted(path) + " is damaged (" + why +
                       ") and could not be moved aside (" + error +
                       "); settings are kept in memory only and will not be saved");
            UseMemory(nullptr);
            return false;
        }
        Log::Error("PreferenceStore: " + Quoted(path) + " is damaged (" + why + "); kept it as " +
                   Quoted(*kept) + " and started a fresh store");
        return true;
    }

    std::optional<fs::path> MoveAside(std::string& error) {
        static constexpr std::string_view kCompanions[] = {"-wal", "-shm", "-journal"};
        const std::string stem = path.string() + ".damaged-" + TimeStamp();
        for (int n = 0; n < 1000; ++n) {
            fs::path target = n == 0 ? fs::path(stem) : fs::path(stem + "-" + std::to_string(n));
            bool taken = Exists(target);
            for (auto c : kCompanions) taken = taken || Exists(WithSuffix(target, c));
            if (taken) continue;
            if (Exists(path)) {
                int err = RenameNoReplace(path, target);
                if (err == EEXIST) continue;
                if (err != 0) {
                    error = std::strerror(err);
                    return std::nullopt;
                }
            }
            // A stale log left at the path would be replayed into the fresh store.
            for (auto c : kCompanions) {
                fs::path from = WithSuffix(path, c);
                if (!Exists(from)) continue;
                if (int err = RenameNoReplace(from, WithSuffix(target, c)); err != 0) {
                    error = "moving " + Quoted(from) + ": " + std::strerror(err);
                    return std::nullopt;
                }
            }
            return target;
        }
        error = "no free name next to it";
        return std::nullopt;
    }

    // Opens an in-memory database, seeded from `from` (a live connection) or from the file.
    void UseMemory(sqlite3* from, bool seedFromFile = false) {
        inMemory = true;
        if (sqlite3_open_v2(":memory:", &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr) !=
            SQLITE_OK) {
            CloseDb(false);
            return;
        }
        sqlite3_extended_result_codes(db, 1);
        bool seeded = false;
        if (from) {
            seeded = CopyDatabase(from, db);
        } else if (seedFromFile && Exists(path)) {
            seeded = SeedFromReadOnlyFile();
        }
        if (Setup(/*onDisk=*/false).verdict == Verdict::Ok) {
            if (seeded)
                Log::Info("PreferenceStore: the settings saved in " + Quoted(path) +
                          " are used for this session");
            return;
        }
        // What was copied was not usable: start empty.
        CloseDb(false);
        if (sqlite3_open_v2(":memory:", &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr) !=
                SQLITE_OK ||
            Setup(/*onDisk=*/false).verdict != Verdict::Ok)
            CloseDb(false);
    }

    // The file as its last commit left it, also when that commit is still in its -wal and
    // the folder cannot hold the -shm a reader needs: then a private copy of the file and
    // its log is read (reading the file alone would miss the newest values).
    bool SeedFromReadOnlyFile() {
        auto copyFrom = [&](const fs::path& file, int flags) {
            sqlite3* src = nullptr;
            const std::string uri = FileUri(file, "");
            bool ok =
                sqlite3_open_v2(uri.c_str(), &src, flags | SQLITE_OPEN_URI, nullptr) == SQLITE_OK &&
                CopyDatabase(src, db);
            sqlite3_close_v2(src);
            return ok;
        };
        if (copyFrom(path, SQLITE_OPEN_READONLY)) return true;
        std::string tmpl = (fs::temp_directory_path() / "vexol-prefs-copy-XXXXXX").string();
        if (!::mkdtemp(tmpl.data())) return false;
        const fs::path dir = tmpl;
        std::error_code ec;
        const fs::path copy = dir / path.filename();
        fs::copy_file(path, copy, ec);
        if (!ec && Exists(WithSuffix(path, "-wal")))
            fs::copy_file(WithSuffix(path, "-wal"), WithSuffix(copy, "-wal"), ec);
        // Opened for writing so that the log is read into it.
        const bool ok = !ec && copyFrom(copy, SQLITE_OPEN_READWRITE);
        fs::remove_all(dir, ec);
        return ok;
    }

    void FinalizeAll() {
        for (sqlite3_stmt** st : {&get, &put, &has, &del, &delAll}) {
            sqlite3_finalize(*st);
            *st = nullptr;
        }
    }

    // A damaged file is closed without a checkpoint so that its bytes stay as they were.
    void CloseDb(bool damaged) {
        FinalizeAll();
        if (!db) return;
        if (damaged) sqlite3_db_config(db, SQLITE_DBCONFIG_NO_CKPT_ON_CLOSE, 1, nullptr);
        sqlite3_close_v2(db);
        db = nullptr;
    }

    // ---- small helpers ---------------------------------------------------------------------

    int Exec(const char* sql) { return sqlite3_exec(db, sql, nullptr, nullptr, nullptr); }

    int QueryText(const char* sql, std::string& out) {
        sqlite3_stmt* st = nullptr;
        int rc = sqlite3_prepare_v2(db, sql, -1, &st, nullptr);
        if (rc == SQLITE_OK) {
            rc = sqlite3_step(st);
            if (rc == SQLITE_ROW) {
                const auto* t = reinterpret_cast<const char*>(sqlite3_column_text(st, 0));
                out = t ? t : "";
                rc = SQLITE_OK;
            }
        }
        sqlite3_finalize(st);
        return rc;
    }

    int QueryInt(const char* sql, int& out) {
        sqlite3_stmt* st = nullptr;
        int rc = sqlite3_prepare_v2(db, sql, -1, &st, nullptr);
        if (rc == SQLITE_OK) {
            rc = sqlite3_step(st);
            if (rc == SQLITE_ROW) {
                out = sqlite3_column_int(st, 0);
                rc = SQLITE_OK;
            }
        }
        sqlite3_finalize(st);
        return rc;
    }

    static void BindKey(sqlite3_stmt* st, std::string_view key) {
        sqlite3_bind_text(st, 1, key.data(), static_cast<int>(key.size()), SQLITE_STATIC);
    }

    // ---- failures while running ------------------------------------------------------------

    // Handles a failed statement. True when the store was replaced and the call may retry.
    bool Recover(int rc, std::string_view what, std::string_view key) {
        if (!inMemory && IsDamageCode(rc)) {
            const std::string why = sqlite3_errmsg(db);
            if (!ReplaceDamaged(why)) return true;  // now in memory
            Outcome o = OpenFile();
            if (o.verdict == Verdict::Ok) return true;
            CloseDb(false);
            Log::Error("PreferenceStore: cannot use " + Quoted(path) + " (" + o.why +
                       "); settings are kept in memory only and will not be saved");
            UseMemory(nullptr);
            return true;
        }
        if (!inMemory && IsUnwritableCode(rc)) {
            problem = sqlite3_errmsg(db);
            Log::Error("PreferenceStore: cannot write " + Quoted(path) + " (" + problem +
                       "); settings are kept in memory for the rest of this session");
            sqlite3* file = db;
            db = nullptr;
            FinalizeAll();
            UseMemory(file);
            sqlite3_close_v2(file);
            return true;
        }
        const std::string failed = "PreferenceStore: " + std::string(what) + " '" +
                                   std::string(key) + "' failed in " + Quoted(path) + " (" +
                                   (db ? sqlite3_errmsg(db) : "no database") + ")";
        const int primary = rc & 0xff;
        if (!inMemory && (primary == SQLITE_ERROR || primary == SQLITE_SCHEMA)) {
            // Our statements only fail like this when the table changed under us (a tool, a
            // lost log): check the file again from scratch.
            Log::Error(failed + "; opening it again");
            CloseDb(/*damaged=*/true);
            Open();
            return true;
        }
        Log::Error(failed);
        return false;
    }

    enum class Result { Done, Busy, Failed };

    // Runs one statement of `slot` to completion; for reads `onRow` sees the first row.
    template <class Bind, class OnRow>
    Result Run(sqlite3_stmt* Impl::*slot, std::string_view what, std::string_view key, Bind bind,
               OnRow onRow) {
        for (int attempt = 0; attempt < 2; ++attempt) {
            sqlite3_stmt* st = this->*slot;
            if (!st) return Result::Failed;
            bind(st);
            int rc = sqlite3_step(st);
            if (rc == SQLITE_ROW) {
                onRow(st);
                rc = SQLITE_DONE;
            }
            sqlite3_reset(st);
            if (rc == SQLITE_DONE) return Result::Done;
            if (!inMemory && IsBusyCode(rc)) return Result::Busy;
            if (!Recover(rc, what, key)) return Result::Failed;
        }
        return Result::Failed;
    }

    Result Write(const Pending& change) {
        auto none = [](sqlite3_stmt*) {};
        switch (change.op) {
            case Pending::Op::Put:
                return Run(
                    &Impl::put, "saving", change.key,
                    [&](sqlite3_stmt* st) {
                        BindKey(st, change.key);
                        sqlite3_bind_text(st, 2, change.kind.data(),
                                          static_cast<int>(change.kind.size()), SQLITE_STATIC);
                        if (auto* i = std::get_if<std::int32_t>(&change.value)) {
                            sqlite3_bind_int(st, 3, *i);
                        } else if (auto* d = std::get_if<double>(&change.value)) {
                            sqlite3_bind_double(st, 3, *d);
                        } else {
                            const std::string& t = std::get<std::string>(change.value);
                            sqlite3_bind_text(st, 3, t.data(), static_cast<int>(t.size()),
                                              SQLITE_STATIC);
                        }
                    },
                    none);
            case Pending::Op::Delete:
                return Run(
                    &Impl::del, "deleting", change.key,
                    [&](sqlite3_stmt* st) { BindKey(st, change.key); }, none);
            case Pending::Op::DeleteAll:
                return Run(
                    &Impl::delAll, "deleting", "all keys", [](sqlite3_stmt*) {}, none);
        }
        return Result::Failed;
    }

    // Writes now, or keeps the change for later when another program holds the lock (and
    // behind changes that already wait, so that they land in order).
    void Change(Pending change) {
        Flush(0);
        if (pending.empty() && Write(change) != Result::Busy) return;
        if (pending.empty())
            Log::Warning("PreferenceStore: " + Quoted(path) +
                         " is busy (another program holds its lock); changes are kept in "
                         "memory and saved when it is free");
        pending.push_back(std::move(change));
    }

    // Writes what waits, oldest first, waiting at most timeoutMs for each lock.
    void Flush(int timeoutMs) {
        if (pending.empty() || !db) return;
        if (!inMemory) sqlite3_busy_timeout(db, timeoutMs);
        size_t done = 0;
        while (done < pending.size() && Write(pending[done]) != Result::Busy) ++done;
        if (db && !inMemory) sqlite3_busy_timeout(db, kBusyTimeoutMs);
        pending.erase(pending.begin(), pending.begin() + static_cast<long>(done));
        if (done > 0 && pending.empty())
            Log::Info("PreferenceStore: saved the changes that waited for " + Quoted(path));
    }

    // What a read of `key` sees among the waiting changes: the latest change of it, a
    // delete-all (nullptr: the key is gone), or nothing (nullopt: ask the file).
    std::optional<const Pending*> Waiting(std::string_view key) {
        Flush(0);
        for (auto it = pending.rbegin(); it != pending.rend(); ++it) {
            if (it->op == Pending::Op::DeleteAll) return nullptr;
            if (it->key == key) return it->op == Pending::Op::Put ? &*it : nullptr;
        }
        return std::nullopt;
    }

    void BeginBatch() {
        if (batchDepth++ > 0 || !db) return;
        if (int rc = Exec("BEGIN IMMEDIATE"); rc != SQLITE_OK)
            Log::Error("PreferenceStore: cannot start a batch in " + Quoted(path) + " (" +
                       sqlite3_errmsg(db) + "); its writes commit one by one");
    }

    void EndBatch() {
        if (batchDepth == 0 || --batchDepth > 0 || !db) return;
        if (sqlite3_get_autocommit(db)) return;  // the batch never started or was lost
        if (int rc = Exec("COMMIT"); rc != SQLITE_OK) {
            Log::Error("PreferenceStore: a batch of writes could not be saved in " + Quoted(path) +
                       " (" + sqlite3_errmsg(db) + ")");
            Exec("ROLLBACK");
        }
    }

    // Calls `read` with the value column when `key` is stored as `kind`.
    template <class Read>
    void Fetch(std::string_view key, std::string_view kind, Read read) {
        Run(
            &Impl::get, "reading", key, [&](sqlite3_stmt* st) { BindKey(st, key); },
            [&](sqlite3_stmt* st) {
                const auto* k = reinterpret_cast<const char*>(sqlite3_column_text(st, 0));
                if (k && kind == k) read(st);
            });
    }
};

// ---- public API -----------------------------------------------------------------------------

PreferenceStore::PreferenceStore(const fs::path& path) : impl_(std::make_unique<Impl>(path)) {}
PreferenceStore::PreferenceStore() = default;
PreferenceStore::~PreferenceStore() = default;

PreferenceStore::Impl& PreferenceStore::impl() const {
    if (!impl_) impl_ = std::make_unique<Impl>(DefaultPath());
    return *impl_;
}

std::int32_t PreferenceStore::GetInt(std::string_view key, std::int32_t defaultValue) {
    std::int32_t out = defaultValue;
    if (auto w = impl().Waiting(key)) {
        if (*w && (*w)->kind == kInt) out = std::get<std::int32_t>((*w)->value);
        return out;
    }
    impl().Fetch(key, kInt, [&](sqlite3_stmt* st) {
        if (sqlite3_column_type(st, 1) != SQLITE_INTEGER) return;
        const sqlite3_int64 v = sqlite3_column_int64(st, 1);
        if (v >= std::numeric_limits<std::int32_t>::min() &&
            v <= std::numeric_limits<std::int32_t>::max())
            out = static_cast<std::int32_t>(v);
    });
    return out;
}

void PreferenceStore::SetInt(std::string_view key, std::int32_t value) {
    impl().Change({Impl::Pending::Op::Put, std::string(key), kInt, value});
}

float PreferenceStore::GetFloat(std::string_view key, float defaultValue) {
    float out = defaultValue;
    if (auto w = impl().Waiting(key)) {
        if (*w && (*w)->kind == kFloat) out = static_cast<float>(std::get<double>((*w)->value));
        return out;
    }
    impl().Fetch(key, kFloat, [&](sqlite3_stmt* st) {
        const int type = sqlite3_column_type(st, 1);
        if (type != SQLITE_FLOAT && type != SQLITE_INTEGER) return;
        const double v = sqlite3_column_double(st, 1);
        // A tool may have written a double no float can hold.
        if (std::isinf(v) || std::fabs(v) <= FLT_MAX) out = static_cast<float>(v);
    });
    return out;
}

void PreferenceStore::SetFloat(std::string_view key, float value) {
    if (std::isnan(value)) {
        Log::Warning("PreferenceStore: not saving NaN under '" + std::string(key) + "'");
        return;
    }
    impl().Change({Impl::Pending::Op::Put, std::string(key), kFloat, static_cast<double>(value)});
}

std::string PreferenceStore::GetString(std::string_view key, std::string_view defaultValue) {
    std::string out(defaultValue);
    if (auto w = impl().Waiting(key)) {
        if (*w && (*w)->kind == kText) out = std::get<std::string>((*w)->value);
        return out;
    }
    impl().Fetch(key, kText, [&](sqlite3_stmt* st) {
        if (sqlite3_column_type(st, 1) != SQLITE_TEXT) return;
        const auto* t = reinterpret_cast<const char*>(sqlite3_column_text(st, 1));
        out.assign(t ? t : "", static_cast<size_t>(sqlite3_column_bytes(st, 1)));
    });
    return out;
}

void PreferenceStore::SetString(std::string_view key, std::string_view value) {
    impl().Change({Impl::Pending::Op::Put, std::string(key), kText, std::string(value)});
}

bool PreferenceStore::HasKey(std::string_view key) {
    if (auto w = impl().Waiting(key)) return *w != nullptr;
    bool found = false;
    impl().Run(
        &Impl::has, "looking up", key, [&](sqlite3_stmt* st) { Impl::BindKey(st, key); },
        [&](sqlite3_stmt*) { found = true; });
    return found;
}

void PreferenceStore::DeleteKey(std::string_view key) {
    impl().Change({Impl::Pending::Op::Delete, std::string(key), {}, {}});
}

void PreferenceStore::DeleteAll() {
    impl().Change({Impl::Pending::Op::DeleteAll, {}, {}, {}});
}

const fs::path& PreferenceStore::Path() const {
    return impl().path;
}
bool PreferenceStore::InMemory() const {
    return impl().inMemory;
}
const std::string& PreferenceStore::Problem() const {
    return impl().problem;
}

fs::path PreferenceStore::DefaultPath() {
    return Paths::UserDataDir() / "prefs.sqlite3";
}

PreferenceStore& PreferenceStore::Instance() {
    static PreferenceStore instance;
    return instance;
}

void PreferenceStore::OpenDefault(const fs::path& path) {
    PreferenceStore& store = Instance();
    store.impl_.reset();  // close first: the new path may be the same file
    store.impl_ = std::make_unique<Impl>(path.empty() ? DefaultPath() : path);
}

void PreferenceStore::CloseInstance() {
    Instance().impl_.reset();
}

PreferenceStore::Batch::Batch(PreferenceStore& store) : store_(store) {
    store_.impl().BeginBatch();
}
PreferenceStore::Batch::~Batch() {
    store_.impl().EndBatch();
}
bool PreferenceStore::InBatch() const {
    return impl().batchDepth > 0;
}

}  // namespace vx
