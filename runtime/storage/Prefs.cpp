#include "runtime/storage/Prefs.h"

#include <sqlite3.h>

#include <atomic>
#include <chrono>
#include <cmath>
#include <condition_variable>
#include <limits>
#include <map>
#include <mutex>
#include <optional>
#include <set>
#include <shared_mutex>
#include <system_error>
#include <thread>
#include <variant>

#include "runtime/log/Log.h"

namespace rt {

namespace {

// SQLite's own checkpoint runs inside a commit and syncs the disk. Ours folds the log into the
// file on a thread of its own once the log holds kCheckpointPages (about 4 MB), at a quiet
// moment: kQuiet without a commit, as a commit during a checkpoint can wait on its locks. A log
// that never meets a quiet moment is folded at four times that size all the same.
constexpr int kCheckpointPages = 1000;
constexpr auto kQuiet = std::chrono::seconds(1);

const char* KindName(std::size_t index) {
    static const char* const names[] = {"an integer", "a float", "a string"};
    return index < 3 ? names[index] : "a value";
}

}  // namespace

// One connection, used under a lock by whichever thread writes, plus a copy of every value for
// reads. In write-ahead-log mode with synchronous=NORMAL a commit appends to the log and does
// not sync, so a write is in the file (safe from a crash of the program) when its call returns
// without waiting for the disk. The copy changes and the file is written under one lock, so the
// file takes the writes in the order the copy did.
struct Prefs::Impl {
    using Value = std::variant<std::int64_t, float, std::string>;

    std::filesystem::path file;
    std::mutex writeMutex;  // a change of the copy and its write to the file, together
    sqlite3* db = nullptr;
    std::atomic<bool> open{false};
    sqlite3_stmt* upsert = nullptr;
    sqlite3_stmt* remove = nullptr;
    sqlite3_stmt* removeAll = nullptr;

    mutable std::shared_mutex cacheMutex;
    std::map<std::string, Value, std::less<>> cache;

    // Keys already reported as damaged, so a value read every frame is logged once.
    mutable std::mutex damagedMutex;
    mutable std::set<std::string, std::less<>> damaged;

    // The checkpointer: its own connection, woken by the commit that grew the log enough.
    std::mutex checkpointMutex;
    std::condition_variable checkpointWake;
    // Under checkpointMutex: pages in the log at the last commit, commits so far, the end.
    int logPages = 0;
    std::uint64_t commits = 0;
    bool stopping = false;
    std::thread checkpointer;

    ~Impl() {
        if (checkpointer.joinable()) {
            {
                std::lock_guard lock(checkpointMutex);
                stopping = true;
            }
            checkpointWake.notify_one();
            checkpointer.join();
        }
        Close();
    }

    void Close() {
        sqlite3_finalize(upsert);
        sqlite3_finalize(remove);
        sqlite3_finalize(removeAll);
        upsert = remove = removeAll = nullptr;
        if (db) sqlite3_close(db);
        db = nullptr;
        open = false;
    }

    std::string DbError() const { return db ? sqlite3_errmsg(db) : "out of memory"; }

    bool Exec(const char* sql) {
        return sqlite3_exec(db, sql, nullptr, nullptr, nullptr) == SQLITE_OK;
    }

    bool Prepare(const char* sql, sqlite3_stmt** stmt) {
        return sqlite3_prepare_v2(db, sql, -1, stmt, nullptr) == SQLITE_OK;
    }

