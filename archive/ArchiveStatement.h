#pragma once

#include <cstdint>
#include <string>
#include <string_view>

struct sqlite3;
struct sqlite3_stmt;

// One prepared SQL statement of the archive, finalized when the object goes. Every value reaches SQLite as a bound
// parameter (numbered from 1), never inside the SQL text.
class CArchiveStatement {
public:
    CArchiveStatement(sqlite3* db, std::string_view sql);
    ~CArchiveStatement();
    CArchiveStatement(const CArchiveStatement&) = delete;
    CArchiveStatement& operator=(const CArchiveStatement&) = delete;

    // False when the SQL could not be prepared; Error() says why.
    bool Ok() const { return m_statement != nullptr; }
    std::string Error() const;

    void BindInt(int index, int64_t value);
    void BindDouble(int index, double value);
    void BindText(int index, std::string_view value);
    // Bytes as they are: no text encoding is assumed, and comparisons and searches on them go byte for byte.
    void BindBlob(int index, std::string_view value);
    // As BindBlob, without a copy: the bytes must stay as they are until the statement is reset or bound again.
    void BindBlobInPlace(int index, std::string_view value);

    // Runs the statement one step. Returns true when a row stands ready; false when it is done or failed (Failed()
    // tells them apart).
    bool Step();
    // Whether the last Step failed.
    bool Failed() const { return m_failed; }
    // Runs a statement that returns no rows. Returns false when it failed.
    bool Run();
    // Makes the statement ready to run again with new bindings.
    void Reset();

    int64_t Int(int column) const;
    // Whether the column's value is an integer (not a text, blob, real or null).
    bool IsInt(int column) const;
    double Double(int column) const;
    // A text or blob column's bytes.
    std::string Bytes(int column) const;
    void BytesInto(int column, std::string& out) const;

private:
    sqlite3* m_db;
    sqlite3_stmt* m_statement = nullptr;
    bool m_failed = false;
};
