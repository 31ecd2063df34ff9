#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

struct sqlite3;
struct sqlite3_stmt;

namespace brimo::devserver {

/// One prepared SQLite statement. Values only ever reach SQL through the bind calls.
class Statement {
  public:
    Statement(sqlite3* db, std::string_view sql);
    /// Uses a statement prepared earlier and kept by its owner: reset, not finalised, at the end.
    Statement(sqlite3* db, sqlite3_stmt* kept, bool* inUse);
    ~Statement();
    Statement(const Statement&) = delete;
    Statement& operator=(const Statement&) = delete;

    /// Parameters are numbered from 1, as in SQLite.
    Statement& bind(int index, std::int64_t value);
    Statement& bind(int index, std::string_view value);
    Statement& bindNull(int index);

    /// Advances to the next row; false when there is none. Throws on any SQLite error.
    bool step();
    /// Runs a statement that returns no rows.
    void run();

    std::int64_t columnInt(int index) const;
    std::string columnText(int index) const;
    std::optional<std::string> columnOptionalText(int index) const;

  private:
    sqlite3* db_;
    sqlite3_stmt* stmt_ = nullptr;
    bool* inUse_ = nullptr;  ///< set while a kept statement is in use; null for an own one
};

}  // namespace brimo::devserver
