#include "rentals/rent_report_window.h"

#include "common/messages.h"
#include "common/number_format.h"
#include "common/outcome.h"
#include "common/read_or.h"
#include "common/session.h"
#include "platform/db/db.h"
#include "platform/prompter.h"
#include "rentals/rent_settlement.h"
#include "rentals/rental_balance.h"
#include "ui/date_dialog.h"
#include "ui/header_fields.h"
#include "ui/widgets.h"

#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace rentals {

namespace {

QString isoOrEmpty(const QDate& day)
{
    return day.isValid() ? day.toString(Qt::ISODate) : QString();
}

QString periodFormula(const QString& caption, const QDate& from, const QDate& to)
{
    return caption + isoOrEmpty(from) + QStringLiteral("至") + isoOrEmpty(to);
}

const char* const kDateNames[4] = {"Txt0", "Txt1", "Txt2", "Txt3"};
const char* const kDateFields[4] = {"start", "end", "discountStart", "discountEnd"};

} // namespace

RentReportWindow::RentReportWindow(Kind kind, platform::Db& db, platform::Prompter& prompter,
                                   const common::Session& session,
                                   std::function<std::optional<QString>(QWidget& window)> pickLessor, QWidget* parent)
    : QDialog(parent)
    , kind_(kind)
    , db_(db)
    , prompter_(prompter)
    , session_(session)
    , pickLessor_(std::move(pickLessor))
{
    setObjectName(nameOf(kind));
    setWindowTitle(kind == Kind::Detail ? QStringLiteral("租赁材料报表明细") : nameOf(kind));
    build();
    common::keepCentredOnScreen(*this);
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

QLineEdit* RentReportWindow::dateBox(const char* name)
{
    auto* box = common::makeTextBox(QString::fromLatin1(name));
    common::installFocusShade(box);
    return box;
}

void RentReportWindow::build()
{
    lessor_ = common::makeComboBox(QStringLiteral("Combo1"));
    site_ = common::makeComboBox(kind_ == Kind::Balance ? QStringLiteral("Cmbgd") : QStringLiteral("CmbGd"));
    RentSettlementStore lists(db_, session_);
    common::tryDb([&] {
        lessor_->addItems(lists.lessors());
        site_->addItems(lists.sites());
    });
    lessor_->setCurrentIndex(-1);
    site_->setCurrentIndex(-1);
    auto* lessorPick = common::makeButton(QStringLiteral("CmdGys"), QStringLiteral("…"));
    connect(lessorPick, &QPushButton::clicked, this, &RentReportWindow::pickLessor);

    auto* layout = new QVBoxLayout(this);
    auto* boxes = new QGridLayout;
    boxes->addWidget(new QLabel(QStringLiteral("租赁商")), 0, 0);
    boxes->addWidget(lessor_, 0, 1);
    if (kind_ != Kind::Balance)
        boxes->addWidget(lessorPick, 0, 2);
    else
        lessorPick->hide();
    boxes->addWidget(new QLabel(QStringLiteral("工地名称")), 1, 0);
    boxes->addWidget(site_, 1, 1);
    layout->addLayout(boxes);

    auto dateRow = [this](QGridLayout* grid, int row, int index, const QString& caption) {
        dates_[index] = dateBox(kDateNames[index]);
        auto* calendar = common::makeButton(QStringLiteral("Command1%1").arg(index), QStringLiteral("…"));
        connect(calendar, &QPushButton::clicked, this, [this, index] { pickDate(dates_[index]); });
        grid->addWidget(new QLabel(caption), row, 0);
        grid->addWidget(dates_[index], row, 1);
        grid->addWidget(calendar, row, 2);
    };
    auto* period = new QGridLayout;
    if (kind_ == Kind::Summary) {
        dateRow(period, 0, 1, QStringLiteral("结算日期"));
        layout->addLayout(period);
    } else {
        auto* frame = new QGroupBox(kind_ == Kind::Detail ? QStringLiteral("结算时间段") : QString());
        frame->setObjectName(QStringLiteral("Frm10"));
        frame->setLayout(period);
        dateRow(period, 0, 0, QStringLiteral("开始日期"));
        dateRow(period, 1, 1, QStringLiteral("结束日期"));
        layout->addWidget(frame);
    }
    if (kind_ != Kind::Balance) {
        auto* discount = new QGroupBox(QStringLiteral("优惠时间段"));
        discount->setObjectName(QStringLiteral("Frm11"));
        auto* grid = new QGridLayout(discount);
        dateRow(grid, 0, 2, QStringLiteral("开始日期"));
        dateRow(grid, 1, 3, QStringLiteral("结束日期"));
        layout->addWidget(discount);
    }
    dates_[1]->setText(common::DateDialog::shortDateText(db_.serverToday()));

    auto* ok = common::makeButton(QStringLiteral("cmd"), QStringLiteral("确定"));
    auto* quit = common::makeButton(QStringLiteral("cmd1"), QStringLiteral("退出"));
    connect(ok, &QPushButton::clicked, this, &RentReportWindow::confirm);
    connect(quit, &QPushButton::clicked, this, &QDialog::reject);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(ok);
    buttons->addWidget(quit);
    layout->addLayout(buttons);
}

void RentReportWindow::pickLessor()
{
    if (!pickLessor_) {
        prompter_.tell(common::kNotAvailable);
        return;
    }
    // Closed without a choice, the list leaves every lessor.
    lessor_->setEditText(pickLessor_(*this).value_or(QString()));
}

void RentReportWindow::pickDate(QLineEdit* box)
{
    common::DateDialog calendar(db_.serverToday(), this);
    prompter_.runDialog(calendar);
    calendar.catchDate(*box);
}

void RentReportWindow::confirm()
{
    // A database failure prints nothing; its text went to the log.
    common::tryDb([&] {
        switch (kind_) {
        case Kind::Detail: printDetail(); break;
        case Kind::Summary: printSummary(); break;
        case Kind::Balance: printBalance(); break;
        }
    });
}

bool RentReportWindow::refused(const std::optional<common::Refusal>& problem)
{
    if (!problem)
        return false;
    prompter_.tell(problem->message, problem->field.isEmpty() ? platform::MessageIcon::Warning
                                                              : platform::MessageIcon::None);
    for (int i = 0; i < 4; ++i)
        if (dates_[i] && problem->field == QString::fromLatin1(kDateFields[i]))
            dates_[i]->setFocus(Qt::OtherFocusReason);
    return true;
}

bool RentReportWindow::printDetail()
{
    const SettlementRequest request{lessor_->currentText(), site_->currentText(), dates_[0]->text(),
                                    dates_[1]->text(),      dates_[2]->text(),    dates_[3]->text()};
    Settlement s;
    if (refused(RentSettlementStore(db_, session_).settleIntoWorkTable(request, &s)))
        return false;
    SettlementDates dates;
    settlementDatesProblem(request, &dates);
    QMap<QString, QString> f;
    f[QStringLiteral("xm")] = request.lessor.trimmed();
    f[QStringLiteral("jsrq")] = periodFormula(QStringLiteral("结算日期段："), dates.start, dates.end);
    f[QStringLiteral("jsje")] = common::plainNumber(s.amount);
    const char* const names[4][3] = {{"zlzl01", "yhsl", "sysl01"},
                                     {"zlzl02", "yhsl02", "sysl02"},
                                     {"djzl", "djyh", "djsy"},
                                     {"zxzl", "zxyh", "zxsy"}};
    for (size_t i = 0; i < s.items.size() && i < 4; ++i) {
        f[QString::fromLatin1(names[i][0])] = common::plainNumber(s.items[i].rentedIn);
        f[QString::fromLatin1(names[i][1])] = common::plainNumber(s.items[i].returned);
        f[QString::fromLatin1(names[i][2])] = common::plainNumber(s.items[i].difference);
    }
    f[QStringLiteral("sjd")] = periodFormula(QStringLiteral("优惠日期段："), dates.discountStart, dates.discountEnd);
    print(QStringLiteral("zlclmx"), f);
    return true;
}

bool RentReportWindow::printSummary()
{
    const SettlementRequest request{lessor_->currentText(), site_->currentText(), {},
                                    dates_[1]->text(),      dates_[2]->text(),    dates_[3]->text()};
    Settlement s;
    if (refused(RentSettlementStore(db_, session_).summaryIntoWorkTable(request, &s)))
        return false;
    SettlementDates dates;
    settlementDatesProblem(request, &dates);
    QMap<QString, QString> f;
    f[QStringLiteral("xm")] = request.lessor.trimmed();
    f[QStringLiteral("jsrq")] = isoOrEmpty(dates.end);
    f[QStringLiteral("jsje")] = common::plainNumber(s.amount);
    f[QStringLiteral("yhts")] = periodFormula(QStringLiteral("优惠日期段："), dates.discountStart, dates.discountEnd);
    print(QStringLiteral("zlcltj"), f);
    return true;
}

bool RentReportWindow::printBalance()
{
    const BalanceRequest request{lessor_->currentText(), site_->currentText(), dates_[0]->text(), dates_[1]->text()};
    BalancePeriod period;
    if (refused(RentalBalanceStore(db_, session_).buildWorkTable(request, &period)))
        return false;
    // The period printed is the one counted: an empty end is today.
    print(QStringLiteral("zljyqd"), {{QStringLiteral("Tjrq"), common::periodText(period.start, period.end)}});
    return true;
}

void RentReportWindow::print(const QString& base, const QMap<QString, QString>& formulas)
{
    common::PrintRequest request;
    request.workTable = session_.userTempTable();
    request.reportFile = common::reportFileFor(base, common::PaperChoice::StandardA4);
    request.formulas = formulas;
    request.output = output_;
    common::PrintDocumentReport(db_, prompter_, request, common::systemHasPrinter, this);
}

} // namespace rentals
