#pragma once

#include <QList>
#include <QPair>
#include <QString>
#include <QStringList>
#include <QVariantList>
#include <optional>
#include <vector>

namespace dialogs { class CallerWindow; }
namespace platform {
class Db;
class Prompter;
}

namespace review {

// How a rejected document goes back to its maker: the registration window
// that corrects it, and how that window's document list is filled with it
// (cells in the order the window's own search writes them).
struct ReopenSpec {
    enum class Serial { None, Number, Text };   // 机器编号 from the 备注 cell

    QString label;                   // the rejected queue
    QString window;
    QString sql = {};                // fixed part; the key condition is appended
    QStringList keyColumns = {};     // number column[, serial column]
    Serial serial = Serial::None;
    QString list = QStringLiteral("MSF");
    bool clearListFirst = false;
    bool runningNumber = false;      // the list's running number in cell 0
    QList<QPair<QString, QString>> presets = {};   // controls set before the list is filled
    QStringList clearedControls = {};              // search conditions emptied afterwards
    QStringList shownControls = {};                // list panel and toolbar, in this order
    QString notFound = {};           // empty: nothing is said
    bool keepFirstCentreRow = false; // the contract queue leaves centre row 1 in place
    bool windowFillsList = false;    // the window's own loader fills the list (its issue provides it)
    int callerCode = 0;              // what the window is opened for (the settlement query's mode)
    // A queue served by two windows: this one only for a document with a
    // row that meets this condition on its table (a batch wage sheet, not
    // a single slip); empty: every document.
    QString rowCondition = {};
};

const std::vector<ReopenSpec>& reopenSpecs();
const ReopenSpec* findReopen(const QString& label);
// The spec that reopens this document of the queue: the first whose
// rowCondition one of its stored rows meets (a failed read meets none).
const ReopenSpec* findReopen(const QString& label, platform::Db& db, const QString& number);

// The statement that finds the document by its number and, where the kind
// has one, serial (both trimmed); none when the serial is not a number where
// the kind wants one.
struct ReopenStatement {
    QString sql;
    QVariantList params;
};
std::optional<ReopenStatement> reopenStatement(const ReopenSpec& spec, const QString& number, const QString& serial);

// Fills the window's list with the document (number and, where the kind has
// one, serial, both trimmed) and brings the list to the front. A document
// not found, or a query that cannot run, leaves the list empty after the
// kind's message; the window opens all the same.
void prepareReopen(const ReopenSpec& spec, const QString& number, const QString& serial, platform::Db& db,
                   platform::Prompter& prompter, dialogs::CallerWindow& window);

inline const QString kNoRecord = QStringLiteral("系统没有查询到记录！");
inline const QString kNoResult = QStringLiteral("对不起，没有您要查询的结果！");

} // namespace review
