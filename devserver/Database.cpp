#include "devserver/Database.h"

#include <sqlite3.h>

#include <chrono>
#include <stdexcept>
#include <utility>
#include <vector>
#include <string>

namespace brimo::devserver {

namespace {

constexpr int kSchemaVersion = 3;

// Requests whose work is committed together, at most.
constexpr std::size_t kMaxBatch = 64;

// Journal pages past which the background connection copies the journal back into the file.
constexpr int kCheckpointPages = 1000;
// Under sustained writes the background copy never quite catches up, and the journal can only
// start again from its beginning once everything in it is copied. Past this many pages (about
// 16 MB) the connection's own thread copies the rest and empties the journal between two
// batches, once a background copy in progress is done; nothing else reads or writes then,
// so it succeeds.
constexpr int kMostPages = 4096;
// With no request for this long the journal is emptied, so that a server left running after
// a burst of load does not keep its peak on disk.
constexpr auto kQuiet = std::chrono::seconds(1);

// Ids start well above 0 so that 0 keeps meaning "not logged in" on the client and a player
// id never looks like a small counter.
constexpr const char* kSchema = R"sql(
CREATE TABLE IF NOT EXISTS players (
    id             INTEGER PRIMARY KEY,
    device         TEXT    NOT NULL UNIQUE,
    game_package   TEXT    NOT NULL,
    app_version    TEXT    NOT NULL DEFAULT '',
    channel        TEXT    NOT NULL DEFAULT '',
    cents          INTEGER NOT NULL DEFAULT 0,
    gold           INTEGER NOT NULL DEFAULT 0,
    has_red_packet INTEGER NOT NULL DEFAULT 0,
    last_grant_ms  INTEGER NOT NULL DEFAULT 0,
    packets_opened INTEGER NOT NULL DEFAULT 0,
    bubble_day     INTEGER NOT NULL DEFAULT -1,
    bubbles_left   INTEGER NOT NULL DEFAULT 0,
    gold_list      TEXT    NOT NULL DEFAULT '[]',
    created_ms     INTEGER NOT NULL,
    seen_ms        INTEGER NOT NULL,
    gold_list_ms   INTEGER NOT NULL DEFAULT 0,
    gold_next_ms   INTEGER NOT NULL DEFAULT 0,
    draws          INTEGER NOT NULL DEFAULT 0
);
CREATE TABLE IF NOT EXISTS tips_draws (
    device TEXT    PRIMARY KEY,
    draws  INTEGER NOT NULL
);
CREATE TABLE IF NOT EXISTS withdrawals (
    uuid        TEXT    PRIMARY KEY,
    player_id   INTEGER NOT NULL REFERENCES players(id),
    kind        TEXT    NOT NULL CHECK (kind IN ('cash', 'gold')),
    amount      INTEGER NOT NULL,
    created_ms  INTEGER NOT NULL,
    name_masked    TEXT NOT NULL,
    account_masked TEXT NOT NULL,
    phone_masked   TEXT NOT NULL
);
CREATE INDEX IF NOT EXISTS withdrawals_by_player ON withdrawals (player_id, kind, created_ms);
CREATE TABLE IF NOT EXISTS reports (
    id          INTEGER PRIMARY KEY AUTOINCREMENT,
    kind        TEXT    NOT NULL CHECK (kind IN ('event', 'login', 'error')),
    name        TEXT    NOT NULL,
    device      TEXT    NOT NULL,
    player_id   TEXT    NOT NULL,
    received_ms INTEGER NOT NULL,
    body        TEXT    NOT NULL
);
-- A player's timeline finds its reports by player, and those of its tracker's device.
CREATE INDEX IF NOT EXISTS reports_by_player ON reports (player_id, device);
)sql";

}  // namespace

Database::Database(const std::filesystem::path& file) {
    if (file.has_parent_path()) std::filesystem::create_directories(file.parent_path());
    if (sqlite3_open_v2(file.c_str(), &db_, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr) !=
        SQLITE_OK) {
        // A failed open still leaves a handle to close, except when memory ran out. The message
        // belongs to that handle, so it is copied before the close.
        const std::string message = db_ ? sqlite3_errmsg(db_) : "out of memory";
        sqlite3_close(db_);
        throw std::runtime_error("cannot open database " + file.string() + ": " + message);
    }
    try {
        sqlite3_busy_timeout(db_, 5000);
        {
            Statement mode(db_, "PRAGMA journal_mode=WAL");
            if (!mode.step() || mode.columnText(0) != "wal")
                throw std::runtime_error("database does not accept WAL journaling");
        }
        exec("PRAGMA synchronous=NORMAL");
        exec("PRAGMA foreign_keys=ON");
        migrate();
    } catch (...) {
        // The destructor does not run when a constructor throws. Statements go first, because
        // sqlite3_close refuses a connection that still has some.
        for (auto& [sql, kept] : kept_) sqlite3_finalize(kept.stmt);
        sqlite3_close(db_);
        throw;
    }
    // A checkpoint syncs the file to disk; on the requests' connection every request would
    // wait for it. This replaces the automatic one.
    sqlite3_wal_hook(db_, &Database::walGrew, this);
    // The threads start after the schema is ready and outside the try block, so a failed setup has
    // no thread to join.
    server_ = std::thread([this] { serve(); });
    notifier_ = std::thread([this] { notify(); });
    checkpointer_ = std::thread([this, file] { checkpoints(file); });
}

