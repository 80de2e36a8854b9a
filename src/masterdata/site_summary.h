#pragma once

#include <QDate>
#include <QString>
#include <QStringList>

#include <vector>

namespace common {
class Session;
}
namespace platform {
class Db;
}

namespace masterdata {

// What the user asked of one summary. Texts are compared trimmed; an empty
// text or an invalid date sets no condition. The category chooses the
// sequences: exactly "大材" the bulk one, "零星材料" (trimmed) the sundry one,
// anything else both.
struct SummaryConditions {
    QString site;
    QString category;
    QString subclass;
    QString name;
    QDate from;
    QDate to;
};

// One line of the summary, as the user's work table holds it.
struct SummaryRow {
    int id = 0;
    QString site;
    QString category;
    QString name;
    QString spec;
    QString unit;
    QString subclass;
    double receiptPrice = 0;
    double receiptQuantity = 0;
    double receiptAmount = 0;
    double issueQuantity = 0;
    double issuePrice = 0;
    double issueAmount = 0;
    double returnQuantity = 0;
    double returnPrice = 0;
    double returnAmount = 0;
};

// 工地材料综合查询's build: per material (name and 规格) of one
// site, what was received (direct deliveries and transfers in included),
// issued (direct deliveries and transfers out included) and returned.
//
// Each flow is read with one grouped statement over the table the movement
// ledger lists for it at a site, the groups are merged in memory, and the
// result goes into the user's work table ("find" + user id, a TEMP table of
// this connection, so two workstations never see each other's rows) in one
// transaction. A build that fails leaves no table behind, never a part of one.
// Lines count whatever their review state; a line without an amount counts 0.
class SiteSummary {
public:
    SiteSummary(platform::Db& db, const common::Session& session);

    // Throws platform::DbError when a statement fails; the work table is then
    // gone. Returns the rows as written: the list shows them without
    // reading the table back.
    std::vector<SummaryRow> build(const SummaryConditions& conditions);
    // The work table's rows in the order they were built.
    std::vector<SummaryRow> rows();
    // The rows a build would write, without writing them.
    std::vector<SummaryRow> compute(const SummaryConditions& conditions);

    // The condition lists: the sites of the user's scope, the sub-classes of
    // a category and the names of the catalogue, narrowed by the category
    // and sub-class given.
    QStringList sites();
    QStringList subclasses(const QString& category);
    QStringList names(const QString& category, const QString& subclass);

    static inline const QString kBulk = QStringLiteral("大材");
    static inline const QString kSundry = QStringLiteral("零星材料");

private:
    void write(const std::vector<SummaryRow>& rows);

    platform::Db& db_;
    const common::Session& session_;
};

} // namespace masterdata
