/*
 * Keeps a player account in a SQLite file and measures every report against a JSON catalogue read
 * once at construction. The catalogue supplies ids, texts, step counts and rival scores; the
 * database holds only what the player did, and the query methods join the two. A valid report
 * changes the tables at once while signed in; otherwise it waits in the pending table until the
 * next successful sign-in replays it in order. Answers go through PostToMainThread, and the shared
 * Impl lets a waiting sign-in answer notice that its provider is gone.
 */
#include "platform/gameservices/LocalGameServices.h"

#include <sqlite3.h>

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdlib>
#include <fstream>
#include <map>
#include <sstream>

#include <nlohmann/json.hpp>

#include "platform/core/Log.h"
#include "platform/core/Paths.h"
#include "platform/localization/Localization.h"

namespace vx {
namespace fs = std::filesystem;

namespace {

using Texts = std::map<std::string, std::string, std::less<>>;  // language -> text

// One step means a plain unlock, more than one an incremental achievement. LoadCatalogue raises
// lower values to 1, so dividing by steps is defined.
struct AchievementDef {
    std::string id;
    int steps = 1;
    Texts name, description;
};
// Rivals come from the catalogue and are not written to the database. Their ranks are worked out
// in Leaderboards, together with the player's.
struct RivalEntry {
    std::string player;
    std::int64_t score = 0;
};
struct LeaderboardDef {
    std::string id;
    Texts name;
    std::vector<RivalEntry> entries;
};

// A plain string counts as the English text, and an object maps language names to texts. Anything
// else gives an empty map, which Pick turns into an empty string.
Texts ReadTexts(const nlohmann::json& j) {
    Texts out;
    if (j.is_string()) {
        out["English"] = j.get<std::string>();
    } else if (j.is_object()) {
        for (auto it = j.begin(); it != j.end(); ++it)
            if (it->is_string()) out[it.key()] = it->get<std::string>();
    }
    return out;
}

// The text in the game's current language, else its first language, else any.
std::string Pick(const Texts& texts) {
    // The last fallback reads the first element, which an empty map does not have.
    if (texts.empty()) return "";
    Localization& loc = Localization::Instance();
    if (auto it = texts.find(loc.CurrentLanguage()); it != texts.end()) return it->second;
    if (auto it = texts.find(loc.DefaultLanguage()); it != texts.end()) return it->second;
    return texts.begin()->second;
}

// The first variable that is set and not empty wins, and its first letter is raised: a value of
// "tester" gives "Tester".
std::string DefaultPlayerName() {
    for (const char* var : {"VEXOL_PLAYER_NAME", "USER", "LOGNAME"}) {
        const char* v = std::getenv(var);
        if (v && *v) {
            std::string name(v);
            if (name.size() > 24) name.resize(24);
            // toupper is only defined for unsigned char values and EOF, so a plain char that is
            // negative must be cast first.
            name[0] = static_cast<char>(std::toupper(static_cast<unsigned char>(name[0])));
            return name;
        }
    }
    return "Player";
}

// Run at every opening, so each table is made only if it is absent. The primary key on scores
// allows one row for each leaderboard, which the conflict clause in ApplyScore relies on; seq in
// pending keeps the order in which reports were made.
constexpr const char* kSchema =
    "CREATE TABLE IF NOT EXISTS account(key TEXT PRIMARY KEY NOT NULL, value TEXT NOT NULL);"
    "CREATE TABLE IF NOT EXISTS achievements(id TEXT PRIMARY KEY NOT NULL,"
    " steps INTEGER NOT NULL, progress REAL NOT NULL, unlocked INTEGER NOT NULL);"
    "CREATE TABLE IF NOT EXISTS scores(leaderboard TEXT PRIMARY KEY NOT NULL,"
    " score INTEGER NOT NULL);"
    "CREATE TABLE IF NOT EXISTS pending(seq INTEGER PRIMARY KEY AUTOINCREMENT,"
    " kind TEXT NOT NULL, id TEXT NOT NULL, amount REAL NOT NULL);";

}  // namespace

struct LocalGameServices::Impl {
    fs::path path;
    sqlite3* db = nullptr;
    std::vector<AchievementDef> achievements;
    std::vector<LeaderboardDef> leaderboards;
    std::map<std::string, Texts, std::less<>> texts;
    // Held in memory only: each run starts signed out, while the name, the progress and the
    // waiting reports stay in the file.
    bool signedIn = false;
    bool signingIn = false;
    bool refuse = false;
    bool debugLog = false;
    bool initialized = false;
    NoticePosition notices = NoticePosition::Top;

