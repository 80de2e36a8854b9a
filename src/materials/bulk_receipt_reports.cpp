#include "materials/bulk_receipt_reports.h"

#include "app/window_registry.h"
#include "common/date_dialog.h"
#include "common/db_routines.h"
#include "common/enter_walk.h"
#include "common/session.h"
#include "common/staff_list_dialog.h"
#include "common/widgets.h"
#include "common/work_table.h"
#include "dialogs/caller_window.h"
#include "dialogs/check_list_dialog.h"
#include "dialogs/pick_list_dialog.h"
#include "materials/bulk_receipt_store.h"
#include "platform/db/db.h"
#include "platform/prompter.h"

#include <QComboBox>
#include <QEvent>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTimer>
#include <QVBoxLayout>

namespace materials {

namespace {

// The columns the voucher reads: the receipt's header and its lines, in
// entry order. Review and settlement columns stay empty, as the print copy
// of a shown receipt has them.
const QString kVoucherColumns = QStringLiteral(
    "行ID, 编号, 日期, 姓名, 品名, 规格, 数量, 吨位, 总量, 备注, 车牌号, 付款标志, 单价, 金额, 单位, 工地名称, "
    "采购人, 制单人, 计划编号, 付款方式, 银行, 银行帐号, 库房名称, 合同编号, 原始单号, 类别2");

// Site and buyer count only when something but blanks was typed. The
// statistics report takes its supplier, sub-class and material boxes as
// typed: blanks there ask for the empty value (and so normally for nothing).
bool counts(const QString& text, bool untrimmed)
{
    return untrimmed ? !text.isEmpty() : !text.trimmed().isEmpty();
}

} // namespace

BulkReceiptReportStore::BulkReceiptReportStore(platform::Db& db, const common::Session& session)
    : db_(db), session_(session)
{
}

QString BulkReceiptReportStore::workTable() const
{
    return session_.userTempTable();
}

QString BulkReceiptReportStore::summaryTable() const
{
    return session_.userTempTable() + QStringLiteral("01");
}

QString BulkReceiptReportStore::detailReport(DetailLayout layout)
{
    return layout == DetailLayout::ByDate ? QStringLiteral("jcmxbz.rpt") : QStringLiteral("jcmx.rpt");
}

QString BulkReceiptReportStore::statisticsReport(StatisticsLayout layout)
{
    return layout == StatisticsLayout::BySupplier ? QStringLiteral("Jctj.rpt") : QStringLiteral("Jctjbz.rpt");
}

QStringList BulkReceiptReportStore::siteNames()
{
    const common::SqlFragment scope = session_.siteScope();
    return db_.query(QStringLiteral("SELECT 工地名称 FROM 工地名称 WHERE") + scope.sql +
                         QStringLiteral(" ORDER BY 工地编号"),
                     scope.params)
        .texts();
}

BulkReceiptReportStore::Conditions BulkReceiptReportStore::conditions(const ReceiptReportFilter& filter,
                                                                      bool untrimmedTextBoxes) const
{
    // Only effective lines, and only of the user's sites whatever site was typed.
    const common::SqlFragment scope = session_.siteScope();
    Conditions c;
    c.sql = QStringLiteral(" WHERE 状态 = 1 AND") + scope.sql;
    c.params = scope.params;
    const auto add = [&c](const char* column, const QString& value) {
        c.sql += QStringLiteral(" AND %1 = ?").arg(QString::fromUtf8(column));
        c.params << value.trimmed();
    };
    if (counts(filter.site, false))
        add("工地名称", filter.site);
    if (counts(filter.supplier, untrimmedTextBoxes))
        add("姓名", filter.supplier);
    if (counts(filter.subclass, untrimmedTextBoxes))
        add("类别2", filter.subclass);
    if (counts(filter.material, untrimmedTextBoxes))
        add("品名", filter.material);
    if (counts(filter.buyer, false))
        add("采购人", filter.buyer);
    if (filter.paid == PaidState::Paid)
        add("付款标志", kPaid);
    else if (filter.paid == PaidState::Unpaid)
        add("付款标志", kUnpaid);

    c.failure.outcome = Outcome::Built;
    // A box of blanks only is not empty: it fails the date test.
    if (!filter.start.isEmpty()) {
        const std::optional<QDate> start = common::recognisedDate(filter.start);
        if (!start) {
            c.failure.outcome = Outcome::BadStart;
            return c;
        }
        c.sql += QStringLiteral(" AND 日期 >= ?");
        c.params << *start;
        c.failure.start = *start;
    }
    if (!filter.end.isEmpty()) {
        const std::optional<QDate> end = common::recognisedDate(filter.end);
        if (!end) {
            c.failure.outcome = Outcome::BadEnd;
            return c;
        }
        c.sql += QStringLiteral(" AND 日期 < ?");
        c.params << end->addDays(1);
        c.failure.end = *end;
    }
    return c;
}

BulkReceiptReportStore::Build BulkReceiptReportStore::buildDetailTable(const ReceiptReportFilter& filter)
{
    const Conditions c = conditions(filter, false);
    Build result = c.failure;
    if (result.outcome != Outcome::Built)
        return result;
    result.table = workTable();
    try {
        common::WorkTable(db_, workTable())
            .createAsSelect(QStringLiteral("SELECT 姓名, 日期, 品名, 规格, 数量, 总量, 单价, 金额, 单位, 工地名称, 采购人 "
                                           "FROM 材料入库表") +
                                c.sql + QStringLiteral(" ORDER BY 日期, 行ID"),
                            c.params);
    } catch (const platform::DbError& e) {
        qWarning("receipt detail report: %s", qPrintable(e.text()));
        result.outcome = Outcome::Failed;
    }
    return result;
}

BulkReceiptReportStore::Build BulkReceiptReportStore::buildStatisticsTables(const ReceiptReportFilter& filter,
                                                                            StatisticsLayout layout)
{
    const Conditions c = conditions(filter, true);
    Build result = c.failure;
    if (result.outcome != Outcome::Built)
        return result;
    try {
        common::WorkTable lines(db_, workTable());
        lines.createAsSelect(QStringLiteral("SELECT 姓名, 品名, 规格, 数量, 总量, 单价, 金额, 单位, 工地名称 FROM 材料入库表") +
                                 c.sql + QStringLiteral(" ORDER BY 行ID"),
                             c.params);
        if (lines.rowCount() == 0) {
            result.outcome = Outcome::NothingFound;
            return result;
        }
        // The group's price is its amount over its quantity; a group whose
        // quantities cancel out has no price and is left out.
        const QString groups = layout == StatisticsLayout::BySupplier ? QStringLiteral("姓名, 品名, 规格, 单位")
                                                                     : QStringLiteral("品名, 规格, 单位");
        common::WorkTable(db_, summaryTable())
            .createAsSelect(QStringLiteral("SELECT %1, SUM(数量) AS 数量, SUM(总量) AS 总量, "
                                           "SUM(金额) / NULLIF(SUM(总量), 0) AS 单价, SUM(金额) AS 金额 "
                                           "FROM %2 GROUP BY %1 HAVING SUM(总量) <> 0 ORDER BY %1")
                                .arg(groups, lines.name()));
        result.table = summaryTable();
    } catch (const platform::DbError& e) {
        qWarning("receipt statistics report: %s", qPrintable(e.text()));
        result.outcome = Outcome::Failed;
    }
    return result;
}

BulkReceiptReportStore::Voucher BulkReceiptReportStore::fillVoucherTable(const QString& number)
{
    try {
        common::WorkTable table(db_, workTable());
        table.createEmptyCopy(kReceiptTable);
        const common::SqlFragment scope = session_.siteScope();
        QVariantList params{number.trimmed()};
        params += scope.params;
        const QString where = QStringLiteral(" FROM 材料入库表 WHERE 编号 = ? AND") + scope.sql;
        const platform::Rows states = db_.query(QStringLiteral("SELECT COALESCE(状态, 0)") + where +
                                                    QStringLiteral(" ORDER BY 行ID"),
                                                params);
        if (states.isEmpty())
            return Voucher::NoLines;
        for (int r = 0; r < states.size(); ++r)
            if (states.at(r, 0).toInt() != 1)
                return Voucher::NotEffective;
        db_.exec(QStringLiteral("INSERT INTO %1 (%2) SELECT %2").arg(table.name(), kVoucherColumns) + where +
                     QStringLiteral(" ORDER BY 行ID"),
                 params);
        return Voucher::Filled;
    } catch (const platform::DbError& e) {
        qWarning("receipt voucher %s: %s", qPrintable(number), qPrintable(e.text()));
        return Voucher::Failed;
    }
}

bool PrintReceiptVoucher(platform::Db& db, platform::Prompter& prompter, const common::Session& session,
                         const QString& number, common::PaperChoice paper, const common::ReportOutput& output,
                         const common::PrinterProbe& probe, QWidget* parent)
{
    BulkReceiptReportStore store(db, session);
    switch (store.fillVoucherTable(number)) {
    case BulkReceiptReportStore::Voucher::Filled:
        break;
    case BulkReceiptReportStore::Voucher::NoLines:
        prompter.tell(kNoPrintDataMessage, platform::MessageIcon::None);
        return false;
    case BulkReceiptReportStore::Voucher::NotEffective:
        prompter.tell(kNotEffectiveMessage, platform::MessageIcon::None);
        return false;
    case BulkReceiptReportStore::Voucher::Failed:
        prompter.tell(kPrintDataErrorMessage, platform::MessageIcon::None);
        return false;
    }
    common::PrintRequest request;
    request.workTable = store.workTable();
    request.reportFile = common::reportFileFor(BulkReceiptReportStore::kVoucherReport, paper);
    request.output = output;
    return common::PrintDocumentReport(db, prompter, request, probe, parent);
}

// The window.

namespace {

QPushButton* pickerButton(const QString& name)
{
    auto* button = new QPushButton(QStringLiteral("…"));
    button->setObjectName(name);
    button->setFixedWidth(button->fontMetrics().horizontalAdvance(QStringLiteral("……")) + 8);
    button->setAutoDefault(false);
    return button;
}

} // namespace

BulkReceiptReportWindow::BulkReceiptReportWindow(ReceiptReportKind kind, platform::Db& db, platform::Prompter& prompter,
                                                 const common::Session& session, ReceiptReportLinks links,
                                                 QWidget* parent, common::PrinterProbe printerProbe)
    : QDialog(parent)
    , kind_(kind)
    , db_(db)
    , prompter_(prompter)
    , session_(session)
    , links_(std::move(links))
    , printerProbe_(std::move(printerProbe))
    , store_(db, session)
{
    const bool detail = kind_ == ReceiptReportKind::Detail;
    setObjectName(detail ? kDetailName : kStatisticsName);
    setWindowTitle(detail ? QStringLiteral("大材入库明细报表") : QStringLiteral("大材入库统计报表"));
    build();
    common::installEnterWalk(this);

    common::FillComboFromSql(db_, BulkReceiptReportStore::kMaterialsSql, {}, *material_);
    common::FillComboFromSql(
        db_, detail ? BulkReceiptReportStore::kSuppliersSql : BulkReceiptReportStore::kDistinctSuppliersSql, {},
        *supplier_);
    try {
        site_->addItems(store_.siteNames());
    } catch (const platform::DbError& e) {
        qWarning("receipt report sites: %s", qPrintable(e.text()));
    }
    for (QComboBox* box : {site_, supplier_, material_})
        box->setEditText(QString());
    const QString today = common::DateDialog::shortDateText(db_.serverToday());
    start_->setText(today);
    end_->setText(today);
}

QComboBox* BulkReceiptReportWindow::comboBox(const QString& name)
{
    QComboBox* box = common::makeComboBox(name);
    box->setMinimumWidth(180);
    box->installEventFilter(this);
    return box;
}

void BulkReceiptReportWindow::build()
{
    const bool detail = kind_ == ReceiptReportKind::Detail;
    site_ = comboBox(QStringLiteral("Cmbgd"));
    supplier_ = comboBox(QStringLiteral("Combo2"));
    buyer_ = comboBox(QStringLiteral("Cmb"));
    subclass_ = comboBox(QStringLiteral("CmbLb"));
    material_ = comboBox(QStringLiteral("Combo1"));
    start_ = new QLineEdit;
    start_->setObjectName(QStringLiteral("Txt2"));
    end_ = new QLineEdit;
    end_->setObjectName(QStringLiteral("Txt3"));
    for (QLineEdit* box : {start_, end_})
        box->installEventFilter(this);

    auto* siteButton = pickerButton(QStringLiteral("cmdgd"));
    connect(siteButton, &QPushButton::clicked, this, &BulkReceiptReportWindow::pickSite);
    auto* supplierButton = pickerButton(QStringLiteral("Cmbgys"));
    connect(supplierButton, &QPushButton::clicked, this, &BulkReceiptReportWindow::pickSupplier);
    auto* materialButton = pickerButton(QStringLiteral("CmdLoad"));
    connect(materialButton, &QPushButton::clicked, this, &BulkReceiptReportWindow::pickMaterial);
    auto* startButton = pickerButton(QStringLiteral("Command10"));
    connect(startButton, &QPushButton::clicked, this, [this] { pickDate(start_); });
    auto* endButton = pickerButton(QStringLiteral("Command11"));
    connect(endButton, &QPushButton::clicked, this, [this] { pickDate(end_); });

    auto* fields = new QGridLayout;
    const auto addRow = [fields](int row, const QString& label, QWidget* field, QWidget* button = nullptr) {
        fields->addWidget(new QLabel(label), row, 0);
        fields->addWidget(field, row, 1);
        if (button)
            fields->addWidget(button, row, 2);
    };
    addRow(0, QStringLiteral("工地名称"), site_, siteButton);
    addRow(1, QStringLiteral("供应商名称"), supplier_, supplierButton);
    addRow(2, QStringLiteral("采购经办人"), buyer_);
    addRow(3, QStringLiteral("二级类别"), subclass_);
    addRow(4, QStringLiteral("品名"), material_, materialButton);
    addRow(5, QStringLiteral("开始日期"), start_, startButton);
    addRow(6, QStringLiteral("结束日期"), end_, endButton);

    auto* paidRow = new QHBoxLayout;
    const char* paidCaptions[] = {"全部", "已付款", "未付款"};
    for (int i = 0; i < 3; ++i) {
        paid_[i] = new QRadioButton(QString::fromUtf8(paidCaptions[i]));
        paid_[i]->setObjectName(QStringLiteral("Opt%1").arg(i));
        paidRow->addWidget(paid_[i]);
    }
    paid_[0]->setChecked(true);

    auto* layoutFrame = new QGroupBox(QStringLiteral("报表显示方式"));
    auto* layoutRow = new QHBoxLayout(layoutFrame);
    const QStringList layoutCaptions = detail ? QStringList{QStringLiteral("按时间排序"), QStringLiteral("按供应商和品名分组")}
                                              : QStringList{QStringLiteral("按供应商分组统计"), QStringLiteral("合计所有供应商")};
    for (int i = 0; i < 2; ++i) {
        layout_[i] = new QRadioButton(layoutCaptions[i]);
        layout_[i]->setObjectName(QStringLiteral("Optfs%1").arg(i));
        layoutRow->addWidget(layout_[i]);
    }
    layout_[0]->setChecked(true);

    auto* ok = new QPushButton(QStringLiteral("确定"));
    ok->setObjectName(QStringLiteral("Command2"));
    ok->setAutoDefault(false);
    auto* quit = new QPushButton(QStringLiteral("退出"));
    quit->setObjectName(QStringLiteral("Command3"));
    quit->setAutoDefault(false);
    connect(ok, &QPushButton::clicked, this, [this] {
        if (BuildReportTable())
            ShowReport();
    });
    connect(quit, &QPushButton::clicked, this, &QDialog::reject);

    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(ok);
    buttons->addWidget(quit);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(fields);
    layout->addLayout(paidRow);
    layout->addWidget(layoutFrame);
    layout->addLayout(buttons);
}

ReceiptReportFilter BulkReceiptReportWindow::filter() const
{
    ReceiptReportFilter f;
    f.site = site_->currentText();
    f.supplier = supplier_->currentText();
    f.subclass = subclass_->currentText();
    f.material = material_->currentText();
    f.buyer = buyer_->currentText();
    f.paid = paid_[1]->isChecked() ? PaidState::Paid : paid_[2]->isChecked() ? PaidState::Unpaid : PaidState::All;
    f.start = start_->text().trimmed();
    f.end = end_->text().trimmed();
    return f;
}

bool BulkReceiptReportWindow::BuildReportTable()
{
    const ReceiptReportFilter f = filter();
    const BulkReceiptReportStore::Build built =
        kind_ == ReceiptReportKind::Detail
            ? store_.buildDetailTable(f)
            : store_.buildStatisticsTables(f, layout_[0]->isChecked() ? StatisticsLayout::BySupplier
                                                                      : StatisticsLayout::AllSuppliers);
    switch (built.outcome) {
    case BulkReceiptReportStore::Outcome::Built:
        last_ = built;
        return true;
    case BulkReceiptReportStore::Outcome::BadStart:
        prompter_.tell(kDateFormatMessage, platform::MessageIcon::None);
        start_->setFocus(Qt::OtherFocusReason);
        return false;
    case BulkReceiptReportStore::Outcome::BadEnd:
        prompter_.tell(kDateFormatMessage, platform::MessageIcon::None);
        end_->setFocus(Qt::OtherFocusReason);
        return false;
    case BulkReceiptReportStore::Outcome::NothingFound:
        prompter_.tell(kNothingFoundMessage, platform::MessageIcon::None);
        return false;
    case BulkReceiptReportStore::Outcome::Failed:
        return false;
    }
    return false;
}

void BulkReceiptReportWindow::ShowReport()
{
    common::PrintRequest request;
    request.workTable = last_.table;
    if (kind_ == ReceiptReportKind::Detail)
        request.reportFile = BulkReceiptReportStore::detailReport(layout_[0]->isChecked() ? DetailLayout::ByDate
                                                                                          : DetailLayout::BySupplierAndMaterial);
    else
        request.reportFile = BulkReceiptReportStore::statisticsReport(
            layout_[0]->isChecked() ? StatisticsLayout::BySupplier : StatisticsLayout::AllSuppliers);
    // The heading names the period the lines were taken from: an empty box
    // leaves its end open and its part of the heading empty.
    request.formulas.insert(QStringLiteral("Tjrq"), common::periodText(last_.start, last_.end));
    request.output = printOutput_;
    if (printOutput_.kind == common::ReportOutput::Kind::Preview) {
        if (!common::PrinterAvailable(prompter_, printerProbe_))
            return;
        common::Delay(500);
    }
    common::PrintDocumentReport(db_, prompter_, request, printerProbe_, this);
}

void BulkReceiptReportWindow::pickDate(QLineEdit* box)
{
    common::DateDialog calendar(db_.serverToday(), this);
    prompter_.runDialog(calendar);
    calendar.catchDate(*box);
}

void BulkReceiptReportWindow::pickSite()
{
    if (!links_.pickSite) {
        prompter_.tell(app::WindowRegistry::kNotAvailable);
        return;
    }
    links_.pickSite(*this);
}

void BulkReceiptReportWindow::pickSupplier()
{
    if (!links_.pickSupplier) {
        prompter_.tell(app::WindowRegistry::kNotAvailable);
        return;
    }
    // Closing the list without a choice empties the box.
    supplier_->setEditText(links_.pickSupplier(*this).value_or(QString()));
}

void BulkReceiptReportWindow::pickMaterial()
{
    if (!links_.pickMaterial) {
        prompter_.tell(app::WindowRegistry::kNotAvailable);
        return;
    }
    links_.pickMaterial(*this);
}

void BulkReceiptReportWindow::refillOnFocus(QComboBox* box)
{
    // The buyer and sub-class lists follow the tables as they are now; the
    // refill starts the box empty.
    const QString& sql = box == buyer_ ? BulkReceiptReportStore::kBuyersSql : BulkReceiptReportStore::kSubclassesSql;
    common::FillComboFromSql(db_, sql, {}, *box);
    box->setEditText(QString());
}

bool BulkReceiptReportWindow::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() != QEvent::FocusIn && event->type() != QEvent::FocusOut)
        return QDialog::eventFilter(watched, event);
    auto* field = static_cast<QWidget*>(watched);
    const bool focused = event->type() == QEvent::FocusIn;
    common::shadeForFocus(field, focused);
    if (focused) {
        if (field == buyer_ || field == subclass_)
            refillOnFocus(static_cast<QComboBox*>(field));
        if (auto* box = qobject_cast<QLineEdit*>(field))
            // After the click that gave the focus has placed the cursor.
            QTimer::singleShot(0, box, &QLineEdit::selectAll);
    }
    return QDialog::eventFilter(watched, event);
}