    // Leaves the store in memory when any step fails; the caller logs the returned reason.
    bool OpenFile(std::string& error) {
        std::error_code ec;
        if (file.has_parent_path()) std::filesystem::create_directories(file.parent_path(), ec);
        int rc = sqlite3_open_v2(file.c_str(), &db,
                                 SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_NOMUTEX,
                                 nullptr);
        if (rc != SQLITE_OK) return Fail(error);
        sqlite3_busy_timeout(db, 2000);
        if (!Exec("PRAGMA journal_mode=WAL") || !Exec("PRAGMA synchronous=NORMAL") ||
            !Exec("CREATE TABLE IF NOT EXISTS prefs (key TEXT PRIMARY KEY NOT NULL, value) WITHOUT "
                  "ROWID") ||
            !Load() ||
            !Prepare("INSERT INTO prefs (key, value) VALUES (?1, ?2) "
                     "ON CONFLICT (key) DO UPDATE SET value = excluded.value",
                     &upsert) ||
            !Prepare("DELETE FROM prefs WHERE key = ?1", &remove) ||
            !Prepare("DELETE FROM prefs", &removeAll))
            return Fail(error);
        // Replaces SQLite's checkpoint inside the commit with a wake-up of the checkpointer.
        sqlite3_wal_hook(db, &Impl::OnCommit, this);
        open = true;
        // Its connection is opened here, so the thread never meets a file that went meanwhile.
        sqlite3* own = nullptr;
        // A connection learns that the file keeps a log when it first reads it.
        if (sqlite3_open_v2(file.c_str(), &own, SQLITE_OPEN_READWRITE | SQLITE_OPEN_NOMUTEX,
                            nullptr) == SQLITE_OK &&
            sqlite3_exec(own, "PRAGMA journal_mode=WAL", nullptr, nullptr, nullptr) == SQLITE_OK) {
            sqlite3_busy_timeout(own, 2000);
            checkpointer = std::thread([this, own] { Checkpoints(own); });
        } else {
            Log::Warning("settings store: no checkpoint connection for " + file.string() +
                         "; the log grows until the next start");
            sqlite3_close(own);
        }
        return true;
    }

    bool Fail(std::string& error) {
        error = DbError();
        Close();
        return false;
    }

    static int OnCommit(void* self, sqlite3*, const char*, int pages) {
        auto* impl = static_cast<Impl*>(self);
        bool due;
        {
            std::lock_guard lock(impl->checkpointMutex);
            due = impl->logPages < kCheckpointPages && pages >= kCheckpointPages;
            impl->logPages = pages;
            ++impl->commits;
        }
        if (due) impl->checkpointWake.notify_one();
        return SQLITE_OK;
    }

    // A passive checkpoint never takes the writer's lock; the first commit after a complete one
    // starts the log from its beginning again.
    void Checkpoints(sqlite3* own) {
        std::unique_lock lock(checkpointMutex);
        std::uint64_t folded = 0;  // commits when the last checkpoint ran
        for (;;) {
            checkpointWake.wait(lock, [&] {
                return stopping || (logPages >= kCheckpointPages && commits != folded);
            });
            if (stopping) break;
            const std::uint64_t seen = commits;
            if (checkpointWake.wait_for(lock, kQuiet, [this] { return stopping; })) break;
            if (commits != seen && logPages < 4 * kCheckpointPages) continue;  // not quiet yet
            folded = commits;
            lock.unlock();
            sqlite3_wal_checkpoint_v2(own, nullptr, SQLITE_CHECKPOINT_PASSIVE, nullptr, nullptr);
            lock.lock();
        }
        lock.unlock();
        sqlite3_close(own);
    }

    // The column has no declared type, so SQLite keeps each value's own kind; that kind is the
    // value's kind here. NULL only comes from a NaN float, which SQLite cannot store.
    bool Load() {
        sqlite3_stmt* stmt = nullptr;
        if (!Prepare("SELECT key, value FROM prefs", &stmt)) return false;
        int rc;
        while ((rc = sqlite3_step(stmt)) == SQLITE_ROW) {
            auto text = [stmt](int col) {
                auto* p = reinterpret_cast<const char*>(sqlite3_column_text(stmt, col));
                return std::string(p ? p : "",
                                   static_cast<std::size_t>(sqlite3_column_bytes(stmt, col)));
            };
            std::string key = text(0);
            switch (sqlite3_column_type(stmt, 1)) {
                case SQLITE_INTEGER:
                    cache[key] = std::int64_t{sqlite3_column_int64(stmt, 1)};
                    break;
                case SQLITE_FLOAT: {
                    // A double beyond the float range would not convert: it reads as infinite,
                    // which GetFloat refuses.
                    const double d = sqlite3_column_double(stmt, 1);
                    cache[key] = std::fabs(d) <= std::numeric_limits<float>::max()
                                     ? static_cast<float>(d)
                                     : std::numeric_limits<float>::infinity();
                    break;
                }
                case SQLITE_NULL:
                    cache[key] = std::numeric_limits<float>::quiet_NaN();
                    break;
                default:
                    cache[key] = text(1);
                    break;
            }
        }
        sqlite3_finalize(stmt);
        return rc == SQLITE_DONE;
    }