Database::~Database() {
    {
        std::lock_guard lock(queueMutex_);
        stopping_ = true;
    }
    queued_.notify_all();
    checkpointWanted_.notify_all();
    // serve() empties the queue before it returns, so after this join no further job can reach
    // finished_. Setting finishing_ earlier could let notify() leave while the last batch is still
    // running, and its callers would wait forever.
    server_.join();
    checkpointer_.join();
    {
        std::lock_guard lock(finishedMutex_);
        finishing_ = true;
    }
    finishedReady_.notify_all();
    notifier_.join();
    for (auto& [sql, kept] : kept_) sqlite3_finalize(kept.stmt);
    sqlite3_close(db_);
}

void Database::run(const std::function<void(Transaction&)>& work) {
    // The job can stay on this stack because get() blocks until notify() has settled it, and get()
    // rethrows the job's error. Calling run() from inside `work` would block forever: the thread
    // that should serve the new job is the one waiting.
    Job job{&work, {}, nullptr};
    auto done = job.done.get_future();
    {
        std::lock_guard lock(queueMutex_);
        jobs_.push_back(&job);
    }
    queued_.notify_one();
    done.get();
}

void Database::serve() {
    std::vector<Job*> batch;
    for (;;) {
        {
            std::unique_lock lock(queueMutex_);
            const auto due = [&] { return stopping_ || !jobs_.empty(); };
            if (walPages_ > 0 && !queued_.wait_for(lock, kQuiet, due)) {
                lock.unlock();
                emptyJournal();
                continue;
            }
            queued_.wait(lock, due);
            if (jobs_.empty()) return;
            while (!jobs_.empty() && batch.size() < kMaxBatch) {
                batch.push_back(jobs_.front());
                jobs_.pop_front();
            }
        }
        // One commit for the whole batch: each job has a savepoint of its own, so a job that
        // fails or does not commit takes back its own work only.
        try {
            Transaction all(*this);
            for (std::size_t i = 0; i < batch.size(); ++i) {
                try {
                    Transaction tx(*this, Transaction::kNested);
                    (*batch[i]->work)(tx);
                } catch (...) {
                    batch[i]->error = std::current_exception();
                }
            }
            all.commit();
        } catch (...) {
            for (auto* job : batch)
                if (!job->error) job->error = std::current_exception();
        }
        {
            std::lock_guard lock(finishedMutex_);
            finished_.insert(finished_.end(), batch.begin(), batch.end());
        }
        finishedReady_.notify_one();
        batch.clear();
        if (walPages_ >= kMostPages) emptyJournal();
    }
}

void Database::emptyJournal() {
    // After the background copy in progress, if any: two at once would leave this one busy.
    std::lock_guard copying(checkpointMutex_);
    std::lock_guard lock(mutex_);
    if (sqlite3_wal_checkpoint_v2(db_, nullptr, SQLITE_CHECKPOINT_TRUNCATE, nullptr, nullptr) ==
        SQLITE_OK)
        walPages_ = 0;
}

void Database::notify() {
    std::vector<Job*> done;
    for (;;) {
        {
            std::unique_lock lock(finishedMutex_);
            finishedReady_.wait(lock, [&] { return finishing_ || !finished_.empty(); });
            if (finished_.empty()) return;
            // The swap empties finished_ in one step, so the promises are settled without holding
            // the lock that serve() needs for its next batch.
            done.swap(finished_);
        }
        for (auto* job : done) {
            if (job->error)
                job->done.set_exception(job->error);
            else
                job->done.set_value();
        }
        done.clear();
    }
}

int Database::walGrew(void* self, sqlite3*, const char*, int pages) {
    auto& db = *static_cast<Database*>(self);
    db.walPages_ = pages;
    if (pages >= kCheckpointPages) {
        {
            std::lock_guard lock(db.queueMutex_);
            db.checkpointDue_ = true;
        }
        db.checkpointWanted_.notify_one();
    }
    return SQLITE_OK;
}