void BulkReceiptReportWindow::resizeEvent(QResizeEvent* event)
{
    QDialog::resizeEvent(event);
    common::centreOnScreen(*this);
}

void registerBulkReceiptReportWindows(app::WindowRegistry& registry)
{
    const app::WindowRegistry* opener = &registry;
    const auto add = [&registry, opener](ReceiptReportKind kind, const QString& name, int siteCode, int supplierMode) {
        registry.add(name, [=](app::WindowContext& context, const app::WindowProfile&) -> QWidget* {
            ReceiptReportLinks links;
            links.pickSite = [context, siteCode](QWidget& window) {
                app::WindowContext over{context.session, context.db, context.prompter, &window};
                dialogs::WidgetCallerWindow caller(window);
                dialogs::CheckListDialog::pick(over, siteCode, &caller);
            };
            links.pickSupplier = [context, supplierMode, opener](QWidget& window) -> std::optional<QString> {
                app::WindowContext over{context.session, context.db, context.prompter, &window};
                const dialogs::PickListRequest request{supplierMode, QStringLiteral("供应商选取"), true};
                if (const auto row = dialogs::PickListDialog::pick(over, request, nullptr, opener))
                    return row->value();
                return std::nullopt;
            };
            // The material batch picker (单一选取) is not in the program yet:
            // links.pickMaterial stays empty and the window says so.
            return new BulkReceiptReportWindow(kind, context.db, context.prompter, context.session, links,
                                               context.parent);
        });
    };
    add(ReceiptReportKind::Detail, BulkReceiptReportWindow::kDetailName, 57, 7);
    add(ReceiptReportKind::Statistics, BulkReceiptReportWindow::kStatisticsName, 58, 8);
}

} // namespace materials
