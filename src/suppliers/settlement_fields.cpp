/*
 * Lays out the fields of a settlement and carries values between them and the settlement data,
 * working on a bundle of widget pointers that the calling window owns. Figures come in either
 * freshly computed, through showSettlementFigures, or as stored, through showListedSettlement, and
 * settlementOf reads the boxes back for saving. Before a save, settleQuestion picks the wording of
 * the confirmation and settleOnceAsked keeps the order of check, question and save. The widgets
 * are addressed by slot number throughout, so a slot's meaning has to stay the same in the layout,
 * show, read and clear functions.
 */
#include "suppliers/settlement_fields.h"

#include "common/number_format.h"
#include "common/read_or.h"
#include "platform/prompter.h"
#include "suppliers/supplier_reports.h"
#include "common/text_checks.h"
#include "platform/db/db.h"

#include <QComboBox>
#include <QDateEdit>
#include <QFormLayout>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

namespace suppliers {

namespace {

QHBoxLayout* withButton(QWidget* field, QWidget* button)
{
    auto* row = new QHBoxLayout;
    row->addWidget(field, 1);
    row->addWidget(button);
    return row;
}

// Blank text and text that is no ISO date both give an invalid QDate, so a period built from it
// can have either end missing.
QDate dateOf(const QLineEdit* text)
{
    return QDate::fromString(platform::trimmedText(text->text()), Qt::ISODate);
}

} // namespace

QGridLayout* settlementAmountGrid(const SettlementFields& fields, const std::array<QPushButton*, 2>& details)
{
    auto* amounts = new QGridLayout;
    amounts->addWidget(new QLabel(QStringLiteral("项目名称")), 0, 0);
    amounts->addWidget(new QLabel(QStringLiteral("金额（合计）")), 0, 1);
    amounts->addWidget(new QLabel(QStringLiteral("其它操作")), 0, 2);
    const char* captions[] = {"入库未付货款总金额", "已付款金额(包括预付)", "未付款金额", "结算金额"};
    for (int i = 0; i < 4; ++i) {
        amounts->addWidget(new QLabel(QString::fromUtf8(captions[i])), i + 1, 0);
        // Text slot i sits in grid row i + 1 because row 0 holds the headings: slot 3, the
        // settlement amount, is in row 4.
        amounts->addWidget(fields.texts[size_t(i)], i + 1, 1);
    }
    // The indexes follow `which` in printSettlementDetail, where 1 prints the deliveries and 0 the
    // payments; hence button 1 stands beside the goods total and button 0 beside the paid amount.
    amounts->addWidget(details[1], 1, 2);
    amounts->addWidget(details[0], 2, 2);
    amounts->addWidget(new QLabel(QStringLiteral("租金计至")), 5, 0);
    amounts->addWidget(fields.rentTo, 5, 1);
    fields.rentTo->setReadOnly(true);
    return amounts;
}

QFormLayout* settlementPaymentForm(const SettlementFields& fields, QPushButton* pickBank)
{
    auto* form = new QFormLayout;
    form->addRow(QStringLiteral("付款标志"), fields.combos[4]);
    form->addRow(QStringLiteral("付款方式"), fields.combos[2]);
    form->addRow(QStringLiteral("银行"), withButton(fields.bank, pickBank));
    form->addRow(QStringLiteral("银行帐号："), fields.account);
    form->addRow(QStringLiteral("备注："), fields.texts[4]);
    form->addRow(QStringLiteral("经办制单人："), fields.texts[5]);
    // The maker is who settles (a stored settlement's, as it was stored):
    // the delete lock and the review lists know him by it, so it takes no typing.
    fields.texts[5]->setReadOnly(true);
    form->addRow(QStringLiteral("结算日期："), fields.settledOn);
    return form;
}

Period shownPeriod(const SettlementFields& fields)
{
    return {dateOf(fields.period[0]), dateOf(fields.period[1])};
}

void showSettlementFigures(const SettlementFields& fields, const SettlementFigures& figures)
{
    fields.texts[0]->setText(common::plainNumber(figures.unpaid));
    fields.texts[1]->setText(common::plainNumber(figures.paid));
    fields.texts[2]->setText(common::plainNumber(figures.difference()));
    // The settlement amount starts out equal to the unpaid rest: if difference() is 700, both
    // boxes show 700. settlementOf takes the amount from slot 3, so a figure typed there counts
    // and slot 2 is for display.
    fields.texts[3]->setText(fields.texts[2]->text());
    // An invalid date leaves this box blank, and settleQuestion takes a blank box as a settlement
    // without rent.
    fields.rentTo->setText(figures.rentTo.toString(Qt::ISODate));
}

// The remark and the maker, slots 4 and 5, are kept: they do not depend on the figures.
void clearSettlementFigures(const SettlementFields& fields)
{
    for (int i = 0; i < 4; ++i)
        fields.texts[size_t(i)]->clear();
    fields.rentTo->clear();
}

void showListedSettlement(const SettlementFields& fields, const ListedSettlement& row)
{
    namespace C = settlement_cell;
    fields.number->setText(row.cell(C::Number));
    fields.combos[0]->setEditText(row.kind);
    fields.combos[1]->setEditText(row.cell(C::Supplier));
    fields.combos[3]->setEditText(row.cell(C::Site));
    fields.period[0]->setText(row.cell(C::Start));
    fields.period[1]->setText(row.cell(C::End));
    fields.texts[0]->setText(row.cell(C::Unpaid));
    fields.texts[1]->setText(row.cell(C::Paid));
    // The rest is not taken from the row but worked out from the two boxes filled just above, so
    // those lines must come first. The settlement amount below is the stored one and may differ
    // from this rest.
    fields.texts[2]->setText(unpaidRest(fields.texts[0]->text(), fields.texts[1]->text()));
    fields.texts[3]->setText(row.cell(C::Amount));
    fields.combos[4]->setEditText(row.cell(C::PaidFlag));
    fields.combos[2]->setEditText(row.cell(C::Way));
    fields.bank->setText(row.cell(C::Bank));
    fields.account->setText(row.cell(C::Account));
    fields.texts[4]->setText(row.cell(C::Remark));
    fields.texts[5]->setText(row.cell(C::Maker));
    fields.rentTo->setText(row.rentTo.toString(Qt::ISODate));
    // A stored settlement keeps the figures it stored.
    const QDate settledOn = QDate::fromString(row.cell(C::SettledOn).left(10), Qt::ISODate);
    const QSignalBlocker blocker(fields.settledOn);
    // The first ten characters of the cell were parsed, so 2024-05-01 08:30:00 gives 2024-05-01.
    // If they are no date, the picker stays on its earlier day.
    if (settledOn.isValid())
        fields.settledOn->setDate(settledOn);
}

// Takes the texts as they stand, untrimmed and unchecked. The unpaid rest and the rent date are
// shown but not carried over. `shownOpenRows` comes from the caller, as no widget holds it.
SupplierSettlement settlementOf(const SettlementFields& fields, std::optional<QString> shownOpenRows)
{
    SupplierSettlement s;
    s.number = fields.number->text();
    s.kind = fields.combos[0]->currentText();
    s.supplier = fields.combos[1]->currentText();
    s.site = fields.combos[3]->currentText();
    s.period = shownPeriod(fields);
    s.unpaid = fields.texts[0]->text();
    s.paid = fields.texts[1]->text();
    s.amount = fields.texts[3]->text();
    s.paidFlag = fields.combos[4]->currentText();
    s.way = fields.combos[2]->currentText();
    s.bank = fields.bank->text();
    s.account = fields.account->text();
    s.remark = fields.texts[4]->text();
    s.handler = fields.texts[5]->text();
    s.settledOn = fields.settledOn->date();
    s.shownOpenRows = std::move(shownOpenRows);
    return s;
}

void clearSettlementFields(const SettlementFields& fields)
{
    // The kind and the paid flag, combos 0 and 4, keep their values, and so does the settlement
    // date. The maker is emptied with the other texts and has to be set again before a new
    // settlement.
    for (int i : {1, 2, 3})
        fields.combos[size_t(i)]->setEditText(QString());
    for (QLineEdit* field : fields.texts)
        field->clear();
    for (QLineEdit* field : {fields.number, fields.bank, fields.account, fields.period[0], fields.period[1], fields.rentTo})
        field->clear();
}

QString settleQuestion(const SettlementFields& fields, QDate today, const QString& question)
{
    const QDate settledOn = fields.settledOn->date();
    // A date up to today keeps the caller's question. With today 2024-05-10, a settlement dated
    // 2024-05-12 gets a wording that names both days, and another one again if a rent date is
    // shown.
    if (!settledOn.isValid() || settledOn <= today)
        return question;
    const QString ahead = common::isBlank(fields.rentTo->text()) ? kSettleAheadQuestion : kSettleAheadRentQuestion;
    return ahead.arg(settledOn.toString(Qt::ISODate), today.toString(Qt::ISODate));
}

common::SaveOutcome settleOnceAsked(platform::Prompter& prompter,
                                    const std::function<std::optional<common::Refusal>()>& storedRefusal,
                                    const QString& question, const std::function<common::SaveOutcome()>& settle)
{
    // Checked before the question, so the user is not asked to confirm something already known to
    // be refused. An empty function skips the check. Time passes while the question is open, so
    // `settle` cannot rely on this answer.
    if (const auto refusal = storedRefusal ? storedRefusal() : std::nullopt)
        return common::SaveOutcome::refused(*refusal);
    // Declining gives a refusal without content: the outcome counts as not saved and brings no
    // reason to tell.
    if (!prompter.confirm(question))
        return common::SaveOutcome::refused(common::Refusal());
    return settle();
}

void printSettlementDetail(platform::Db& db, const common::Session& session, const SettlementFields& fields,
                           int which, const std::function<void(const QString&, const QString&)>& print,
                           const QString& stored)
{
    const Period period = shownPeriod(fields);
    const QString supplier = fields.combos[1]->currentText();
    const QString site = fields.combos[3]->currentText();
    QString table;
    const bool filled = common::tryDb([&] {
        // A stored settlement number decides the source: with one, the rows are those of that
        // settlement, and supplier, site and period on the screen play no part. The period matters
        // for open deliveries alone.
        if (!common::isBlank(stored))
            table = which == 0 ? fillSettledPaymentsTable(db, session, stored)
                               : fillSettledGoodsTable(db, session, stored, true);
        else
            table = which == 0 ? fillOpenPaymentsTable(db, session, supplier, site)
                               : fillUnpaidDeliveriesTable(db, session, supplier, site, period);
    });
    // The report follows `which` and not the source, so the settled and the open table of a kind
    // must suit the same report. After a failed read nothing is printed and nothing is told here.
    if (filled && print)
        print(table, which == 0 ? kOpenPaymentsReport : kUnpaidDeliveriesReport);
}

} // namespace suppliers