void Database::checkpoints(std::filesystem::path file) {
    sqlite3* own = nullptr;
    if (sqlite3_open_v2(file.c_str(), &own, SQLITE_OPEN_READWRITE, nullptr) == SQLITE_OK) {
        sqlite3_busy_timeout(own, 5000);
        sqlite3_exec(own, "PRAGMA synchronous=NORMAL", nullptr, nullptr, nullptr);
    }
    for (;;) {
        {
            std::unique_lock lock(queueMutex_);
            checkpointWanted_.wait(lock, [&] { return stopping_ || checkpointDue_; });
            if (stopping_) break;
            checkpointDue_ = false;
        }
        // Passive: copies what it can without holding up the writer.
        std::lock_guard copying(checkpointMutex_);
        sqlite3_wal_checkpoint_v2(own, nullptr, SQLITE_CHECKPOINT_PASSIVE, nullptr, nullptr);
    }
    sqlite3_close(own);
}

Statement Database::prepare(std::string_view sql) {
    auto it = kept_.find(sql);
    if (it == kept_.end()) {
        sqlite3_stmt* stmt = nullptr;
        if (sqlite3_prepare_v3(db_, sql.data(), static_cast<int>(sql.size()),
                               SQLITE_PREPARE_PERSISTENT, &stmt, nullptr) != SQLITE_OK)
            throw std::runtime_error(std::string("prepare: ") + sqlite3_errmsg(db_));
        it = kept_.emplace(std::string(sql), Kept{stmt, false}).first;
    }
    // The same text twice at once (a statement still open) gets a statement of its own.
    if (it->second.inUse) return Statement(db_, sql);
    // The address of the flag stays good while other statements are added, because std::map does
    // not move its entries.
    return Statement(db_, it->second.stmt, &it->second.inUse);
}

void Database::exec(const char* sql) {
    char* error = nullptr;
    if (sqlite3_exec(db_, sql, nullptr, nullptr, &error) != SQLITE_OK) {
        const std::string message = error ? error : "unknown error";
        sqlite3_free(error);
        throw std::runtime_error("sqlite: " + message);
    }
}

void Database::migrate() {
    Transaction tx(*this);
    std::int64_t current = 0;
    {
        auto version = tx.prepare("PRAGMA user_version");
        if (version.step()) current = version.columnInt(0);
    }
    if (current > kSchemaVersion)
        throw std::runtime_error("database was written by a newer brimo-devserver");
    exec(kSchema);
    // Version 1 had no gold pacing; its lists count as handed out long ago.
    if (current == 1)
        exec("ALTER TABLE players ADD COLUMN gold_list_ms INTEGER NOT NULL DEFAULT 0;"
             "ALTER TABLE players ADD COLUMN gold_next_ms INTEGER NOT NULL DEFAULT 0;");
    // Versions 1 and 2 drew from one generator for all players; their players start counting.
    if (current == 1 || current == 2)
        exec("ALTER TABLE players ADD COLUMN draws INTEGER NOT NULL DEFAULT 0;");
    exec(("PRAGMA user_version=" + std::to_string(kSchemaVersion)).c_str());
    tx.commit();
}

// The mutex is taken before BEGIN. IMMEDIATE claims the write lock at once, so a busy file shows
// up here and not halfway through the work.
Database::Transaction::Transaction(Database& db) : db_(db), lock_(db.mutex_) {
    db_.prepare("BEGIN IMMEDIATE").run();
}

// Takes no lock: the enclosing transaction holds mutex_ on this same thread, and locking it again
// would deadlock.
Database::Transaction::Transaction(Database& db, Nested) : db_(db), nested_(true) {
    db_.prepare("SAVEPOINT job").run();
}

Database::Transaction::~Transaction() {
    if (done_) return;
    if (nested_) {
        // ROLLBACK TO undoes the work but leaves the savepoint open, so RELEASE has to follow.
        // Errors are ignored, as a destructor must not throw.
        sqlite3_exec(db_.db_, "ROLLBACK TO job; RELEASE job", nullptr, nullptr, nullptr);
        return;
    }
    sqlite3_exec(db_.db_, "ROLLBACK", nullptr, nullptr, nullptr);
}

void Database::Transaction::commit() {
    db_.prepare(nested_ ? "RELEASE job" : "COMMIT").run();
    // Set after the statement has succeeded; if COMMIT throws, the destructor still rolls back.
    done_ = true;
}

}  // namespace brimo::devserver
