/*
 * Collects twelve optional conditions for finding transfers and then, by the caller's code, hands
 * the lines found to the transfer window or prints them as a report. The boxes themselves hold the
 * conditions: confirm() reads them afresh through conditions() each time and stops if a check
 * fails. The lists of numbers, people and collectors are read when the user moves the focus into
 * their box. Boxes are addressed by index, so the numbering in the constructor ties the row table,
 * fillList() and conditions() together.
 */
#include "materials/transfer_query_window.h"

#include "common/read_or.h"
#include "common/session.h"
#include "materials/transfer_window.h"
#include "platform/db/db.h"
#include "platform/prompter.h"
#include "ui/date_dialog.h"
#include "ui/header_fields.h"
#include "ui/widgets.h"
#include "ui/window_registry.h"
#include "common/text_checks.h"

#include <QComboBox>
#include <QFocusEvent>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace materials {

namespace {

const QString kDetailReport = QStringLiteral("Dbmx.rpt");

} // namespace

TransferQueryWindow::TransferQueryWindow(platform::Db& db, platform::Prompter& prompter, const common::Session& session,
                                         TransferQueryLinks links, int callerCode, TransferLinesSink* sink,
                                         QWidget* parent, common::PrinterProbe printerProbe)
    : QDialog(parent)
    , db_(db)
    , prompter_(prompter)
    , session_(session)
    , links_(std::move(links))
    , callerCode_(callerCode)
    , sink_(sink)
    , printerProbe_(std::move(printerProbe))
    , store_(db, session)
{
    setObjectName(kName);
    setWindowTitle(QStringLiteral("材料调拨查询"));
    for (int i = 0; i < 10; ++i) {
        cmb_[i] = common::makeComboBox(QStringLiteral("Cmb%1").arg(i));
        cmb_[i]->installEventFilter(this);
    }
    // Stores, sites and the name come from their pickers only.
    for (int i : {1, 2, 3, 5, 6})
        cmb_[i]->setEnabled(false);
    common::replaceItems(cmb_[9], {QStringLiteral("大材"), QStringLiteral("零星材料")});
    // Indexed from 1 to match the names Txt1 and Txt2; txt_[0] stays null, so code that walks the
    // date boxes must name 1 and 2.
    for (int i : {1, 2}) {
        txt_[i] = common::makeTextBox(QStringLiteral("Txt%1").arg(i));
        txt_[i]->installEventFilter(this);
    }
    // Each button keeps its own copy of the link. An empty link is tested at the click, so the
    // button is there in either case and can say that the picker is not available.
    const auto picker = [this](const char* name, std::function<void(QWidget&)> link) {
        QPushButton* button = common::makeButton(QString::fromLatin1(name), QStringLiteral("…"));
        connect(button, &QPushButton::clicked, this, [this, link] {
            if (!link)
                return prompter_.tell(app::WindowRegistry::kNotAvailable);
            link(*this);
        });
        return button;
    };
    QPushButton* material = common::makeButton(QStringLiteral("CmdLoad"), QStringLiteral("…"));
    connect(material, &QPushButton::clicked, this, &TransferQueryWindow::pickMaterial);
    QPushButton* dates[2];
    for (int i = 0; i < 2; ++i) {
        dates[i] = common::makeButton(QStringLiteral("Command1%1").arg(i), QStringLiteral("…"));
        // Button i serves box i + 1: Command10 fills Txt1, the start date, and Command11 fills
        // Txt2, the end date.
        connect(dates[i], &QPushButton::clicked, this, [this, i] { pickDate(i + 1); });
    }
    QPushButton* ok = common::makeButton(QStringLiteral("Cmd0"), QStringLiteral("确定"));
    QPushButton* reset = common::makeButton(QStringLiteral("Cmd1"), QStringLiteral("重置"));
    QPushButton* quit = common::makeButton(QStringLiteral("Cmd2"), QStringLiteral("退出"));
    connect(ok, &QPushButton::clicked, this, &TransferQueryWindow::confirm);
    connect(reset, &QPushButton::clicked, this, &TransferQueryWindow::clear);
    connect(quit, &QPushButton::clicked, this, &QDialog::reject);

    struct Row {
        const char* caption;
        QWidget* field;
        QPushButton* button;
    };
    // The order on screen, which is not that of the box numbers: 类别 is Cmb9 but stands fourth,
    // just above 品名, whose picker takes it.
    const Row rows[] = {
        {"材料调拨单号", cmb_[0], nullptr},
        {"调出库房名称", cmb_[1], picker("Cmdkf0", links_.pickSourceStore)},
        {"调出工地名称", cmb_[2], picker("cmdgd0", links_.pickSourceSite)},
        {"类别", cmb_[9], nullptr},
        {"品名", cmb_[3], material},
        {"规格", cmb_[4], nullptr},
        {"调入库房名称", cmb_[5], picker("Cmdkf1", links_.pickTargetStore)},
        {"调入工地名称", cmb_[6], picker("cmdgd1", links_.pickTargetSite)},
        {"调拨人", cmb_[7], nullptr},
        {"提货人", cmb_[8], nullptr},
        {"开始日期", txt_[1], dates[0]},
        {"结束日期", txt_[2], dates[1]},
    };
    // Starts without a parent; adding it to the dialog's layout below gives the dialog ownership
    // of the widgets in it.
    auto* grid = new QGridLayout;
    for (int r = 0; r < int(std::size(rows)); ++r) {
        grid->addWidget(new QLabel(QString::fromUtf8(rows[r].caption)), r, 0);
        grid->addWidget(rows[r].field, r, 1);
        if (rows[r].button)
            grid->addWidget(rows[r].button, r, 2);
    }
    auto* buttons = new QHBoxLayout;
    for (QPushButton* b : {ok, reset, quit})
        buttons->addWidget(b);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(grid);
    layout->addLayout(buttons);
    common::centreOnScreen(*this);
}