    bool Step(sqlite3_stmt* stmt) {
        int rc = sqlite3_step(stmt);
        sqlite3_reset(stmt);
        sqlite3_clear_bindings(stmt);
        return rc == SQLITE_DONE;
    }

    void BindKey(sqlite3_stmt* stmt, std::string_view key) {
        sqlite3_bind_text(stmt, 1, key.data(), static_cast<int>(key.size()), SQLITE_TRANSIENT);
    }

    // A store that cannot write stops trying: one error line, then memory for the rest of the
    // run, rather than an error per write.
    void WriteFailed(const std::string& what) {
        Log::Error("settings store: " + what + " failed in " + file.string() + " (" + DbError() +
                   "); settings are kept in memory from now on");
        Close();
    }

    void Put(std::string_view key, Value value) {
        std::lock_guard order(writeMutex);
        {
            std::unique_lock cacheLock(cacheMutex);
            auto it = cache.find(key);
            if (it != cache.end())
                it->second = value;
            else
                cache.emplace(std::string(key), value);
        }
        Forgive(key);
        if (!open) return;
        BindKey(upsert, key);
        if (auto* i = std::get_if<std::int64_t>(&value))
            sqlite3_bind_int64(upsert, 2, *i);
        else if (auto* f = std::get_if<float>(&value))
            sqlite3_bind_double(upsert, 2, static_cast<double>(*f));
        else {
            auto& v = std::get<std::string>(value);
            sqlite3_bind_text(upsert, 2, v.data(), static_cast<int>(v.size()), SQLITE_TRANSIENT);
        }
        if (!Step(upsert)) WriteFailed("writing \"" + std::string(key) + "\"");
    }

    void Erase(std::string_view key) {
        std::lock_guard order(writeMutex);
        {
            std::unique_lock cacheLock(cacheMutex);
            if (auto it = cache.find(key); it != cache.end()) cache.erase(it);
        }
        Forgive(key);
        if (!open) return;
        BindKey(remove, key);
        if (!Step(remove)) WriteFailed("deleting \"" + std::string(key) + "\"");
    }

    void EraseAll() {
        std::lock_guard order(writeMutex);
        {
            std::unique_lock cacheLock(cacheMutex);
            cache.clear();
        }
        {
            std::lock_guard lock(damagedMutex);
            damaged.clear();
        }
        if (open && !Step(removeAll)) WriteFailed("deleting all keys");
    }

    // A key written again may be damaged again, and is reported again.
    void Forgive(std::string_view key) {
        std::lock_guard lock(damagedMutex);
        if (auto it = damaged.find(key); it != damaged.end()) damaged.erase(it);
    }

    void ReportDamaged(std::string_view key, const std::string& why) const {
        {
            std::lock_guard lock(damagedMutex);
            if (!damaged.emplace(key).second) return;
        }
        Log::Warning("settings store: \"" + std::string(key) + "\" " + why +
                     "; the default is used");
    }

