#include "runtime/storage/Prefs.h"

#include <sqlite3.h>

#include <atomic>
#include <cmath>
#include <condition_variable>
#include <cstdlib>
#include <deque>
#include <limits>
#include <map>
#include <mutex>
#include <optional>
#include <shared_mutex>
#include <system_error>
#include <thread>
#include <variant>

#include "runtime/log/Log.h"

namespace rt {

namespace {

struct Op;

// Every store's writes go through one writer thread, in the order they were made: a commit
// syncs the file, which takes milliseconds, and must not hold up the frame that changed a
// setting. Each batch of writes that queued up meanwhile is one transaction, one sync.
class Writer {
  public:
    static Writer& Get() {
        static auto* writer = new Writer;  // leaked: stores write until exit
        return *writer;
    }
    void Push(Op op);
    /// Returns once every write queued so far is committed (or has failed).
    void Drain();

  private:
    Writer() {
        std::thread([this] { Run(); }).detach();
        // What is still queued at a normal exit reaches the file before the process ends.
        std::atexit([] { Get().Drain(); });
    }
    void Run();

    std::mutex mutex_;
    std::condition_variable wake_, drained_;
    std::deque<Op> queue_;
    std::uint64_t queued_ = 0, done_ = 0;
};

}  // namespace

// One connection, used by the writer thread (and by Open before any write), plus a copy of
// every value for reads. SQLite lets one writer in at a time anyway, so a connection per
// thread would buy no write concurrency. The copy changes and the write is queued under one
// lock, so the file takes the writes in the order the copy did.
struct Prefs::Impl {
    using Value = std::variant<std::int64_t, float, std::string>;

    std::filesystem::path file;
    std::mutex orderMutex;  // a change of the copy and its queued write, together
    std::mutex writeMutex;  // the connection
    sqlite3* db = nullptr;
    // Whether db is open, read without waiting for a batch being synced.
    std::atomic<bool> open{false};
    sqlite3_stmt* upsert = nullptr;
    sqlite3_stmt* remove = nullptr;
    sqlite3_stmt* removeAll = nullptr;
    sqlite3_stmt* begin = nullptr;
    sqlite3_stmt* commit = nullptr;
    sqlite3_stmt* rollback = nullptr;

    mutable std::shared_mutex cacheMutex;
    std::map<std::string, Value, std::less<>> cache;

    ~Impl() {
        if (!file.empty()) Writer::Get().Drain();  // its queued writes name this store
        Close();
    }

    void Close() {
        sqlite3_finalize(upsert);
        sqlite3_finalize(remove);
        sqlite3_finalize(removeAll);
        sqlite3_finalize(begin);
        sqlite3_finalize(commit);
        sqlite3_finalize(rollback);
        upsert = remove = removeAll = begin = commit = rollback = nullptr;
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
        // FULL syncs the log at every commit: a write survives a power cut, not only a kill.
        if (!Exec("PRAGMA journal_mode=WAL") || !Exec("PRAGMA synchronous=FULL") ||
            !Exec("CREATE TABLE IF NOT EXISTS prefs (key TEXT PRIMARY KEY NOT NULL, value) WITHOUT "
                  "ROWID") ||
            !Load() ||
            !Prepare("INSERT INTO prefs (key, value) VALUES (?1, ?2) "
                     "ON CONFLICT (key) DO UPDATE SET value = excluded.value",
                     &upsert) ||
            !Prepare("DELETE FROM prefs WHERE key = ?1", &remove) ||
            !Prepare("DELETE FROM prefs", &removeAll) || !Prepare("BEGIN IMMEDIATE", &begin) ||
            !Prepare("COMMIT", &commit) || !Prepare("ROLLBACK", &rollback))
            return Fail(error);
        open = true;
        return true;
    }

