/*
 * Wraps one SQLite prepared statement. The constructor prepares it and the destructor finalizes
 * it. Values go in through the Bind calls, Step or Run executes it, and the column readers read
 * the row the last successful Step left ready. Each Step records in m_failed whether it failed.
 * Run and Reset rewind the statement, so one object can be run many times.
 */
#include "archive/ArchiveStatement.h"

#include <sqlite3.h>

CArchiveStatement::CArchiveStatement(sqlite3* db, std::string_view sql) : m_db(db)
{
    if (sqlite3_prepare_v2(db, sql.data(), static_cast<int>(sql.size()), &m_statement, nullptr) != SQLITE_OK) {
        // A failed prepare leaves m_statement null, which is how Ok() reports the failure.
        sqlite3_finalize(m_statement);
        m_statement = nullptr;
    }
}

CArchiveStatement::~CArchiveStatement()
{
    sqlite3_finalize(m_statement);
}

std::string CArchiveStatement::Error() const
{
    return sqlite3_errmsg(m_db);
}

void CArchiveStatement::BindInt(int index, int64_t value)
{
    sqlite3_bind_int64(m_statement, index, value);
}

void CArchiveStatement::BindDouble(int index, double value)
{
    sqlite3_bind_double(m_statement, index, value);
}

void CArchiveStatement::BindText(int index, std::string_view value)
{
    // A non-null pointer even for an empty text, so it binds as an empty text and not as NULL.
    sqlite3_bind_text64(m_statement, index, value.empty() ? "" : value.data(), value.size(), SQLITE_TRANSIENT,
                        SQLITE_UTF8);
}

void CArchiveStatement::BindBlob(int index, std::string_view value)
{
    // SQLITE_TRANSIENT makes SQLite copy the bytes at once, so the caller's buffer may go right
    // after. As in BindText, "" keeps an empty value a zero-length blob rather than NULL.
    sqlite3_bind_blob64(m_statement, index, value.empty() ? "" : value.data(), value.size(), SQLITE_TRANSIENT);
}

void CArchiveStatement::BindBlobInPlace(int index, std::string_view value)
{
    sqlite3_bind_blob64(m_statement, index, value.empty() ? "" : value.data(), value.size(), SQLITE_STATIC);
}

bool CArchiveStatement::Step()
{
    const int result = sqlite3_step(m_statement);
    // Any result other than a row or the end counts as a failure, such as a busy database or a
    // broken constraint.
    m_failed = result != SQLITE_ROW && result != SQLITE_DONE;
    return result == SQLITE_ROW;
}

bool CArchiveStatement::Run()
{
    Step();
    const bool ok = !m_failed;
    // sqlite3_reset rewinds but keeps the bindings, so a second Run repeats the same values unless
    // they are bound again.
    sqlite3_reset(m_statement);
    return ok;
}

void CArchiveStatement::Reset()
{
    sqlite3_reset(m_statement);
    // Clearing sets every parameter back to NULL, so a parameter left unbound on the next use
    // carries no old value.
    sqlite3_clear_bindings(m_statement);
    m_failed = false;
}

int64_t CArchiveStatement::Int(int column) const
{
    return sqlite3_column_int64(m_statement, column);
}

bool CArchiveStatement::IsInt(int column) const
{
    return sqlite3_column_type(m_statement, column) == SQLITE_INTEGER;
}

double CArchiveStatement::Double(int column) const
{
    return sqlite3_column_double(m_statement, column);
}

std::string CArchiveStatement::Bytes(int column) const
{
    std::string out;
    BytesInto(column, out);
    return out;
}

void CArchiveStatement::BytesInto(int column, std::string& out) const
{
    const void* data = sqlite3_column_blob(m_statement, column);
    const int size = sqlite3_column_bytes(m_statement, column);
    // Asking for the blob before the byte count makes the count that of the buffer returned. A
    // NULL or zero-length value gives an empty string.
    if (data == nullptr || size <= 0)
        out.clear();
    else
        out.assign(static_cast<const char*>(data), static_cast<std::size_t>(size));
}