    /// The value of `key` when it holds a T; nothing when absent or (reported) of another kind.
    template <class T>
    std::optional<T> Get(std::string_view key, const char* wanted) const {
        std::optional<std::size_t> otherKind;
        {
            std::shared_lock lock(cacheMutex);
            auto it = cache.find(key);
            if (it == cache.end()) return std::nullopt;
            if (auto* v = std::get_if<T>(&it->second)) return *v;
            otherKind = it->second.index();
        }
        ReportDamaged(key, std::string("holds ") + KindName(*otherKind) + ", not " + wanted);
        return std::nullopt;
    }
};

Prefs::Prefs() : impl_(std::make_unique<Impl>()) {}
Prefs::Prefs(std::unique_ptr<Impl> impl) : impl_(std::move(impl)) {}
Prefs::~Prefs() = default;
Prefs::Prefs(Prefs&&) noexcept = default;
Prefs& Prefs::operator=(Prefs&&) noexcept = default;

Prefs Prefs::Open(const std::filesystem::path& file) {
    auto impl = std::make_unique<Impl>();
    impl->file = file;
    std::string error;
    if (!impl->OpenFile(error))
        Log::Error("settings store: cannot open " + file.string() + " (" + error +
                   "); settings are kept in memory for this run");
    return Prefs(std::move(impl));
}

namespace {

struct Global {
    Prefs prefs;
    std::atomic<bool> initialised{false};
    std::once_flag warned;
};

// Never destroyed: a thread still writing during exit must find a working store. Every write is
// already committed, so leaving the connection open loses nothing; SQLite folds the log back
// into the file at the next open.
Global& TheGlobal() {
    static auto* global = new Global;
    return *global;
}

}  // namespace

void Prefs::Init(const std::filesystem::path& file) {
    Global& g = TheGlobal();
    g.prefs = Open(file);
    g.initialised = true;
}

Prefs& Prefs::Instance() {
    Global& g = TheGlobal();
    if (!g.initialised)
        std::call_once(g.warned, [] {
            Log::Warning("settings store used before Prefs::Init; settings are kept in memory");
        });
    return g.prefs;
}

int Prefs::GetInt(std::string_view key, int def) const {
    auto v = impl_->Get<std::int64_t>(key, "an integer");
    if (!v) return def;
    if (*v < std::numeric_limits<int>::min() || *v > std::numeric_limits<int>::max()) {
        impl_->ReportDamaged(key, "holds " + std::to_string(*v) + ", beyond a 32-bit integer");
        return def;
    }
    return static_cast<int>(*v);
}

void Prefs::SetInt(std::string_view key, int value) {
    impl_->Put(key, std::int64_t{value});
}

std::int64_t Prefs::GetLong(std::string_view key, std::int64_t def) const {
    return impl_->Get<std::int64_t>(key, "an integer").value_or(def);
}

void Prefs::SetLong(std::string_view key, std::int64_t value) {
    impl_->Put(key, value);
}

float Prefs::GetFloat(std::string_view key, float def) const {
    auto v = impl_->Get<float>(key, "a float");
    if (!v) return def;
    if (!std::isfinite(*v)) {
        impl_->ReportDamaged(key, "holds a float that is not a finite number");
        return def;
    }
    return *v;
}

void Prefs::SetFloat(std::string_view key, float value) {
    impl_->Put(key, value);
}

std::string Prefs::GetString(std::string_view key, std::string_view def) const {
    if (auto v = impl_->Get<std::string>(key, "a string")) return std::move(*v);
    return std::string(def);
}

void Prefs::SetString(std::string_view key, std::string_view value) {
    impl_->Put(key, std::string(value));
}

bool Prefs::HasKey(std::string_view key) const {
    std::shared_lock lock(impl_->cacheMutex);
    return impl_->cache.find(key) != impl_->cache.end();
}

std::vector<std::pair<std::string, Prefs::Value>> Prefs::Entries() const {
    std::shared_lock lock(impl_->cacheMutex);
    return {impl_->cache.begin(), impl_->cache.end()};
}

void Prefs::DeleteKey(std::string_view key) {
    impl_->Erase(key);
}
void Prefs::DeleteAll() {
    impl_->EraseAll();
}

bool Prefs::IsPersistent() const {
    return impl_->open;
}

const std::filesystem::path& Prefs::File() const {
    return impl_->file;
}

}  // namespace rt
