#pragma once

#include <QDate>
#include <QString>
#include <QVariant>
#include <QVariantList>
#include <functional>
#include <optional>
#include <vector>

// The program's own Excel layer: grids and lists are exported as .xlsx
// workbooks, and employees, attendance and catalogue lines are imported from
// .xlsx templates. Writing goes through libxlsxwriter, reading through libzip
// and QXmlStreamReader.
namespace platform::xlsx {

// One worksheet. rows[r][c] is the cell in sheet row r + 1, column c + 1.
struct Sheet {
    QString name;
    std::vector<QVariantList> rows;
    // True when the workbook counts its date serials from 1904 (old Mac files);
    // pass it on to dateFromSerial.
    bool date1904 = false;
    // Writing only: every cell centred, and each column as wide as its
    // longest shown text.
    bool centred = false;
    bool fittedColumns = false;
};

// Writes a new workbook with the given sheets, in order, replacing any file
// at path only once the new one is complete. Cell values:
// - int, long long, double (and the other numeric types): number cells;
// - QDate: a date cell shown as yyyy-mm-dd (its value is the date serial,
//   so a reader gets it back as a number; see dateFromSerial); dates before
//   1900-03-01, which Excel cannot hold, are written as ISO text;
// - QDateTime: the same, shown as yyyy-mm-dd hh:mm:ss, its serial with the
//   time of day as the fraction;
// - bool: a TRUE/FALSE cell;
// - an invalid or null QVariant and an empty text: no cell;
// - everything else: its text, never read as a formula.
// False with a message in error when the workbook cannot be written.
bool writeWorkbook(const QString& path, const std::vector<Sheet>& sheets, QString* error = nullptr);
bool writeWorkbook(const QString& path, const QString& sheetName, const std::vector<QVariantList>& rows,
                   QString* error = nullptr);

// The rows of a streamed sheet, one a call: fills row with the next one and
// returns true, or returns false once there are no more. A source that
// cannot give its next row says why in problem before it returns false.
using RowSource = std::function<bool(QVariantList& row, QString& problem)>;

// Writes a new workbook of one sheet: the header row first (none when it
// is empty), then the rows of `next` as they come, each written before the
// next is asked for, so that about one row is held whatever their number.
// Cells are written as writeWorkbook writes them (neither centred nor
// fitted), texts in their cells rather than shared. The file at path is
// replaced only once the new one is complete: when the source fails, or
// the workbook cannot be written, false with a message in error and what
// was at path stays.
bool writeStreamedWorkbook(const QString& path, const QString& sheetName, const QVariantList& header,
                           const RowSource& next, QString* error = nullptr);

// A workbook is read within bounds that no real sheet comes near: the cells
// it holds (a row counts its empty cells up to its last one, and the rows
// above the last count too) and the bytes its parts expand to, summed over
// everything one read opens. Nor is a part in another encoding than UTF-8,
// nor does it carry a DTD, nest elements past kMaxDepth, give one more
// than kMaxAttributes or hold more than kMaxNamespaces namespace
// declarations in scope at once (the parser looks every prefix up among
// them). Nor may its tags, taken together, make the parser compare more
// than kMaxAttributeWork attribute names (it checks each attribute of a
// tag against all before it and looks its prefix up among the namespaces
// in scope: 256 attributes a tag cost 256² comparisons), nor a cell's text
// be longer than Excel lets one be (32,767 characters). A file past them
// is refused: it is broken or made to exhaust memory or time.
inline constexpr qint64 kMaxCells = 2'000'000;
inline constexpr qint64 kMaxAttributeWork = 256ll * 1024 * 1024;
inline constexpr qint64 kMaxExpandedBytes = 64ll * 1024 * 1024;
inline constexpr int kMaxDepth = 64;
inline constexpr int kMaxAttributes = 256;
inline constexpr int kMaxNamespaces = 64;

// Why a read gave nothing.
enum class ReadFailure { None, Unreadable, NoSuchSheet, TooLarge, Cancelled };

// How far a read got: the kilobytes its parts expanded to so far, of the
// most they may expand to (kMaxExpandedBytes). Told every megabyte or so;
// false from it stops the read, which then fails as Cancelled.
using ReadProgress = std::function<bool(int done, int total)>;

// Reads every worksheet of an .xlsx file, in the workbook's order and under
// its names. Cell values: texts (shared or inline) as QString, numbers as
// double (dates too: they are numbers with a date style), booleans as bool,
// error cells as their text ("#DIV/0!"), ISO date cells of newer files as
// QDate/QDateTime. A missing cell is an invalid QVariant in its place, so
// column positions hold; each row ends at its last cell with a value and
// the rows end at the last row with one. Formulas give their saved results.
// std::nullopt with a message in error (naming the file and the part, sheet
// or cell at fault) when the file is not a readable workbook or is past the
// bounds above, and why in failure.
std::optional<std::vector<Sheet>> readWorkbook(const QString& path, QString* error = nullptr,
                                               ReadFailure* failure = nullptr, const ReadProgress& progress = {});

// The sheet of that name (names compare as Excel does, without regard to
// case), reading no other; std::nullopt with a message when the file cannot
// be read or has no such sheet.
std::optional<Sheet> readSheet(const QString& path, const QString& sheetName, QString* error = nullptr,
                               ReadFailure* failure = nullptr, const ReadProgress& progress = {});

// The day of an Excel date serial. The 1900 system counts 1900-01-01 as 1
// and, like Excel, has a day 60 for the 29 February 1900 that never was:
// serial 60 gives an invalid date, 61 is 1900-03-01. The 1904 system counts
// 1904-01-01 as 0. The time of day (the fraction) is dropped. Serials before
// the first day or after 9999-12-31 give an invalid date.
QDate dateFromSerial(double serial, bool date1904 = false);

} // namespace platform::xlsx
