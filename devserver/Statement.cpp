/*
 * Wraps one SQLite statement through its life: prepare or borrow it, bind parameters, step, then
 * read columns of the current row. Errors from prepare, bind and step become std::runtime_error
 * through fail(). The inUse_ pointer tells an own statement from a kept one and so decides how the
 * destructor ends it.
 */
#include "devserver/Statement.h"

#include <sqlite3.h>

#include <stdexcept>

namespace brimo::devserver {

namespace {

[[noreturn]] void fail(sqlite3* db, const char* what) {
    throw std::runtime_error(std::string(what) + ": " + sqlite3_errmsg(db));
}

}  // namespace

Statement::Statement(sqlite3* db, std::string_view sql) : db_(db) {
    // On an error SQLite sets stmt_ to null, so nothing is left to finalise although a throw here
    // skips the destructor.
    if (sqlite3_prepare_v2(db_, sql.data(), static_cast<int>(sql.size()), &stmt_, nullptr) !=
        SQLITE_OK)
        fail(db_, "prepare");
}

Statement::Statement(sqlite3* db, sqlite3_stmt* kept, bool* inUse)
    : db_(db), stmt_(kept), inUse_(inUse) {
    *inUse_ = true;
}

Statement::~Statement() {
    if (!inUse_) {
        sqlite3_finalize(stmt_);
        return;
    }
    // A reset keeps the bound values, so they are cleared separately before the flag frees the
    // statement for its next user.
    sqlite3_reset(stmt_);
    sqlite3_clear_bindings(stmt_);
    *inUse_ = false;
}

Statement& Statement::bind(int index, std::int64_t value) {
    if (sqlite3_bind_int64(stmt_, index, value) != SQLITE_OK) fail(db_, "bind");
    return *this;
}

Statement& Statement::bind(int index, std::string_view value) {
    // SQLITE_TRANSIENT makes SQLite copy the text, so the view need only live for this call.
    if (sqlite3_bind_text(stmt_, index, value.data(), static_cast<int>(value.size()),
                          SQLITE_TRANSIENT) != SQLITE_OK)
        fail(db_, "bind");
    return *this;
}

Statement& Statement::bindNull(int index) {
    if (sqlite3_bind_null(stmt_, index) != SQLITE_OK) fail(db_, "bind");
    return *this;
}

bool Statement::step() {
    const int rc = sqlite3_step(stmt_);
    if (rc == SQLITE_ROW) return true;
    if (rc == SQLITE_DONE) return false;
    fail(db_, "step");
}

void Statement::run() {
    while (step()) {
    }
}

std::int64_t Statement::columnInt(int index) const {
    return sqlite3_column_int64(stmt_, index);
}

std::string Statement::columnText(int index) const {
    const auto* text = sqlite3_column_text(stmt_, index);
    if (!text) return {};
    return {reinterpret_cast<const char*>(text),
            static_cast<std::size_t>(sqlite3_column_bytes(stmt_, index))};
}

std::optional<std::string> Statement::columnOptionalText(int index) const {
    // Tested first because columnText gives the same empty string for NULL and for empty text.
    if (sqlite3_column_type(stmt_, index) == SQLITE_NULL) return std::nullopt;
    return columnText(index);
}

}  // namespace brimo::devserver
