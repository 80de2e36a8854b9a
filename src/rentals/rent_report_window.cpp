/*
 * Declares the three rent reports to the common report frame and fills the formulas they print.
 * The declaration names the boxes, date groups and layout for a kind, and its fill callback
 * receives the texts of those boxes. The callback builds a request, lets a store fill the work
 * table, and returns either the formulas or a refusal. Box names link the two halves, so a box
 * must be declared under the name by which its text is later read.
 */
#include "rentals/rent_report_window.h"

#include "common/number_format.h"
#include "common/outcome.h"
#include "rentals/rent_settlement.h"
#include "rentals/rental_balance.h"

#include <QComboBox>

namespace rentals {

namespace {

using common::ReportDate;
using common::ReportFilled;
using common::ReportTexts;
using Kind = RentReportWindow::Kind;

const QString kLessorBox = QStringLiteral("Combo1");
// The date boxes by the store's names of the fields they hold.
const std::pair<const char*, const char*> kDateBoxes[] = {
    {"start", "Txt0"}, {"end", "Txt1"}, {"discountStart", "Txt2"}, {"discountEnd", "Txt3"}};

// The balance report spells this name with a small g. Declaration and reading both go through
// here, so the two cannot drift apart.
QString siteBox(Kind kind)
{
    return kind == Kind::Balance ? QStringLiteral("Cmbgd") : QStringLiteral("CmbGd");
}

QString isoOrEmpty(const QDate& day)
{
    return day.isValid() ? day.toString(Qt::ISODate) : QString();
}

// An unset date leaves its side blank while 至 stays: no start and an end of 2024-01-31 gives the
// caption followed by 至2024-01-31.
QString periodFormula(const QString& caption, const QDate& from, const QDate& to)
{
    return caption + isoOrEmpty(from) + QStringLiteral("至") + isoOrEmpty(to);
}

// The index, 0 to 3, picks the row of kDateBoxes and also ends the second name: 1 gives Txt1 and
// Command11. The last flag is true for the end date alone.
ReportDate date(int index, const char* caption, ReportDate::Role role = ReportDate::Role::Other)
{
    return {QString::fromLatin1(kDateBoxes[index].second), QString::fromUtf8(caption),
            QStringLiteral("Command1%1").arg(index), role, index == 1};
}

QList<common::ReportDateGroup> dateGroups(Kind kind)
{
    const common::ReportDateGroup discount{QStringLiteral("Frm11"), QStringLiteral("优惠时间段"),
                                           {date(2, "开始日期"), date(3, "结束日期")}};
    // The summary has no start box, so its single date stands in a group without name or caption,
    // followed by the discount period.
    if (kind == Kind::Summary)
        return {{{}, {}, {date(1, "结算日期", ReportDate::Role::End)}}, discount};
    const common::ReportDateGroup period{
        QStringLiteral("Frm10"), kind == Kind::Detail ? QStringLiteral("结算时间段") : QString(),
        {date(0, "开始日期", ReportDate::Role::Start), date(1, "结束日期", ReportDate::Role::End)}};
    if (kind == Kind::Balance)
        return {period};
    return {period, discount};
}

// A refusal of the store: a date names its box, which takes the focus;
// anything else is a warning.
ReportFilled refusal(const common::Refusal& problem)
{
    ReportFilled filled;
    filled.refused = true;
    filled.message = problem.message;
    // A refusal with a field gets no icon, even if the field matches none of the date boxes; in
    // that case no focus is set either. For example, the field "end" puts the focus on Txt1.
    filled.icon = problem.field.isEmpty() ? platform::MessageIcon::Warning : platform::MessageIcon::None;
    for (const auto& [field, box] : kDateBoxes)
        if (problem.field == QString::fromLatin1(field))
            filled.focus = QString::fromLatin1(box);
    return filled;
}

// The values are matched by position: lessor, site, start, end, discount start, discount end.
// Reordering the members of SettlementRequest would silently swap texts, since all six are
// strings.
SettlementRequest settlementRequest(const ReportTexts& texts, Kind kind)
{
    return {texts.value(kLessorBox), texts.value(siteBox(kind)), texts.value(QStringLiteral("Txt0")),
            texts.value(QStringLiteral("Txt1")), texts.value(QStringLiteral("Txt2")),
            texts.value(QStringLiteral("Txt3"))};
}

ReportFilled fillDetail(RentSettlementStore store, const ReportTexts& texts)
{
    const SettlementRequest request = settlementRequest(texts, Kind::Detail);
    Settlement s;
    if (const auto problem = store.settleIntoWorkTable(request, &s))
        return refusal(*problem);
    SettlementDates dates;
    // Called again only to get the dates for the formulas. Its result is ignored because the store
    // has already accepted the same request.
    settlementDatesProblem(request, &dates);
    ReportFilled filled;
    auto& f = filled.formulas;
    f[QStringLiteral("xm")] = request.lessor.trimmed();
    f[QStringLiteral("jsrq")] = periodFormula(QStringLiteral("结算日期段："), dates.start, dates.end);
    f[QStringLiteral("jsje")] = common::plainNumber(s.amount);
    const char* const names[4][3] = {{"zlzl01", "yhsl", "sysl01"},
                                     {"zlzl02", "yhsl02", "sysl02"},
                                     {"djzl", "djyh", "djsy"},
                                     {"zxzl", "zxyh", "zxsy"}};
    // Items are matched to formula names by position, so their order matters: the third item fills
    // djzl, djyh and djsy. Items past the fourth are not printed, and with fewer than four the
    // remaining formulas are not set.
    for (size_t i = 0; i < s.items.size() && i < 4; ++i) {
        f[QString::fromLatin1(names[i][0])] = common::plainNumber(s.items[i].rentedIn);
        f[QString::fromLatin1(names[i][1])] = common::plainNumber(s.items[i].returned);
        f[QString::fromLatin1(names[i][2])] = common::plainNumber(s.items[i].difference);
    }
    f[QStringLiteral("sjd")] = periodFormula(QStringLiteral("优惠日期段："), dates.discountStart, dates.discountEnd);
    return filled;
}

ReportFilled fillSummary(RentSettlementStore store, const ReportTexts& texts)
{
    SettlementRequest request = settlementRequest(texts, Kind::Summary);
    // No start box is declared for this report, so the start is emptied before the store sees the
    // request.
    request.start.clear();
    Settlement s;
    if (const auto problem = store.summaryIntoWorkTable(request, &s))
        return refusal(*problem);
    SettlementDates dates;
    settlementDatesProblem(request, &dates);
    ReportFilled filled;
    filled.formulas[QStringLiteral("xm")] = request.lessor.trimmed();
    filled.formulas[QStringLiteral("jsrq")] = isoOrEmpty(dates.end);
    filled.formulas[QStringLiteral("jsje")] = common::plainNumber(s.amount);
    filled.formulas[QStringLiteral("yhts")] =
        periodFormula(QStringLiteral("优惠日期段："), dates.discountStart, dates.discountEnd);
    return filled;
}

ReportFilled fillBalance(RentalBalanceStore store, const ReportTexts& texts)
{
    const BalanceRequest request{texts.value(kLessorBox), texts.value(siteBox(Kind::Balance)),
                                 texts.value(QStringLiteral("Txt0")), texts.value(QStringLiteral("Txt1"))};
    // Filled by the store, which settles the actual dates; the raw box texts would not do for
    // printing.
    BalancePeriod period;
    if (const auto problem = store.buildWorkTable(request, &period))
        return refusal(*problem);
    // The period printed is the one counted: an empty end is today.
    ReportFilled filled;
    filled.formulas[QStringLiteral("Tjrq")] = common::periodText(period.start, period.end);
    return filled;
}

} // namespace

// The declaration is made before the base class exists, which is why declaration() is static. Its
// callbacks keep references to the database and session, so both must outlive the window.
RentReportWindow::RentReportWindow(Kind kind, platform::Db& db, platform::Prompter& prompter,
                                   const common::Session& session, PickLessor pickLessor, QWidget* parent)
    : ReportFrame(declaration(kind, db, session, std::move(pickLessor)), db, prompter, session, parent)
{
}

QString RentReportWindow::nameOf(Kind kind)
{
    switch (kind) {
    case Kind::Detail: return names::window::kRentedMaterialDetailReport;
    case Kind::Summary: return names::window::kRentedMaterialStatisticsReport;
    case Kind::Balance: return names::window::kRentedMaterialBalanceReport;
    }
    return {};
}

common::ReportDeclaration RentReportWindow::declaration(Kind kind, platform::Db& db, const common::Session& session,
                                                        PickLessor pickLessor)
{
    using common::ReportBox;
    common::ReportDeclaration d;
    d.name = nameOf(kind);
    d.title = kind == Kind::Detail ? QStringLiteral("租赁材料报表明细") : nameOf(kind);
    ReportBox lessor{kLessorBox, QStringLiteral("租赁商"), {}};
    lessor.list = ReportBox::List::Read;
    // Builds a store on each call, so the list is read afresh whenever the frame asks for it.
    lessor.readItems = [&db, &session] { return RentSettlementStore(db, session).lessors(); };
    // The balance report offers the lessor list without a picker. For the others, pick stays empty
    // when no PickLessor was given, though the picker's name is still set.
    if (kind != Kind::Balance) {
        lessor.pickerName = QStringLiteral("CmdGys");
        // Closed without a choice, the list leaves every lessor.
        if (pickLessor)
            lessor.pick = [pickLessor](QWidget& window, QComboBox& box) {
                box.setEditText(pickLessor(window).value_or(QString()));
            };
    }
    ReportBox site{siteBox(kind), QStringLiteral("工地名称"), {}};
    site.list = ReportBox::List::Read;
    site.readItems = [&db, &session] { return RentSettlementStore(db, session).sites(); };
    d.boxes = {lessor, site};
    d.dateGroups = dateGroups(kind);
    // Indexed by the number of the kind, so the order must follow the enum: Detail 0, Summary 1,
    // Balance 2. A new kind needs an entry here too.
    const char* const templates[] = {"zlclmx", "zlcltj", "zljyqd"};
    d.layouts = {{{}, QString::fromLatin1(templates[int(kind)]), {}}};
    // Left empty because the fill functions write the date formulas themselves, under jsrq or
    // Tjrq.
    d.periodFormula.clear();
    d.runName = QStringLiteral("cmd");
    d.quitName = QStringLiteral("cmd1");
    // Balance leaves the switch and is handled by the final return, so the callback returns a
    // value on every path.
    d.fill = [kind, &db, &session](const ReportTexts& texts) {
        switch (kind) {
        case Kind::Detail: return fillDetail(RentSettlementStore(db, session), texts);
        case Kind::Summary: return fillSummary(RentSettlementStore(db, session), texts);
        case Kind::Balance: break;
        }
        return fillBalance(RentalBalanceStore(db, session), texts);
    };
    return d;
}

} // namespace rentals