    bool Fail(std::string& error) {
        error = DbError();
        Close();
        return false;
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
                case SQLITE_FLOAT:
                    cache[key] = static_cast<float>(sqlite3_column_double(stmt, 1));
                    break;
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
    void WriteFailed(std::string_view what) {
        Log::Error("settings store: " + std::string(what) + " failed in " + file.string() + " (" +
                   DbError() + "); settings are kept in memory from now on");
        Close();
    }

    bool IsOpen();
    void Put(std::string_view key, Value value);
    void Erase(std::string_view key);
    void EraseAll();

    // Writer thread: one batch in one transaction. Returns false once the store failed.
    void WriteBatch(const std::vector<const Op*>& ops);
    bool Apply(const Op& op);

    template <class T>
    std::optional<T> Get(std::string_view key) const {
        std::shared_lock lock(cacheMutex);
        auto it = cache.find(key);
        if (it == cache.end()) return std::nullopt;
        if (auto* v = std::get_if<T>(&it->second)) return *v;
        return std::nullopt;
    }
};

namespace {

enum class OpKind : std::uint8_t { Put, Erase, EraseAll };
struct Op {
    Prefs::Impl* store;
    OpKind kind;
    std::string key;
    Prefs::Impl::Value value;
};

void Writer::Push(Op op) {
    {
        std::lock_guard lock(mutex_);
        queue_.push_back(std::move(op));
        ++queued_;
    }
    wake_.notify_one();
}

void Writer::Drain() {
    std::unique_lock lock(mutex_);
    const std::uint64_t target = queued_;
    drained_.wait(lock, [&] { return done_ >= target; });
}

void Writer::Run() {
    for (;;) {
        std::deque<Op> batch;
        {
            std::unique_lock lock(mutex_);
            wake_.wait(lock, [&] { return !queue_.empty(); });
            batch.swap(queue_);
        }
        // Runs of the same store's writes share a transaction.
        for (std::size_t i = 0; i < batch.size();) {
            std::vector<const Op*> run;
            Prefs::Impl* store = batch[i].store;
            for (; i < batch.size() && batch[i].store == store; ++i) run.push_back(&batch[i]);
            store->WriteBatch(run);
        }
        {
            std::lock_guard lock(mutex_);
            done_ += batch.size();
        }
        drained_.notify_all();
    }
}

}  // namespace

void Prefs::Impl::Put(std::string_view key, Value value) {
    std::lock_guard order(orderMutex);
    {
        std::unique_lock cacheLock(cacheMutex);
        auto it = cache.find(key);
        if (it != cache.end())
            it->second = value;
        else
            cache.emplace(std::string(key), value);
    }
    if (IsOpen()) Writer::Get().Push({this, OpKind::Put, std::string(key), std::move(value)});
}

void Prefs::Impl::Erase(std::string_view key) {
    std::lock_guard order(orderMutex);
    {
        std::unique_lock cacheLock(cacheMutex);
        if (auto it = cache.find(key); it != cache.end()) cache.erase(it);
    }
    if (IsOpen()) Writer::Get().Push({this, OpKind::Erase, std::string(key), {}});
}

void Prefs::Impl::EraseAll() {
    std::lock_guard order(orderMutex);
    {
        std::unique_lock cacheLock(cacheMutex);
        cache.clear();
    }
    if (IsOpen()) Writer::Get().Push({this, OpKind::EraseAll, {}, {}});
}

bool Prefs::Impl::IsOpen() {
    return open;
}

bool Prefs::Impl::Apply(const Op& op) {
    switch (op.kind) {
        case OpKind::Put:
            BindKey(upsert, op.key);
            if (auto* i = std::get_if<std::int64_t>(&op.value))
                sqlite3_bind_int64(upsert, 2, *i);
            else if (auto* f = std::get_if<float>(&op.value))
                sqlite3_bind_double(upsert, 2, static_cast<double>(*f));
            else {
                auto& v = std::get<std::string>(op.value);
                sqlite3_bind_text(upsert, 2, v.data(), static_cast<int>(v.size()),
                                  SQLITE_TRANSIENT);
            }
            if (Step(upsert)) return true;
            WriteFailed("writing \"" + op.key + "\"");
            return false;
        case OpKind::Erase:
            BindKey(remove, op.key);
            if (Step(remove)) return true;
            WriteFailed("deleting \"" + op.key + "\"");
            return false;
        case OpKind::EraseAll:
            if (Step(removeAll)) return true;
            WriteFailed("deleting all keys");
            return false;
    }
    return false;
}

void Prefs::Impl::WriteBatch(const std::vector<const Op*>& ops) {
    std::lock_guard lock(writeMutex);
    if (!db) return;
    const bool inTransaction = ops.size() > 1 && Step(begin);
    for (const Op* op : ops)
        if (!Apply(*op)) return;  // the store is closed now: memory only from here on
    if (inTransaction && !Step(commit)) {
        Step(rollback);
        WriteFailed("committing");
    }
}

Prefs::Prefs() : impl_(std::make_unique<Impl>()) {}
Prefs::Prefs(std::unique_ptr<Impl> impl) : impl_(std::move(impl)) {}
Prefs::~Prefs() = default;
Prefs::Prefs(Prefs&&) noexcept = default;
Prefs& Prefs::operator=(Prefs&&) noexcept = default;

Prefs Prefs::Open(const std::filesystem::path& file) {
    Writer::Get().Drain();  // another store of this file may still be writing to it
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
    auto v = impl_->Get<std::int64_t>(key);
    if (!v || *v < std::numeric_limits<int>::min() || *v > std::numeric_limits<int>::max())
        return def;
    return static_cast<int>(*v);
}

void Prefs::SetInt(std::string_view key, int value) {
    impl_->Put(key, std::int64_t{value});
}

std::int64_t Prefs::GetLong(std::string_view key, std::int64_t def) const {
    return impl_->Get<std::int64_t>(key).value_or(def);
}

void Prefs::SetLong(std::string_view key, std::int64_t value) {
    impl_->Put(key, value);
}

float Prefs::GetFloat(std::string_view key, float def) const {
    return impl_->Get<float>(key).value_or(def);
}

void Prefs::SetFloat(std::string_view key, float value) {
    impl_->Put(key, value);
}

std::string Prefs::GetString(std::string_view key, std::string_view def) const {
    if (auto v = impl_->Get<std::string>(key)) return std::move(*v);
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

void Prefs::Flush() const {
    if (!impl_->file.empty()) Writer::Get().Drain();
}

bool Prefs::IsPersistent() const {
    return impl_->IsOpen();
}

const std::filesystem::path& Prefs::File() const {
    return impl_->file;
}

}  // namespace rt