TransferQueryWindow::~TransferQueryWindow() = default;

// Shades a box as it gains or loses the focus and has its list read on the way in. The event is
// passed on afterwards, so the box still handles it.
bool TransferQueryWindow::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::FocusIn || event->type() == QEvent::FocusOut)
        if (auto* field = qobject_cast<QWidget*>(watched))
            common::shadeForFocus(field, event->type() == QEvent::FocusIn);
    // Shading follows every focus change, but only a move by the user reads a list; otherwise a
    // focus set by the program could query the database or raise the prompt for a target site.
    if (event->type() == QEvent::FocusIn) {
        if (common::isUsersFocusMove(*event))
            fillList(watched);
    }
    return QDialog::eventFilter(watched, event);
}

void TransferQueryWindow::fillList(QObject* field)
{
    // read() is evaluated before replaceItems() is entered, so a read that throws leaves the old
    // items in the list.
    const auto fill = [](QComboBox* list, const std::function<QStringList()>& read) {
        common::tryDb([&] { common::replaceItems(list, read()); });
    };
    if (field == cmb_[0]) {
        fill(cmb_[0], [&] { return store_.numbers(); });
    } else if (field == cmb_[7]) {
        fill(cmb_[7], [&] { return store_.people(); });
    } else if (field == cmb_[8]) {
        // Collectors are looked up by target site, so without one there is nothing to read and the
        // present list stays.
        if (common::isBlank(cmb_[6]->currentText())) {
            prompter_.tell(kChooseTargetSite);
            return;
        }
        fill(cmb_[8], [&] { return store_.collectors(cmb_[6]->currentText()); });
    }
}

// The source store must be filled in and known before the picker opens, because the picker works
// on that store's stock rows. The class may be empty.
void TransferQueryWindow::pickMaterial()
{
    const QString store = platform::trimmedText(cmb_[1]->currentText());
    if (store.isEmpty()) {
        prompter_.tell(kChooseSourceStore);
        return;
    }
    // A failed read falls back to the empty optional and ends here too, with the same message.
    if (!common::readOr([&] { return store_.storeId(store); }, std::optional<int>())) {
        prompter_.tell(kUnknownStore);
        return;
    }
    if (!links_.pickMaterial)
        return prompter_.tell(app::WindowRegistry::kNotAvailable);
    links_.pickMaterial(*this, store, platform::trimmedText(cmb_[9]->currentText()));
}

