#pragma once

#include <QList>
#include <QString>
#include <QVariantList>

#include <vector>

namespace platform {
class Db;
}

namespace common {

class Session;

// Types the print work table's own columns may take.
enum class WorkColumnType { Text, Integer, Double, Date, Timestamp };

struct WorkColumn {
    QString name;
    WorkColumnType type = WorkColumnType::Text;
    int length = 50;   // Text only
};

// The user's print work table ("find" + user id): a TEMP table of the
// program's own connection. Two workstations of the same user never share
// it, no user needs the right to create tables, and it dies with the
// connection. Each print job drops it and creates it anew, outside any
// save's transaction (a failing statement would break the save, and a
// rolled-back save would take the table with it); every creation refuses
// to run inside an open transaction.
//
// Names are spliced into the statements, so each one is checked: letters,
// digits and '_' only. Values are always bound.
class WorkTable {
public:
    WorkTable(platform::Db& db, const QString& name);
    WorkTable(platform::Db& db, const Session& session);

    const QString& name() const { return name_; }
    bool exists();
    // Drops the table when it exists.
    void drop();

    // An empty table with the columns of sourceTable, then the extra columns.
    void createEmptyCopy(const QString& sourceTable, const QList<WorkColumn>& extra = {});
    // The statement createEmptyCopy runs.
    QString emptyCopyStatement(const QString& sourceTable, const QList<WorkColumn>& extra = {}) const;
    // A table of exactly these columns behind an identity column (when
    // identity is not empty), which keeps the order the rows were written in.
    void createWithColumns(const QList<WorkColumn>& columns, const QString& identity = QStringLiteral("行ID"));
    // A table created by a select and filled with its rows; the select's
    // values are bound. A '?' inside a quoted literal is not a parameter.
    void createAsSelect(const QString& select, const QVariantList& params = {});
    // Appends the rows of a select of the same columns, values bound.
    void appendSelect(const QString& select, const QVariantList& params = {});

    // Appends rows of values in the order of `columns` (an identity column
    // among them is written as given), in one statement for up to 5000
    // rows: what an action sends does not grow with its rows.
    void insertRows(const QList<WorkColumn>& columns, const std::vector<QVariantList>& rows);

    int rowCount();

private:
    void prepare();

    platform::Db& db_;
    QString name_;
};

QString workColumnType(WorkColumnType type, int length);

} // namespace common
