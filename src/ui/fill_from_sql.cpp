/*
 * Reads rows through snapshotRows and turns their first field, in one case the first two, into
 * entries of a combo or list box. A failed read ends as no rows, so a caller cannot tell it from
 * an empty result. FillComboFromSql alone goes further: it leaves a ReadAgainWhenUsed on the
 * combo, which repeats the statement on focus or click and removes itself after a success. Fills
 * that let events run can outlive their combo, hence the QPointer guards.
 */
#include "ui/fill_from_sql.h"

#include "common/db_routines.h"
#include "common/number_format.h"
#include "common/read_or.h"
#include "ui/entry_layout.h"
#include "ui/widgets.h"
#include <QLineEdit>
#include "platform/db/db.h"

#include <QComboBox>
#include <QCoreApplication>
#include <QEvent>
#include <QListWidget>
#include <QPointer>

using platform::Db;
using platform::Rows;

namespace common {

namespace {

enum class Pump { No, Yes };

// Appends the first field of each row whose first field is not NULL. Stops
// when the combo goes away while events run.
void appendFirstFields(const Rows& rows, QComboBox& combo, Pump pump)
{
    // Events run in the loop may close the window and destroy the combo; the null guard then
    // returns before the next addItem or the final fitListToEntries touches it.
    QPointer<QComboBox> guard(&combo);
    for (int i = 0; i < rows.size(); ++i) {
        const QVariant& value = rows.at(i, 0);
        if (!value.isNull())
            combo.addItem(fieldText(value));
        if (pump == Pump::Yes) {
            QCoreApplication::processEvents();
            if (!guard)
                return;
        }
    }
    fitListToEntries(&combo);
}

// A list whose read failed (the server away as its window opened) is read
// again when the user comes to it, until a read goes through: he finds the
// list filled once the server is back, without opening the window anew.
class ReadAgainWhenUsed : public QObject {
public:
    static inline const QString kName = QStringLiteral("readAgainWhenUsed");

    // The combo is the parent, so this object goes away with it; db_ is a plain reference and must
    // outlive the combo.
    ReadAgainWhenUsed(Db& db, QString sql, QVariantList params, QComboBox& combo)
        : QObject(&combo), db_(db), sql_(std::move(sql)), params_(std::move(params)), combo_(combo)
    {
        setObjectName(kName);
        combo.installEventFilter(this);
        // Clicks in an editable combo land on its line edit, not on the combo itself.
        if (combo.lineEdit())
            combo.lineEdit()->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject*, QEvent* event) override
    {
        if (event->type() != QEvent::FocusIn && event->type() != QEvent::MouseButtonPress)
            return false;
        Rows rows;
        // On failure both filters stay installed, so the next focus or press tries again.
        if (!tryDb([&] { rows = snapshotRows(db_, sql_, params_); }))
            return false;
        QStringList items;
        for (int i = 0; i < rows.size(); ++i)
            if (!rows.at(i, 0).isNull())
                items << fieldText(rows.at(i, 0));
        // Unhooked before the refill: deleteLater frees this object only later, and a focus or
        // press until then would run the query again.
        combo_.removeEventFilter(this);
        if (combo_.lineEdit())
            combo_.lineEdit()->removeEventFilter(this);
        refillKeepingText(&combo_, items);
        deleteLater();
        return false;
    }

private:
    Db& db_;
    QString sql_;
    QVariantList params_;
    QComboBox& combo_;
};

} // namespace

void FillComboFromSql(Db& db, const QString& sql, const QVariantList& params, QComboBox& combo)
{
    // Emptied before the query: a failed fill leaves an empty list, never the
    // items of an earlier selection.
    QPointer<QComboBox> guard(&combo);
    combo.clear();
    // A retry left by an earlier fill would bring back that fill's items on the next focus. It is
    // deleted before processEvents, which may deliver such a focus.
    for (QObject* earlier : combo.findChildren<QObject*>(ReadAgainWhenUsed::kName, Qt::FindDirectChildrenOnly))
        delete earlier;
    QCoreApplication::processEvents();
    if (!guard)
        return;
    Rows rows;
    if (!tryDb([&] { rows = snapshotRows(db, sql, params); })) {
        new ReadAgainWhenUsed(db, sql, params, combo);
        return;
    }
    appendFirstFields(rows, combo, Pump::Yes);
}

void RefillComboKeepingText(Db& db, const QString& sql, const QVariantList& params, QComboBox& combo)
{
    const Rows rows = readOr([&] { return snapshotRows(db, sql, params); }, Rows());
    QStringList items;
    for (int i = 0; i < rows.size(); ++i)
        if (!rows.at(i, 0).isNull())
            items << fieldText(rows.at(i, 0));
    refillKeepingText(&combo, items);
}

void AddComboItemsFromSql(Db& db, const QString& sql, const QVariantList& params, QComboBox& combo)
{
    appendFirstFields(readOr([&] { return snapshotRows(db, sql, params); }, Rows()), combo, Pump::Yes);
}

void FillComboTwoFields(Db& db, const QString& sql, const QVariantList& params, QComboBox& combo)
{
    combo.clear();
    const Rows rows = readOr([&] { return snapshotRows(db, sql, params); }, Rows());
    // A one-field statement leaves the combo empty, as at(i, 1) below needs a second field.
    if (rows.columnCount() < 2)
        return;
    for (int i = 0; i < rows.size(); ++i) {
        const QVariant& first = rows.at(i, 0);
        if (first.isNull())
            continue;
        const QVariant& second = rows.at(i, 1);
        combo.addItem(fieldText(first) + QStringLiteral("  ") + (second.isNull() ? QString() : fieldText(second)));
    }
    fitListToEntries(&combo);
}

bool FillComboFromSqlFound(Db& db, const QString& sql, const QVariantList& params, QComboBox& combo)
{
    combo.clear();
    const Rows rows = readOr([&] { return snapshotRows(db, sql, params); }, Rows());
    if (rows.isEmpty())
        return false;
    // No events run during this fill, so the combo cannot vanish before the result is returned.
    appendFirstFields(rows, combo, Pump::No);
    return true;
}

void AddListBoxItemsFromSql(Db& db, const QString& sql, const QVariantList& params, QListWidget& list)
{
    // The list is not cleared first: calling this twice lists the same values twice.
    const Rows rows = readOr([&] { return snapshotRows(db, sql, params); }, Rows());
    for (int i = 0; i < rows.size(); ++i) {
        const QVariant& value = rows.at(i, 0);
        if (!value.isNull())
            list.addItem(fieldText(value));
    }
}

} // namespace common