void TransferQueryWindow::pickDate(int box)
{
    // The calendar gets the server's day, not the local clock's, and is asked for its date only
    // after the dialog has returned.
    common::DateDialog calendar(db_.serverToday(), this);
    prompter_.runDialog(calendar);
    calendar.catchDate(*txt_[box]);
}

void TransferQueryWindow::clear()
{
    // The lists stay.
    for (QComboBox* combo : cmb_)
        combo->setEditText(QString());
    txt_[1]->clear();
    txt_[2]->clear();
}

// The conditions as typed; a date box that holds no day is said so.
std::optional<TransferConditions> TransferQueryWindow::conditions()
{
    TransferConditions c;
    c.number = cmb_[0]->currentText();
    c.sourceStore = cmb_[1]->currentText();
    c.sourceSite = cmb_[2]->currentText();
    c.category = cmb_[9]->currentText();
    c.name = cmb_[3]->currentText();
    c.spec = cmb_[4]->currentText();
    c.targetStore = cmb_[5]->currentText();
    c.targetSite = cmb_[6]->currentText();
    c.transferrer = cmb_[7]->currentText();
    c.collector = cmb_[8]->currentText();
    // An empty date box leaves its end of the range open: 2024-03-01 in the first box alone gives
    // a valid from and an invalid to. Mistyped text also parses to an invalid date, so the text
    // itself has to tell the two apart; otherwise a typing error would silently widen the search.
    for (int i : {1, 2}) {
        const QString text = platform::trimmedText(txt_[i]->text());
        const QDate day = common::dateFromText(text);
        if (!text.isEmpty() && !day.isValid()) {
            prompter_.tell(i == 1 ? kStartDate : kEndDate);
            txt_[i]->setFocus();
            return std::nullopt;
        }
        (i == 1 ? c.from : c.to) = day;
    }
    // Checked last, on the parsed values: with no condition the query would match every transfer.
    if (c.isEmpty()) {
        prompter_.tell(kChooseCondition);
        return std::nullopt;
    }
    return c;
}

// Leaves the dialog open in both branches, so another search can follow with the same conditions.
void TransferQueryWindow::confirm()
{
    const std::optional<TransferConditions> c = conditions();
    if (!c)
        return;
    if (callerCode_ == kForTransferWindow) {
        if (!sink_)
            return;
        // The optional keeps a failed read (nullopt) apart from a search without results (an empty
        // vector). Only the failure skips the sink; an empty result is passed on to it before the
        // message is shown.
        const std::optional<std::vector<TransferLine>> lines =
            common::readOr([&] { return std::optional(store_.find(*c)); }, std::optional<std::vector<TransferLine>>());
        if (!lines)
            return common::tellReadFailure(prompter_, db_, kQueryFailed);
        sink_->showFoundLines(*lines);
        if (lines->empty())
            prompter_.tell(kNothingFound);
        return;
    }
    // -1 marks a failure, since 0 is a real count. The call also fills the work table that the
    // print request names below, so it has to come before printing.
    const int rows = common::readOr([&] { return store_.fillReportTable(*c); }, -1);
    if (rows < 0)
        return;
    if (rows == 0) {
        prompter_.tell(kNoReportRows);
        return;
    }
    common::PrintRequest request;
    request.workTable = session_.userTempTable();
    request.reportFile = kDetailReport;
    // Without an end date the printed period runs to the server's day. c->to itself stays unset,
    // so the query was not given that day as a limit.
    request.formulas[QStringLiteral("TjRq")] = common::periodText(c->from, c->to.isValid() ? c->to : db_.serverToday());
    request.output = printOutput_;
    common::PrintDocumentReport(db_, prompter_, request, printerProbe_, this);
}

} // namespace materials