    ~Impl() {
        if (db) sqlite3_close(db);
    }

    void Debug(const std::string& line) const {
        if (debugLog) Log::Info("[game services] " + line);
    }

    void Open() {
        // With an error code the call does not throw. A folder that could not be made shows up as
        // a failed open just below.
        std::error_code ec;
        fs::create_directories(path.parent_path(), ec);
        // The schema runs as part of the test because SQLite may open a file lazily and find out
        // only at the first statement that it is not a usable database.
        if (sqlite3_open(path.string().c_str(), &db) != SQLITE_OK ||
            sqlite3_exec(db, kSchema, nullptr, nullptr, nullptr) != SQLITE_OK) {
            Log::Warning("game services: cannot use " + path.string() + " (" +
                         (db ? sqlite3_errmsg(db) : "no memory") +
                         "); progress is kept for this run only");
            // A failed open can still hand out a handle, which supplied the message above and must
            // be closed before db is reused for the in-memory database.
            if (db) sqlite3_close(db);
            db = nullptr;
            sqlite3_open(":memory:", &db);
            sqlite3_exec(db, kSchema, nullptr, nullptr, nullptr);
        }
        // Waits up to a second for a lock held by another connection before a statement fails as
        // busy.
        sqlite3_busy_timeout(db, 1000);
    }

    // A missing or malformed file leaves the lists empty. The provider still works for sign-in,
    // but each report is then turned down as unknown.
    void LoadCatalogue(const fs::path& file) {
        std::ifstream in(file);
        if (!in) {
            Log::Warning("game services: no registration at " + file.string());
            return;
        }
        // The false turns exceptions off, so a syntax error comes back as a discarded value.
        nlohmann::json j = nlohmann::json::parse(in, nullptr, false);
        if (j.is_discarded() || !j.is_object()) {
            Log::Warning("game services: " + file.string() + " is not a JSON object");
            return;
        }
        for (const auto& a : j.value("achievements", nlohmann::json::array())) {
            if (!a.is_object() || !a.contains("id") || !a["id"].is_string()) {
                Log::Warning("game services: an achievement without an id in " + file.string());
                continue;
            }
            AchievementDef def;
            def.id = a["id"].get<std::string>();
            // A missing count means one step, and 0 or a negative number is raised to 1.
            def.steps = std::max(1, a.value("steps", 1));
            def.name = ReadTexts(a.value("name", nlohmann::json()));
            def.description = ReadTexts(a.value("description", nlohmann::json()));
            achievements.push_back(std::move(def));
        }
        for (const auto& l : j.value("leaderboards", nlohmann::json::array())) {
            if (!l.is_object() || !l.contains("id") || !l["id"].is_string()) continue;
            LeaderboardDef def;
            def.id = l["id"].get<std::string>();
            def.name = ReadTexts(l.value("name", nlohmann::json()));
            for (const auto& e : l.value("entries", nlohmann::json::array()))
                if (e.is_object())
                    def.entries.push_back(
                        {e.value("player", std::string("?")), e.value("score", std::int64_t{0})});
            leaderboards.push_back(std::move(def));
        }
        const auto t = j.value("texts", nlohmann::json::object());
        for (auto it = t.begin(); it != t.end(); ++it) texts[it.key()] = ReadTexts(*it);
    }

    // The pointer leads into the vector, which is filled during construction and not changed
    // afterwards, so it stays valid while the Impl lives. If an id is listed twice, the first
    // entry is used.
    const AchievementDef* FindAchievement(std::string_view id) const {
        for (const auto& a : achievements)
            if (a.id == id) return &a;
        return nullptr;
    }
    const LeaderboardDef* FindLeaderboard(std::string_view id) const {
        for (const auto& l : leaderboards)
            if (l.id == id) return &l;
        return nullptr;
    }

