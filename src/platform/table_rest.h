#pragma once

#include <QString>
#include <QVariant>

namespace platform {

// What is still to be written of a work table written a part at a time:
// a long report's table filled by its order's first key (by date for a
// report by date), each part after the last. The report lays out and
// shows its first page from what is written, and writes the rest as it
// lays out the pages after it; it is read whole only once every part is
// written. Kept with the table, so that a report shown again goes on
// where the last one stopped.
class TableRest {
public:
    virtual ~TableRest() = default;
    // Whether every row is written.
    virtual bool whole() const = 0;
    // The column the parts are cut by: each of its values has its rows in
    // one part.
    virtual QString partColumn() const = 0;
    // The value of that column the parts written so far end with: the
    // rows of the next part all have greater values (NULL only in the
    // first part). Read by an index on it, the table's own.
    virtual QVariant writtenUpTo() const = 0;
    // Writes the next part, after every row written before it; false,
    // writing nothing, once the table is whole. Throws DbError.
    virtual bool writeNext() = 0;
};

} // namespace platform
