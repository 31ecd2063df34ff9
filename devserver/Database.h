#pragma once

#include <atomic>
#include <condition_variable>
#include <deque>
#include <filesystem>
#include <functional>
#include <future>
#include <map>
#include <mutex>
#include <string>
#include <string_view>
#include <thread>

#include "devserver/Statement.h"

struct sqlite3;
struct sqlite3_stmt;

namespace brimo::devserver {

/// The server's SQLite file: players, withdrawal orders and collected reports.
/// Journal in WAL mode with synchronous=NORMAL, so a process killed at any moment leaves the
/// last committed state behind. One connection, used by one transaction at a time; a second
/// one copies the journal back into the file in the background, off the requests' path. The
/// journal stays within about 16 MB under any load and is emptied once requests stop for a
/// second.
class Database {
  public:
    /// Opens (creating when needed, parent folders included) and brings the schema up to date.
    explicit Database(const std::filesystem::path& file);
    ~Database();
    Database(const Database&) = delete;
    Database& operator=(const Database&) = delete;

    class Transaction;
    /// Runs `work` on the connection's thread and waits until it is committed; requests are
    /// served in the order they ask. `work` is all or nothing, as in a transaction of its own;
    /// the work of requests that queue up meanwhile is committed together. What `work` throws
    /// reaches the caller. Under load this keeps the connection busy: no request waits for
    /// another thread to wake up before it may start, nor for the others' commits.
    void run(const std::function<void(Transaction&)>& work);

    /// Exclusive access to the connection for the lifetime of the object; rolled back unless
    /// committed. Every statement is prepared through it, so nothing runs outside a transaction.
    class Transaction {
      public:
        explicit Transaction(Database& db);
        ~Transaction();
        Transaction(const Transaction&) = delete;
        Transaction& operator=(const Transaction&) = delete;

        /// Statements are prepared once per text and kept for the connection's lifetime.
        Statement prepare(std::string_view sql) { return db_.prepare(sql); }
        void commit();

      private:
        friend class Database;
        enum Nested { kNested };
        /// A savepoint inside the transaction the connection's thread holds.
        Transaction(Database& db, Nested);

        Database& db_;
        std::unique_lock<std::mutex> lock_;
        bool nested_ = false;
        bool done_ = false;
    };

  private:
    void exec(const char* sql);
    void migrate();
    Statement prepare(std::string_view sql);
    void serve();
    void checkpoints(std::filesystem::path file);
    static int walGrew(void* self, sqlite3*, const char*, int pages);
    void emptyJournal();

    struct Job {
        const std::function<void(Transaction&)>* work;
        std::promise<void> done;
        std::exception_ptr error;
    };
    void notify();

    struct Kept {
        sqlite3_stmt* stmt = nullptr;
        bool inUse = false;
    };

    sqlite3* db_ = nullptr;
    std::mutex mutex_;
    std::map<std::string, Kept, std::less<>> kept_;

    std::mutex queueMutex_;
    std::condition_variable queued_;
    std::deque<Job*> jobs_;
    bool stopping_ = false;
    bool checkpointDue_ = false;
    std::mutex checkpointMutex_;  ///< held while either connection copies the journal back
    /// Pages in the journal after the last commit.
    std::atomic<int> walPages_{0};
    std::condition_variable checkpointWanted_;
    std::thread server_;
    std::thread checkpointer_;
    // Waking the waiting requests is left to a thread of its own, so that the connection's
    // thread goes on with the next batch at once.
    std::mutex finishedMutex_;
    std::condition_variable finishedReady_;
    std::vector<Job*> finished_;
    bool finishing_ = false;
    std::thread notifier_;
};

}  // namespace brimo::devserver
