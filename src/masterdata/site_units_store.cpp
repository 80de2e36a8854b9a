/*
 * Reads, numbers, saves and deletes the lists kept per site: units, the pickers under each unit,
 * and work stages. Rows are keyed by the site plus a running number, and pickers by their unit as
 * well. Saves check the text first, then open a transaction in which the right, the parent rows
 * and the number are settled before the write. Units and stages share one save routine driven by a
 * small table description, while pickers have their own because of the extra key. Deletes run in a
 * transaction behind a right check too.
 */
#include "masterdata/site_units_store.h"

#include "common/store_rights.h"
#include "common/text_checks.h"

#include "common/store_transaction.h"
#include "platform/db/db.h"

#include <QSqlQuery>

namespace masterdata {

using common::SaveOutcome;
using common::WriteOutcome;

namespace {

const QString kGone = QStringLiteral("该记录已不存在，请刷新后再试！");

// Reads by position, not by column name: each query passed in must select the number first and the
// name second.
std::vector<NumberedName> numberedNames(const platform::Rows& rows)
{
    std::vector<NumberedName> out;
    for (int i = 0; i < rows.size(); ++i)
        out.push_back({rows.at(i, 0).toInt(), rows.at(i, 1).toString()});
    return out;
}

// Refused naming the row's name, or no field.
SaveOutcome refused(const QString& message, bool nameField = true)
{
    // Without a field name the refusal concerns the whole request, such as a missing site, rather
    // than the text typed.
    return SaveOutcome::refused(common::Refusal(message, nameField ? kListNameField : QString()));
}

} // namespace

SiteUnitsStore::SiteUnitsStore(platform::Db& db, const common::Session& session)
    : db_(db)
    , session_(session)
{
}

std::vector<NumberedName> SiteUnitsStore::units(int site)
{
    db_.ensureConnection();
    return numberedNames(db_.query(
        QStringLiteral("SELECT 承包商编号, 承包商名称 FROM 承包商 WHERE 工地编号 = ? ORDER BY 承包商编号"), {site}));
}

// Picker numbers start again under each unit, so the site and the unit are both needed to find a
// list.
std::vector<NumberedName> SiteUnitsStore::pickers(int site, int unit)
{
    db_.ensureConnection();
    return numberedNames(db_.query(QStringLiteral("SELECT 提货人编号, 提货人姓名 FROM 提货人 "
                                                  "WHERE 工地编号 = ? AND 承包商编号 = ? ORDER BY 提货人编号"),
                                   {site, unit}));
}

std::vector<NumberedName> SiteUnitsStore::stages(int site)
{
    db_.ensureConnection();
    return numberedNames(db_.query(
        QStringLiteral("SELECT 进度编号, 进度标志 FROM 工程进度表 WHERE 工地编号 = ? ORDER BY 进度编号"), {site}));
}

// A number to show ahead of a save, not a reservation: a save in New mode works out its own. MAX
// over no rows is NULL, which toInt turns into 0, so the first unit gets 1. Gaps are not filled:
// after 1, 2 and 5 comes 6.
int SiteUnitsStore::nextUnitNumber(int site)
{
    db_.ensureConnection();
    return db_.scalar(QStringLiteral("SELECT MAX(承包商编号) FROM 承包商 WHERE 工地编号 = ?"), {site}).toInt() + 1;
}

int SiteUnitsStore::nextPickerNumber(int site, int unit)
{
    db_.ensureConnection();
    return db_.scalar(QStringLiteral("SELECT MAX(提货人编号) FROM 提货人 WHERE 工地编号 = ? AND 承包商编号 = ?"),
                      {site, unit})
               .toInt()
        + 1;
}

int SiteUnitsStore::nextStageNumber(int site)
{
    db_.ensureConnection();
    return db_.scalar(QStringLiteral("SELECT MAX(进度编号) FROM 工程进度表 WHERE 工地编号 = ?"), {site}).toInt() + 1;
}

// Zero and negative numbers are turned down without a query; otherwise a valid value means the
// lookup found the row.
bool SiteUnitsStore::siteExists(int site)
{
    return site > 0 && db_.scalar(QStringLiteral("SELECT 工地编号 FROM 工地名称 WHERE 工地编号 = ?"), {site}).isValid();
}

SaveOutcome SiteUnitsStore::saveUnit(EditMode mode, int site, int number, const QString& name)
{
    return saveSiteListRow({"承包商", "承包商编号", "承包商名称", "施工单位名称不能为空！", "领料单位", 50}, mode, site,
                           number, name);
}

// Serves the lists keyed by site and number alone. The table and column names come from the
// callers' literals and are put into the SQL text, since placeholders can only stand for values;
// the name typed is always bound.
SaveOutcome SiteUnitsStore::saveSiteListRow(const SiteList& list, EditMode mode, int site, int number,
                                         const QString& name)
{
    // The trimmed text is what gets measured and stored, so outer blanks neither count towards the
    // width nor make an empty name pass.
    const QString rowName = platform::trimmedText(name);
    if (rowName.isEmpty())
        return refused(QString::fromUtf8(list.emptyMessage));
    if (tooLong(rowName, list.width))
        return refused(tooLongMessage(QString::fromUtf8(list.fieldLabel), list.width));
    if (auto problem = common::textProblem(rowName, QString::fromUtf8(list.fieldLabel), 0, kListNameField))
        return SaveOutcome::refused(*problem);
    // With None turned away here, whatever is not New below is an update of an existing row.
    if (mode == EditMode::None)
        return refused(kNothingToSave, false);
    const QString table = QString::fromUtf8(list.table);
    const QString numberColumn = QString::fromUtf8(list.numberColumn);
    const QString nameColumn = QString::fromUtf8(list.nameColumn);
    return common::saveInTransaction(db_, [&] {
        common::ensureRight(db_, session_, common::rights::kSiteUnits, common::StoreAction::Register);
        if (!siteExists(site))
            return refused(kNoSite, false);
        // An update keeps the caller's number; New replaces it, so the number passed in has no
        // effect there.
        int saved = number;
        if (mode == EditMode::New) {
            // Taken inside the transaction that inserts, so rows added since the number was shown
            // are counted: shown 4, but 4 exists by now, and this row becomes 5.
            saved = db_.scalar(QStringLiteral("SELECT MAX(%2) FROM %1 WHERE 工地编号 = ?").arg(table, numberColumn),
                               {site})
                        .toInt()
                + 1;
            db_.exec(
                QStringLiteral("INSERT INTO %1(工地编号, %2, %3) VALUES (?, ?, ?)").arg(table, numberColumn, nameColumn),
                {site, saved, rowName});
        } else if (db_.exec(QStringLiteral("UPDATE %1 SET %3 = ? WHERE 工地编号 = ? AND %2 = ?")
                                .arg(table, numberColumn, nameColumn),
                            {rowName, site, number})
                       .numRowsAffected()
                   == 0) {
            // No row matched the site and number, for instance because it was deleted while open
            // for editing; nothing has been written.
            return refused(kGone, false);
        }
        // Hands back the number actually stored, which in New mode can differ from the one the
        // caller passed.
        return SaveOutcome::done(QString::number(saved));
    });
}

SaveOutcome SiteUnitsStore::savePicker(EditMode mode, int site, int unit, int number, const QString& name)
{
    const QString pickerName = platform::trimmedText(name);
    if (pickerName.isEmpty())
        return refused(QStringLiteral("领料人姓名不能为空！"));
    if (tooLong(pickerName, 50))
        return refused(tooLongMessage(QStringLiteral("姓名"), 50));
    if (mode == EditMode::None)
        return refused(kNothingToSave, false);
    return common::saveInTransaction(db_, [&] {
        common::ensureRight(db_, session_, common::rights::kSiteUnits, common::StoreAction::Register);
        if (!siteExists(site))
            return refused(kNoSite, false);
        // The unit must belong to this very site: unit 2 of another site does not count.
        if (unit <= 0
            || !db_.scalar(QStringLiteral("SELECT 承包商编号 FROM 承包商 WHERE 工地编号 = ? AND 承包商编号 = ?"),
                           {site, unit})
                    .isValid())
            return refused(kNoUnit, false);
        // Asked in both modes: a picker saved under the name he already has is
        // refused as well.
        if (db_.scalar(QStringLiteral("SELECT 提货人编号 FROM 提货人 WHERE 工地编号 = ? AND 承包商编号 = ? "
                                      "AND 提货人姓名 = ?"),
                       {site, unit, pickerName})
                .isValid())
            return refused(QStringLiteral("对不起次领料人已经设置，请重新设置！"));
        int saved = number;
        if (mode == EditMode::New) {
            // Counted within the unit, so the first picker of every unit is number 1.
            saved = db_.scalar(QStringLiteral("SELECT MAX(提货人编号) FROM 提货人 WHERE 工地编号 = ? AND 承包商编号 = ?"),
                               {site, unit})
                        .toInt()
                + 1;
            db_.exec(QStringLiteral("INSERT INTO 提货人(工地编号, 承包商编号, 提货人编号, 提货人姓名) VALUES (?, ?, ?, ?)"),
                     {site, unit, saved, pickerName});
        } else if (db_.exec(QStringLiteral("UPDATE 提货人 SET 提货人姓名 = ? WHERE 工地编号 = ? AND 承包商编号 = ? "
                                           "AND 提货人编号 = ?"),
                            {pickerName, site, unit, number})
                       .numRowsAffected()
                   == 0) {
            return refused(kGone, false);
        }
        return SaveOutcome::done(QString::number(saved));
    });
}

SaveOutcome SiteUnitsStore::saveStage(EditMode mode, int site, int number, const QString& name)
{
    return saveSiteListRow({"工程进度表", "进度编号", "进度标志", "进度名称不能为空！", "进度名称", 30}, mode, site, number,
                           name);
}

WriteOutcome SiteUnitsStore::deleteUnit(int site, int unit)
{
    return common::writeInTransaction(db_, [&] {
        common::ensureRight(db_, session_, common::rights::kSiteUnits, common::StoreAction::Delete);
        // The pickers go with their unit. Left behind, they would turn up under a later one:
        // delete unit 4, the highest of its site, and the next new unit is numbered 4 again.
        db_.exec(QStringLiteral("DELETE FROM 提货人 WHERE 工地编号 = ? AND 承包商编号 = ?"), {site, unit});
        db_.exec(QStringLiteral("DELETE FROM 承包商 WHERE 工地编号 = ? AND 承包商编号 = ?"), {site, unit});
        return QStringList();
    });
}

WriteOutcome SiteUnitsStore::deletePicker(int site, int unit, int number)
{
    return common::writeInTransaction(db_, [&] {
        common::ensureRight(db_, session_, common::rights::kSiteUnits, common::StoreAction::Delete);
        // All three keys are needed, as the same picker number occurs under other units. A number
        // that matches no row deletes nothing and is not reported as gone, unlike an update.
        db_.exec(QStringLiteral("DELETE FROM 提货人 WHERE 工地编号 = ? AND 承包商编号 = ? AND 提货人编号 = ?"),
                 {site, unit, number});
        return QStringList();
    });
}

WriteOutcome SiteUnitsStore::deleteStage(int site, int number)
{
    return common::writeInTransaction(db_, [&] {
        common::ensureRight(db_, session_, common::rights::kSiteUnits, common::StoreAction::Delete);
        // Stage numbers repeat from site to site, so the site must stay in the condition.
        db_.exec(QStringLiteral("DELETE FROM 工程进度表 WHERE 工地编号 = ? AND 进度编号 = ?"), {site, number});
        return QStringList();
    });
}

} // namespace masterdata