    // Small statement helpers; every write is its own transaction (autocommit).
    void Exec(const char* sql, const std::function<void(sqlite3_stmt*)>& bind) {
        sqlite3_stmt* st = nullptr;
        if (sqlite3_prepare_v2(db, sql, -1, &st, nullptr) != SQLITE_OK) {
            Log::Warning(std::string("game services: ") + sqlite3_errmsg(db));
            return;
        }
        // The parameters are bound before the single step. These statements return no rows, so
        // success is SQLITE_DONE rather than SQLITE_OK.
        bind(st);
        if (sqlite3_step(st) != SQLITE_DONE)
            Log::Warning(std::string("game services: cannot save (") + sqlite3_errmsg(db) + ")");
        sqlite3_finalize(st);
    }
    // Calls row once for each result and not at all when there are none. Callers therefore set
    // their default before the query and let row overwrite it.
    void Query(const char* sql, const std::function<void(sqlite3_stmt*)>& bind,
               const std::function<void(sqlite3_stmt*)>& row) const {
        sqlite3_stmt* st = nullptr;
        if (sqlite3_prepare_v2(db, sql, -1, &st, nullptr) != SQLITE_OK) return;
        bind(st);
        while (sqlite3_step(st) == SQLITE_ROW) row(st);
        sqlite3_finalize(st);
    }
    static void BindText(sqlite3_stmt* st, int i, std::string_view s) {
        // SQLITE_TRANSIENT makes SQLite copy the text at once, so the view may end before the
        // statement runs. The length is passed because a string_view need not end in a null.
        sqlite3_bind_text(st, i, s.data(), static_cast<int>(s.size()), SQLITE_TRANSIENT);
    }

    std::string AccountValue(std::string_view key) const {
        std::string out;
        Query(
            "SELECT value FROM account WHERE key = ?1",
            [&](sqlite3_stmt* st) { BindText(st, 1, key); },
            [&](sqlite3_stmt* st) {
                // SQLite owns this text only until the next step or finalize, so it is copied
                // here. The column is NOT NULL, so a row always has a value.
                out = reinterpret_cast<const char*>(sqlite3_column_text(st, 0));
            });
        // A key that was never saved reads as an empty string, which callers take to mean "not
        // set".
        return out;
    }
    void SetAccountValue(std::string_view key, std::string_view value) {
        Exec("INSERT OR REPLACE INTO account(key, value) VALUES(?1, ?2)", [&](sqlite3_stmt* st) {
            BindText(st, 1, key);
            BindText(st, 2, value);
        });
    }

    // The defaults are the state of an achievement without a row yet: no steps, no progress,
    // locked.
    struct Stored {
        int steps = 0;
        double progress = 0.0;
        bool unlocked = false;
    };
    Stored Load(std::string_view id) const {
        Stored s;
        Query(
            "SELECT steps, progress, unlocked FROM achievements WHERE id = ?1",
            [&](sqlite3_stmt* st) { BindText(st, 1, id); },
            [&](sqlite3_stmt* st) {
                s.steps = sqlite3_column_int(st, 0);
                s.progress = sqlite3_column_double(st, 1);
                s.unlocked = sqlite3_column_int(st, 2) != 0;
            });
        return s;
    }
    void Store(std::string_view id, const Stored& s) {
        Exec(
            "INSERT OR REPLACE INTO achievements(id, steps, progress, unlocked)"
            " VALUES(?1, ?2, ?3, ?4)",
            [&](sqlite3_stmt* st) {
                BindText(st, 1, id);
                sqlite3_bind_int(st, 2, s.steps);
                sqlite3_bind_double(st, 3, s.progress);
                sqlite3_bind_int(st, 4, s.unlocked ? 1 : 0);
            });
    }

    std::string Text(std::string_view key) const {
        auto it = texts.find(key);
        // A key without a text is shown as it is, so a gap in the catalogue gives "NoScores" on
        // the screen rather than a blank.
        return it == texts.end() ? std::string(key) : Pick(it->second);
    }

    // Reached only when a report turns a locked achievement into an unlocked one, as both callers
    // return early if it was unlocked before. The notice therefore appears once.
    void Unlocked(const AchievementDef& def) {
        Debug("achievement unlocked: " + def.id);
        const std::string name = Pick(def.name);
        GameServicesScreens::ShowNotice(Text("AchievementUnlocked") + "\n" + name, notices);
    }

