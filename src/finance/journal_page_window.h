#pragma once

// The journal page of the cash and bank windows: year and month, 统计 and
// 重置, the month, day and movement tables (MSFMX1..3) and their two print
// buttons. The page owns no subject: the window hands in its site or
// account boxes and how to read them. Selecting a month fills its days,
// selecting a day its movements; each starts from the balance in the row
// above it, as the paper books do.

#include "finance/journal.h"
#include "platform/report/report_template.h"

#include <QString>
#include <QWidget>
#include <functional>

class QComboBox;
class QTableWidget;

namespace platform {
class Db;
class Prompter;
}
namespace common { class Session; }

namespace finance {

// Prints the user's work table through a template with its formulas.
using JournalPrint = std::function<void(const QString& workTable, const QString& reportFile,
                                        const platform::report::Formulas& formulas)>;

struct JournalPageSetup {
    BookKind kind = BookKind::Cash;
    QString noSubjectMessage;
    std::function<QString()> subject;
    std::function<void()> focusSubject;    // empty: the focus stays
    std::function<void()> clearSubject;    // what 重置 empties besides year and month
    QString dayTemplate;                   // "xjrtj.rpt"
    QString movementTemplate;              // "xjrtjMx.rpt"
    bool sortsByHeader = false;            // a header click sorts a table; its selections then follow the rows
    JournalPrint print;
};

class JournalPage : public QWidget {
    Q_OBJECT
public:
    JournalPage(platform::Db& db, platform::Prompter& prompter, const common::Session& session, JournalPageSetup setup,
                QWidget* subjectRow, QWidget* parent = nullptr);

    static inline const QString kNoYear = QStringLiteral("请选择年份！");
    static inline const QString kNoMonth = QStringLiteral("请选择月份！");
    static inline const QString kNothingToPrint = QStringLiteral("没有要打印的日统计明细！");
    static inline const QString kOpeningRow = QStringLiteral("期初 ");
    static inline const QString kTotals = QStringLiteral("合计");

    // The text of the last month or day selected ("统计日期：" of the prints).
    const QString& selectionText() const { return selectionText_; }

private:
    void refillYears();
    void runStatistics();
    void reset();
    void fillMonthTable(const MonthTable& table, int year, bool singleMonth);
    void selectMonth(int row);
    void selectDay(int row);
    void printDays();
    void printMovements();
    Book book() const;

    platform::Db& db_;
    platform::Prompter& prompter_;
    const common::Session& session_;
    JournalPageSetup setup_;
    QComboBox* year_ = nullptr;
    QComboBox* month_ = nullptr;
    QTableWidget* months_ = nullptr;
    QTableWidget* days_ = nullptr;
    QTableWidget* movements_ = nullptr;
    QString selectionText_;
};

} // namespace finance
