#pragma once

#include <QString>

namespace platform {

class Rows;

// What is still to be written of a work table written a part at a time:
// a long report's table filled by its order's first key (by date for a
// report by date), each part after the last. The report lays out and shows
// its first page from what is written, or from the first part held, and
// writes the rest once the pages after it are asked for; from then on the
// table has its index on that
// key, and each part is read by it, past the parts read before. Kept with
// the table, so that a report shown again goes on where the last one
// stopped.
class TableRest {
public:
    virtual ~TableRest() = default;
    // Whether every row is written.
    virtual bool whole() const = 0;
    // The column the parts are cut by: each of its values has its rows in
    // one part, and every row of a part a greater value than those of the
    // parts before it (NULL only in the first).
    virtual QString partColumn() const = 0;
    // Whether "greater" is the server's order of the column's values, as
    // it is of dates; the report's order of names (pinyin) is not: the
    // parts are then read by their values, never by a range of them.
    virtual bool partsInServerOrder() const { return true; }
    // Writes the next part, after every row written before it; false,
    // writing nothing, once the table is whole. Throws DbError.
    virtual bool writeNext() = 0;
    // The rows of the first part as the lines were read, held while the
    // table is not written: the report lays out and paints its first pages
    // from them, and the table, with them, is written whole by the first
    // writeNext(). Until then it is not there to read. Null: the first part
    // is in the table.
    virtual const Rows* heldFirstPart() const { return nullptr; }
    // The report's first rows in its own order, read along an index of the
    // lines that gives it, held while nothing is written: the report lays
    // out and paints its first page from them alone, and once it needs
    // more, has the table written whole by writeNext() and reads it from
    // its first row. Null: none.
    virtual const Rows* heldHead() const { return nullptr; }
};

} // namespace platform