    // Applies a report to the account; false for an unknown achievement or a bad amount.
    bool ApplyProgress(std::string_view id, double progress) {
        const AchievementDef* def = FindAchievement(id);
        if (!def || !std::isfinite(progress) || progress < 0.0) return false;
        Stored s = Load(id);
        // Later reports on an unlocked achievement are accepted but change nothing.
        if (s.unlocked) return true;
        // With 10 steps, a report of 45 gives floor(4.5) = 4. If 6 steps are stored already, 6
        // remain, so a lower report takes nothing back.
        if (def->steps > 1) {
            // Progress on an incremental achievement sets its steps by share.
            s.steps =
                std::max(s.steps, static_cast<int>(std::floor(progress / 100.0 * def->steps)));
            // A report above 100 stops at the full count: 150 on 10 steps gives 15, stored as 10.
            s.steps = std::min(s.steps, def->steps);
            s.unlocked = s.steps >= def->steps;
        } else {
            s.unlocked = progress >= 100.0;
        }
        // The stored figure only rises and ends at 100, whichever order reports come in.
        s.progress = std::max(s.progress, std::min(progress, 100.0));
        Store(id, s);
        if (s.unlocked) Unlocked(*def);
        return true;
    }
    bool ApplyIncrement(std::string_view id, int steps) {
        const AchievementDef* def = FindAchievement(id);
        if (!def || steps < 0) return false;
        Stored s = Load(id);
        // Adding nothing is a valid report, but it needs no write.
        if (s.unlocked || steps == 0) return true;
        // The sum is made in long long so that a large step count cannot overflow before it is
        // capped. With 10 steps, 8 stored and 5 added give 13, kept as 10, which unlocks it.
        s.steps = static_cast<int>(
            std::min<long long>(def->steps, static_cast<long long>(s.steps) + steps));
        // Progress follows from the steps here, so both columns tell the same story: 3 of 10 steps
        // is 30.
        s.progress = 100.0 * s.steps / def->steps;
        s.unlocked = s.steps >= def->steps;
        Store(id, s);
        if (s.unlocked) Unlocked(*def);
        return true;
    }
    bool ApplyScore(std::string_view id, std::int64_t score) {
        if (!FindLeaderboard(id)) return false;
        // Keeps the best score in one statement. With 500 stored, a report of 300 fails the WHERE
        // and changes nothing, while 700 replaces it. The first score for a board is simply
        // inserted, even when it is zero or negative.
        Exec(
            "INSERT INTO scores(leaderboard, score) VALUES(?1, ?2) ON CONFLICT(leaderboard)"
            " DO UPDATE SET score = excluded.score WHERE excluded.score > scores.score",
            [&](sqlite3_stmt* st) {
                BindText(st, 1, id);
                sqlite3_bind_int64(st, 2, score);
            });
        return true;
    }

    // The kind must be one of the words that ApplyPending compares with: "progress", "increment"
    // or "score". One REAL column carries the amount for all three.
    void Queue(std::string_view kind, std::string_view id, double amount) {
        Exec("INSERT INTO pending(kind, id, amount) VALUES(?1, ?2, ?3)", [&](sqlite3_stmt* st) {
            BindText(st, 1, kind);
            BindText(st, 2, id);
            sqlite3_bind_double(st, 3, amount);
        });
    }
    void ApplyPending() {
        struct Row {
            std::string kind, id;
            double amount;
        };
        // All rows are read before the first is applied, so the SELECT is finished by the time the
        // apply methods write to the same database.
        std::vector<Row> rows;
        Query(
            "SELECT kind, id, amount FROM pending ORDER BY seq", [](sqlite3_stmt*) {},
            [&](sqlite3_stmt* st) {
                rows.push_back({reinterpret_cast<const char*>(sqlite3_column_text(st, 0)),
                                reinterpret_cast<const char*>(sqlite3_column_text(st, 1)),
                                sqlite3_column_double(st, 2)});
            });
        for (const Row& r : rows) {
            // Replays go through the same methods as live reports, so checks, caps and unlock
            // notices work alike. A report whose id is no longer in the catalogue changes nothing
            // and is cleared with the rest.
            if (r.kind == "progress")
                ApplyProgress(r.id, r.amount);
            else if (r.kind == "increment")
                ApplyIncrement(r.id, static_cast<int>(r.amount));
            else if (r.kind == "score")
                ApplyScore(r.id, static_cast<std::int64_t>(r.amount));
        }
        Exec("DELETE FROM pending", [](sqlite3_stmt*) {});
        if (!rows.empty())
            Debug("applied " + std::to_string(rows.size()) + " reports made while signed out");
    }

