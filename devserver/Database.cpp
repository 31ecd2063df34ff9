#include "devserver/Database.h"

#include <sqlite3.h>

#include <stdexcept>
#include <string>

namespace brimo::devserver {

namespace {

constexpr int kSchemaVersion = 1;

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
    seen_ms        INTEGER NOT NULL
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
)sql";

}  // namespace

Database::Database(const std::filesystem::path& file) {
    if (file.has_parent_path()) std::filesystem::create_directories(file.parent_path());
    if (sqlite3_open_v2(file.c_str(), &db_, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr) !=
        SQLITE_OK) {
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
        sqlite3_close(db_);
        throw;
    }
}

Database::~Database() {
    sqlite3_close(db_);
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
    exec(("PRAGMA user_version=" + std::to_string(kSchemaVersion)).c_str());
    tx.commit();
}

Database::Transaction::Transaction(Database& db) : db_(db), lock_(db.mutex_) {
    db_.exec("BEGIN IMMEDIATE");
}

Database::Transaction::~Transaction() {
    if (!done_) sqlite3_exec(db_.db_, "ROLLBACK", nullptr, nullptr, nullptr);
}

void Database::Transaction::commit() {
    db_.exec("COMMIT");
    done_ = true;
}

}  // namespace brimo::devserver
