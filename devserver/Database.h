#pragma once

#include <filesystem>
#include <mutex>
#include <string_view>

#include "devserver/Statement.h"

struct sqlite3;

namespace brimo::devserver {

/// The server's SQLite file: players, withdrawal orders and collected reports.
/// Journal in WAL mode with synchronous=NORMAL, so a process killed at any moment leaves the
/// last committed state behind. One connection, used by one transaction at a time.
class Database {
  public:
    /// Opens (creating when needed, parent folders included) and brings the schema up to date.
    explicit Database(const std::filesystem::path& file);
    ~Database();
    Database(const Database&) = delete;
    Database& operator=(const Database&) = delete;

    /// Exclusive access to the connection for the lifetime of the object; rolled back unless
    /// committed. Every statement is prepared through it, so nothing runs outside a transaction.
    class Transaction {
      public:
        explicit Transaction(Database& db);
        ~Transaction();
        Transaction(const Transaction&) = delete;
        Transaction& operator=(const Transaction&) = delete;

        Statement prepare(std::string_view sql) { return Statement(db_.db_, sql); }
        void commit();

      private:
        Database& db_;
        std::unique_lock<std::mutex> lock_;
        bool done_ = false;
    };

  private:
    void exec(const char* sql);
    void migrate();

    sqlite3* db_ = nullptr;
    std::mutex mutex_;
};

}  // namespace brimo::devserver
