#include "masterdata/site_units_store.h"

#include "platform/db/db.h"

#include <QSqlQuery>

namespace masterdata {

namespace {

constexpr int kNameField = 1;
const QString kGone = QStringLiteral("该记录已不存在，请刷新后再试！");

std::vector<NumberedName> numberedNames(const platform::Rows& rows)
{
    std::vector<NumberedName> out;
    for (int i = 0; i < rows.size(); ++i)
        out.push_back({rows.at(i, 0).toInt(), rows.at(i, 1).toString()});
    return out;
}

ListSave refused(const QString& message, int field = kNameField)
{
    return {false, {message, field}, 0};
}

} // namespace

SiteUnitsStore::SiteUnitsStore(platform::Db& db)
    : db_(db)
{
}

std::vector<NumberedName> SiteUnitsStore::units(int site)
{
    db_.ensureConnection();
    return numberedNames(db_.query(
        QStringLiteral("SELECT 承包商编号, 承包商名称 FROM 承包商 WHERE 工地编号 = ? ORDER BY 承包商编号"), {site}));
}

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

bool SiteUnitsStore::siteExists(int site)
{
    return site > 0 && db_.scalar(QStringLiteral("SELECT 工地编号 FROM 工地名称 WHERE 工地编号 = ?"), {site}).isValid();
}

ListSave SiteUnitsStore::saveUnit(EditMode mode, int site, int number, const QString& name)
{
    return saveSiteListRow({"承包商", "承包商编号", "承包商名称", "施工单位名称不能为空！", "领料单位", 50}, mode, site,
                           number, name);
}

ListSave SiteUnitsStore::saveSiteListRow(const SiteList& list, EditMode mode, int site, int number,
                                         const QString& name)
{
    const QString rowName = name.trimmed();
    if (rowName.isEmpty())
        return refused(QString::fromUtf8(list.emptyMessage));
    if (tooLong(rowName, list.width))
        return refused(tooLongMessage(QString::fromUtf8(list.fieldLabel), list.width));
    if (mode == EditMode::None)
        return refused(kNothingToSave, -1);
    const QString table = QString::fromUtf8(list.table);
    const QString numberColumn = QString::fromUtf8(list.numberColumn);
    const QString nameColumn = QString::fromUtf8(list.nameColumn);
    db_.ensureConnection();
    platform::Transaction tx(db_);
    if (!siteExists(site))
        return refused(kNoSite, -1);
    if (mode == EditMode::New) {
        number = db_.scalar(QStringLiteral("SELECT MAX(%2) FROM %1 WHERE 工地编号 = ?").arg(table, numberColumn), {site})
                     .toInt()
            + 1;
        db_.exec(QStringLiteral("INSERT INTO %1(工地编号, %2, %3) VALUES (?, ?, ?)").arg(table, numberColumn, nameColumn),
                 {site, number, rowName});
    } else if (db_.exec(QStringLiteral("UPDATE %1 SET %3 = ? WHERE 工地编号 = ? AND %2 = ?")
                            .arg(table, numberColumn, nameColumn),
                        {rowName, site, number})
                   .numRowsAffected()
               == 0) {
        return refused(kGone, -1);
    }
    tx.commit();
    return {true, {}, number};
}

ListSave SiteUnitsStore::savePicker(EditMode mode, int site, int unit, int number, const QString& name)
{
    const QString pickerName = name.trimmed();
    if (pickerName.isEmpty())
        return refused(QStringLiteral("领料人姓名不能为空！"));
    if (tooLong(pickerName, 50))
        return refused(tooLongMessage(QStringLiteral("姓名"), 50));
    if (mode == EditMode::None)
        return refused(kNothingToSave, -1);
    db_.ensureConnection();
    platform::Transaction tx(db_);
    if (!siteExists(site))
        return refused(kNoSite, -1);
    if (unit <= 0
        || !db_.scalar(QStringLiteral("SELECT 承包商编号 FROM 承包商 WHERE 工地编号 = ? AND 承包商编号 = ?"),
                       {site, unit})
                .isValid())
        return refused(kNoUnit, -1);
    // Asked in both modes: a picker saved under the name he already has is
    // refused as well.
    if (db_.scalar(QStringLiteral("SELECT 提货人编号 FROM 提货人 WHERE 工地编号 = ? AND 承包商编号 = ? "
                                  "AND 提货人姓名 = ?"),
                   {site, unit, pickerName})
            .isValid())
        return refused(QStringLiteral("对不起次领料人已经设置，请重新设置！"));
    if (mode == EditMode::New) {
        number = db_.scalar(QStringLiteral("SELECT MAX(提货人编号) FROM 提货人 WHERE 工地编号 = ? AND 承包商编号 = ?"),
                            {site, unit})
                     .toInt()
            + 1;
        db_.exec(QStringLiteral("INSERT INTO 提货人(工地编号, 承包商编号, 提货人编号, 提货人姓名) VALUES (?, ?, ?, ?)"),
                 {site, unit, number, pickerName});
    } else if (db_.exec(QStringLiteral("UPDATE 提货人 SET 提货人姓名 = ? WHERE 工地编号 = ? AND 承包商编号 = ? "
                                       "AND 提货人编号 = ?"),
                        {pickerName, site, unit, number})
                   .numRowsAffected()
               == 0) {
        return refused(kGone, -1);
    }
    tx.commit();
    return {true, {}, number};
}

ListSave SiteUnitsStore::saveStage(EditMode mode, int site, int number, const QString& name)
{
    return saveSiteListRow({"工程进度表", "进度编号", "进度标志", "进度名称不能为空！", "进度名称", 30}, mode, site, number,
                           name);
}

void SiteUnitsStore::deleteUnit(int site, int unit)
{
    db_.ensureConnection();
    platform::Transaction tx(db_);
    db_.exec(QStringLiteral("DELETE FROM 提货人 WHERE 工地编号 = ? AND 承包商编号 = ?"), {site, unit});
    db_.exec(QStringLiteral("DELETE FROM 承包商 WHERE 工地编号 = ? AND 承包商编号 = ?"), {site, unit});
    tx.commit();
}

void SiteUnitsStore::deletePicker(int site, int unit, int number)
{
    db_.ensureConnection();
    platform::Transaction tx(db_);
    db_.exec(QStringLiteral("DELETE FROM 提货人 WHERE 工地编号 = ? AND 承包商编号 = ? AND 提货人编号 = ?"),
             {site, unit, number});
    tx.commit();
}

void SiteUnitsStore::deleteStage(int site, int number)
{
    db_.ensureConnection();
    platform::Transaction tx(db_);
    db_.exec(QStringLiteral("DELETE FROM 工程进度表 WHERE 工地编号 = ? AND 进度编号 = ?"), {site, number});
    tx.commit();
}

} // namespace masterdata