    std::string PlayerName() const {
        std::string n = AccountValue("displayName");
        // Covers an account whose name has not been saved, so the player's row on a leaderboard
        // has a name in any case.
        return n.empty() ? DefaultPlayerName() : n;
    }
};

// An empty path selects the default for that file, so the database and the catalogue can be
// pointed elsewhere separately.
LocalGameServices::LocalGameServices(fs::path file, fs::path catalogue)
    : impl_(std::make_shared<Impl>()) {
    impl_->path = file.empty() ? DefaultPath() : std::move(file);
    impl_->Open();
    impl_->LoadCatalogue(catalogue.empty() ? Paths::DataDir() / "gameservices.json" : catalogue);
}

LocalGameServices::~LocalGameServices() = default;

fs::path LocalGameServices::DefaultPath() {
    return Paths::UserDataDir() / "gameservices.sqlite3";
}

void LocalGameServices::Initialize(const GameServicesConfig& config) {
    impl_->initialized = true;
    impl_->Debug(std::string("initialised, saved games ") +
                 (config.enableSavedGames ? "enabled (none are kept)" : "off"));
}

void LocalGameServices::SetDebugLog(bool on) {
    impl_->debugLog = on;
}

bool LocalGameServices::IsSignedIn() const {
    return impl_->signedIn;
}

// The silent flag only changes the debug line, because a local account has no question to ask.
void LocalGameServices::SignIn(ResultCallback callback, bool silent) {
    Impl& m = *impl_;
    m.Debug(silent ? "silent sign-in" : "sign-in");
    m.signingIn = true;
    // The answer comes later, as it would from a server.
    // The answer may arrive after this provider was replaced (tests): then it is dropped.
    PostToMainThread([weak = std::weak_ptr<Impl>(impl_), callback = std::move(callback)] {
        // The lock keeps the Impl alive until this function ends, even if the callback replaces
        // the provider.
        auto alive = weak.lock();
        if (!alive) return;
        Impl& m = *alive;
        m.signingIn = false;
        // The refusal is read when the answer is delivered, so SetRefuseSignIn still affects a
        // sign-in that is already waiting.
        const bool ok = !m.refuse;
        // Signing in again while signed in skips this block but still answers with success.
        if (ok && !m.signedIn) {
            m.signedIn = true;
            // The name is saved at the first sign-in, so a later change in the environment does
            // not rename the player.
            if (m.AccountValue("displayName").empty())
                m.SetAccountValue("displayName", DefaultPlayerName());
            // The waiting reports are applied before the callback runs, so the callback already
            // sees the progress and scores they bring.
            m.ApplyPending();
        }
        m.Debug(ok ? "signed in as " + m.PlayerName() : "sign-in refused");
        if (callback) callback(ok);
    });
}

void LocalGameServices::SignOut() {
    // Only the flag changes. Stored progress stays, and reports made from now on go to the pending
    // table.
    impl_->signedIn = false;
    impl_->Debug("signed out");
}

std::string LocalGameServices::PlayerDisplayName() const {
    return impl_->signedIn ? impl_->PlayerName() : std::string();
}

void LocalGameServices::SetNoticePosition(NoticePosition position) {
    impl_->notices = position;
}

NoticePosition LocalGameServices::noticePosition() const {
    return impl_->notices;
}

namespace {
// Without a callback nothing is queued. Otherwise the answer comes in a later frame even when the
// outcome is known now, as the interface promises.
void Answer(GameServices::ResultCallback cb, bool ok) {
    if (cb) PostToMainThread([cb = std::move(cb), ok] { cb(ok); });
}
}  // namespace

void LocalGameServices::ReportProgress(std::string_view id, double progress,
                                       ResultCallback callback) {
    Impl& m = *impl_;
    // The same conditions as in ApplyProgress, tested here so that a bad report is not queued for
    // a later sign-in.
    bool ok = m.FindAchievement(id) && std::isfinite(progress) && progress >= 0.0;
    if (!ok) {
        Log::Warning("game services: unknown achievement or bad progress: " + std::string(id));
    } else if (m.signedIn) {
        m.ApplyProgress(id, progress);
    } else {
        m.Queue("progress", id, progress);
    }
    // A report queued while signed out answers false although it is kept: true means it reached
    // the account now.
    Answer(std::move(callback), ok && m.signedIn);
}

void LocalGameServices::IncrementAchievement(std::string_view id, int steps,
                                             ResultCallback callback) {
    Impl& m = *impl_;
    const AchievementDef* def = m.FindAchievement(id);
    bool ok = def && steps >= 0;
    if (!ok) {
        Log::Warning("game services: unknown achievement or negative steps: " + std::string(id));
    } else if (m.signedIn) {
        m.ApplyIncrement(id, steps);
    } else if (steps > 0) {
        // Only positive steps get here, since replaying zero would change nothing.
        m.Queue("increment", id, steps);
    }
    Answer(std::move(callback), ok && m.signedIn);
}

void LocalGameServices::ReportScore(std::int64_t score, std::string_view id,
                                    ResultCallback callback) {
    Impl& m = *impl_;
    // The id is the only condition; the database decides later whether the score beats the stored
    // one.
    bool ok = m.FindLeaderboard(id) != nullptr;
    if (!ok) {
        Log::Warning("game services: unknown leaderboard: " + std::string(id));
    } else if (m.signedIn) {
        m.ApplyScore(id, score);
    } else {
        m.Queue("score", id, static_cast<double>(score));
    }
    Answer(std::move(callback), ok && m.signedIn);
}

void LocalGameServices::ShowAchievementsScreen() {
    if (!impl_->signedIn) {
        Log::Warning("game services: achievements screen asked for while signed out");
        return;
    }
    // The screen receives this provider and reads the lists through its public methods, without
    // touching the database itself.
    GameServicesScreens::ShowAchievements(*this);
}

void LocalGameServices::ShowLeaderboardScreen() {
    if (!impl_->signedIn) {
        Log::Warning("game services: leaderboard screen asked for while signed out");
        return;
    }
    GameServicesScreens::ShowLeaderboards(*this);
}

void LocalGameServices::SetRefuseSignIn(bool refuse) {
    impl_->refuse = refuse;
}

bool LocalGameServices::RefusesSignIn() const {
    return impl_->refuse;
}

std::vector<LocalGameServices::AchievementState> LocalGameServices::Achievements() const {
    std::vector<AchievementState> out;
    // Achievement gives no value only for an id outside the catalogue, and these ids come from it,
    // so the dereference is valid. The order is that of the catalogue.
    for (const auto& def : impl_->achievements) out.push_back(*Achievement(def.id));
    return out;
}

std::optional<LocalGameServices::AchievementState> LocalGameServices::Achievement(
    std::string_view id) const {
    const AchievementDef* def = impl_->FindAchievement(id);
    if (!def) return std::nullopt;
    // An achievement that was never reported has no row, and Load then returns a locked state with
    // no steps.
    const Impl::Stored s = impl_->Load(id);
    AchievementState a;
    a.id = def->id;
    a.name = Pick(def->name);
    a.description = Pick(def->description);
    a.totalSteps = def->steps;
    a.steps = s.steps;
    // An unlocked achievement reads as 100 whatever figure the row holds.
    a.progress = s.unlocked ? 100.0 : s.progress;
    a.unlocked = s.unlocked;
    return a;
}

std::vector<LocalGameServices::Leaderboard> LocalGameServices::Leaderboards() const {
    std::vector<Leaderboard> out;
    for (const auto& def : impl_->leaderboards) {
        Leaderboard board;
        board.id = def.id;
        board.name = Pick(def.name);
        // The rank of 0 is a placeholder until the entries have been sorted.
        for (const auto& e : def.entries) board.entries.push_back({0, e.player, e.score, false});
        // Tells a player without a score from one whose best is 0; only the latter gets a row.
        bool has = false;
        std::int64_t best = 0;
        impl_->Query(
            "SELECT score FROM scores WHERE leaderboard = ?1",
            [&](sqlite3_stmt* st) { Impl::BindText(st, 1, def.id); },
            [&](sqlite3_stmt* st) {
                has = true;
                best = sqlite3_column_int64(st, 0);
            });
        if (has) board.entries.push_back({0, impl_->PlayerName(), best, true});
        // Best first; on a tie the player goes first, as services rank the viewer's own entry.
        std::stable_sort(board.entries.begin(), board.entries.end(),
                         [](const ScoreEntry& a, const ScoreEntry& b) {
                             // With rivals at 500 and 300 and the player at 300, the order is 500,
                             // player, rival. Rivals with equal scores keep their catalogue order
                             // because the sort is stable.
                             if (a.score != b.score) return a.score > b.score;
                             return a.isPlayer && !b.isPlayer;
                         });
        // Ranks are plain positions from 1, so equal scores get different ranks: 1, 2 and 3 in
        // that example.
        for (size_t i = 0; i < board.entries.size(); ++i)
            board.entries[i].rank = static_cast<int>(i) + 1;
        out.push_back(std::move(board));
    }
    return out;
}

// Drops back to 0 after a successful sign-in, when ApplyPending empties the table.
int LocalGameServices::PendingReportCount() const {
    int n = 0;
    impl_->Query(
        "SELECT COUNT(*) FROM pending", [](sqlite3_stmt*) {},
        [&](sqlite3_stmt* st) { n = sqlite3_column_int(st, 0); });
    return n;
}

std::string LocalGameServices::Text(std::string_view name) const {
    return impl_->Text(name);
}

}  // namespace vx
