/*
 * Runs the entry window for material transfers: a panel of fields edits one line, and a grid below
 * it holds the lines that a save sends. 确认 moves the fields into the grid, appending or
 * overwriting according to mode_, and touches no stored data. Saving reads the grid back row by
 * row, so text still only in the fields is not part of it. The version kept with a grid row tells
 * a stored line from a new one and decides whether its number is passed on. Clicking a row brings
 * it back into the fields.
 */
#include "materials/transfer_window.h"

#include "common/document_numbers.h"
#include "common/line_amounts.h"
#include "common/number_format.h"
#include "common/read_or.h"
#include "common/session.h"
#include "common/text_checks.h"
#include "common/save_protocol.h"
#include "platform/db/db.h"
#include "platform/prompter.h"
#include "ui/date_dialog.h"
#include "ui/figure_boxes.h"
#include "ui/grid_helper.h"
#include "ui/header_fields.h"
#include "ui/paper_choice_dialog.h"
#include "ui/widgets.h"
#include "ui/window_registry.h"

#include <QComboBox>
#include <QDateEdit>
#include <QFocusEvent>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableWidget>
#include <QTimer>
#include <QVBoxLayout>

namespace materials {

namespace {

using W = TransferWindow;

// The eighteen headers, the widths below, the kCol constants and the cells array in writeRow all
// go by position. A column added or moved in one has to be added or moved in all of them.
const QStringList kHeaders = {"序号", "编号", "日期", "品名", "规格", "单位", "数量", "类别", "调出库房名称", "调入库房名称",
                              "调出工地名称", "调入工地名称", "调拨人", "提货人", "制单人", "备注", "单价", "金额"};
const QList<int> kWidths = {800, 1300, 1300, 1000, 1000, 800, 1200, 1000, 1500, 1500, 1800, 1800, 1000, 1000, 1000,
                            2000, 2000, 2000};
const QString kVoucherReport = QStringLiteral("DbD");

// A free function because the constructor passes its result to the base class, before any member
// of the window exists. It therefore uses only class constants and fixed values.
common::DocumentDeclaration declaration()
{
    using C = common::DocumentCommand;
    common::DocumentDeclaration d;
    d.name = W::kName;
    d.caption = W::kCaption;
    d.size = {1000, 680};
    d.toolbar = common::standardToolbar({C::Find, C::Add, C::Delete, C::Save, C::Print, C::Reset, C::Calculator, C::Exit});
    d.printOffer = W::kAskPrint;
    // Found lines are changed or deleted, not added to.
    d.states.shown = {C::Find, C::Delete, C::Save, C::Print};
    return d;
}

// The fields by the line member a refusal names: Txt(i), or Cmb(i) when
// `text` is false.
struct Field {
    const char* member;
    bool text;
    int index;
};
// A refusal may call the source store "sourceStore" or "store"; both lead to Txt2. The indexes
// must follow the order in which buildEntryPanel uses the boxes. The maker's box, Txt8, has no
// entry, so a refusal naming it moves no focus.
constexpr Field kFields[] = {
    {"number", true, 0},      {"date", true, 1},       {"sourceStore", true, 2}, {"store", true, 2},
    {"sourceSite", true, 3},  {"quantity", true, 4},   {"category", true, 5},    {"targetStore", true, 6},
    {"targetSite", true, 7},  {"remark", true, 9},     {"price", true, 10},      {"amount", true, 11},
    {"name", false, 0},       {"spec", false, 1},      {"unit", false, 2},       {"transferrer", false, 3},
    {"collector", false, 4},
};

} // namespace

QString TransferWindow::overStockText(double available)
{
    return QStringLiteral("调拨数量大于库存,目前库存为：") + common::plainNumber(available) + QStringLiteral("，不允许调拨！");
}

TransferWindow::TransferWindow(platform::Db& db, platform::Prompter& prompter, const common::Session& session,
                               TransferLinks links, QWidget* parent, common::PrinterProbe printerProbe)
    : LineEntryWindow(prompter, declaration(), parent)
    , db_(db)
    , session_(session)
    , links_(std::move(links))
    , printerProbe_(std::move(printerProbe))
    , store_(db, session)
{
    // Built in the body, not in the initializer list, since the panel fills the member arrays of
    // boxes and buttons and hooks this object up as their event filter.
    install(buildEntryPanel());
}

TransferWindow::~TransferWindow() = default;

QWidget* TransferWindow::buildEntryPanel()
{
    auto* panel = new QWidget;
    panel->setObjectName(QStringLiteral("Picture1"));
    // The rest of the code addresses the boxes by index: 0 number, 1 date, 2 source store, 3
    // source site, 4 quantity, 5 category, 6 target store, 7 target site, 8 maker, 9 remark, 10
    // price, 11 amount.
    for (int i = 0; i < 12; ++i) {
        txt_[i] = common::makeTextBox(QStringLiteral("Txt%1").arg(i));
        txt_[i]->installEventFilter(this);
    }
    // The lists by index: 0 name, 1 spec, 2 unit, 3 transferrer, 4 collector.
    for (int i = 0; i < 5; ++i) {
        cmb_[i] = common::makeComboBox(QStringLiteral("Cmb%1").arg(i));
        // Text typed into a list stays in its edit line and is not added to the items, which come
        // from the database when the field is entered.
        cmb_[i]->setInsertPolicy(QComboBox::NoInsert);
        cmb_[i]->installEventFilter(this);
    }
    // Stores, sites, class and maker come from the pickers and the program.
    for (int i : {2, 3, 5, 6, 7, 8})
        txt_[i]->setEnabled(false);
    // The unit is not typed: choosing a spec sets it (specChosen), and so does loading a grid row.
    cmb_[2]->setEnabled(false);
    auto* datePicker = common::makeDatePicker(QStringLiteral("DTP"), txt_[1]);
    // The picker only writes into Txt1. The box's text is what fieldLine and the required-field
    // check read, so a date has to reach it to count.
    connect(datePicker, &QDateEdit::dateChanged, this,
            [this](const QDate& day) { txt_[1]->setText(common::DateDialog::shortDateText(day)); });

    // The position in this array is the index in cmd_. The last one is no command but the banner
    // that exportGrid hands over to be shown during an export, so it has no click handler and
    // starts hidden.
    const char* captions[] = {"继续增加", "修改", "清除", "确认", "取消", "导出", "系统正在导出数据，请稍后。。。。。。。。。"};
    for (int i = 0; i < 7; ++i)
        cmd_[i] = common::makeButton(QStringLiteral("Cmd%1").arg(i), QString::fromUtf8(captions[i]));
    cmd_[0]->hide();
    cmd_[1]->hide();
    cmd_[6]->hide();
    cmd_[6]->setStyleSheet(QStringLiteral("background: #C0C0FF; font-weight: bold"));
    connect(cmd_[2], &QPushButton::clicked, this, &TransferWindow::clearLine);
    connect(cmd_[3], &QPushButton::clicked, this, &TransferWindow::confirmLine);
    connect(cmd_[4], &QPushButton::clicked, this, &TransferWindow::cancelLine);
    connect(cmd_[5], &QPushButton::clicked, this, &TransferWindow::exportGrid);

    QPushButton* sourceStore = common::makeButton(QStringLiteral("Cmdkf0"), QStringLiteral("…"));
    QPushButton* targetStore = common::makeButton(QStringLiteral("Cmdkf1"), QStringLiteral("…"));
    QPushButton* sourceSite = common::makeButton(QStringLiteral("cmdgd0"), QStringLiteral("…"));
    QPushButton* targetSite = common::makeButton(QStringLiteral("cmdgd1"), QStringLiteral("…"));
    QPushButton* material = common::makeButton(QStringLiteral("CmdLoad"), QStringLiteral("…"));
    connect(sourceStore, &QPushButton::clicked, this, [this] { pick(links_.pickSourceStore); });
    connect(targetStore, &QPushButton::clicked, this, [this] { pick(links_.pickTargetStore); });
    connect(sourceSite, &QPushButton::clicked, this, [this] { pick(links_.pickSourceSite); });
    connect(targetSite, &QPushButton::clicked, this, [this] { pick(links_.pickTargetSite); });
    connect(material, &QPushButton::clicked, this, &TransferWindow::pickMaterial);
    // The second text of each figure is the member name under which kFields lists the same box, so
    // the two have to stay equal.
    common::declareFigure(*txt_[4], {QStringLiteral("调拨数量"), QStringLiteral("quantity")});
    common::declareFigure(*txt_[10], {QStringLiteral("单价"), QStringLiteral("price")});
    common::declareFigure(*txt_[11], {QStringLiteral("金额"), QStringLiteral("amount")});
    // textChanged also fires when the program sets the text, so loading a row or clearing the
    // fields runs recomputeAmount too. Both places depend on how it treats blanks and on the order
    // in which they set the boxes.
    connect(txt_[4], &QLineEdit::textChanged, this, &TransferWindow::recomputeAmount);
    connect(txt_[10], &QLineEdit::textChanged, this, &TransferWindow::recomputeAmount);
    // activated comes only from a user's choice, so setEditText in loadRow does not query the
    // units again and the stored unit stays.
    connect(cmb_[1], &QComboBox::activated, this, &TransferWindow::specChosen);

    makeLinesGrid(kHeaders, kWidths);

    const auto label = [](const char* text) { return new QLabel(QString::fromUtf8(text)); };
    const auto withButton = [](QWidget* field, QWidget* button) {
        auto* row = new QHBoxLayout;
        row->setSpacing(0);
        row->addWidget(field, 1);
        row->addWidget(button);
        return row;
    };
    auto* fields = new QGridLayout;
    // Each caption and field pair takes two grid columns: column c puts the caption at 2c and the
    // field at 2c + 1. For example, put(3, 3, …) fills grid columns 6 and 7.
    const auto put = [&](int row, int column, const char* caption, QWidget* field, QWidget* button = nullptr) {
        fields->addWidget(label(caption), row, column * 2);
        if (button)
            fields->addLayout(withButton(field, button), row, column * 2 + 1);
        else
            fields->addWidget(field, row, column * 2 + 1);
    };
    put(0, 0, "调拨单编号：", txt_[0]);
    put(0, 1, "调拨日期", txt_[1], datePicker);
    put(1, 0, "调出库房名称", txt_[2], sourceStore);
    put(1, 1, "调出工地名称", txt_[3], sourceSite);
    put(2, 0, "品名", cmb_[0], material);
    put(2, 1, "规格", cmb_[1]);
    put(2, 2, "单位", cmb_[2]);
    put(3, 0, "材料类别", txt_[5]);
    put(3, 1, "调拨数量", txt_[4]);
    put(3, 2, "单价", txt_[10]);
    put(3, 3, "金额", txt_[11]);
    put(4, 0, "调入库房名称", txt_[6], targetStore);
    put(4, 1, "调入工地名称", txt_[7], targetSite);
    put(5, 0, "调拨人", cmb_[3]);
    put(5, 1, "提货人", cmb_[4]);
    put(5, 2, "制单人", txt_[8]);
    put(6, 0, "备注：", txt_[9]);
    fields->addWidget(txt_[9], 6, 1, 1, 7);

    auto* title = new QLabel(QStringLiteral("<b>材料调拨单</b>"));
    title->setAlignment(Qt::AlignCenter);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    for (int i : {0, 1, 3, 4, 2, 5})
        buttons->addWidget(cmd_[i]);
    auto* layout = new QVBoxLayout(panel);
    layout->addWidget(title);
    layout->addLayout(fields);
    layout->addLayout(buttons);
    layout->addWidget(cmd_[6]);
    layout->addWidget(grid_, 1);
    return panel;
}

// ------------------------------------------------------------ field events

bool TransferWindow::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::FocusIn || event->type() == QEvent::FocusOut)
        if (auto* field = qobject_cast<QWidget*>(watched))
            common::shadeForFocus(field, event->type() == QEvent::FocusIn);
    if (event->type() == QEvent::FocusIn || event->type() == QEvent::FocusOut) {
        // Lists are read and stock is checked only for focus moves made by the user. The shading
        // above follows every focus change.
        const bool byUser = common::isUsersFocusMove(*event);
        if (byUser && event->type() == QEvent::FocusIn)
            fillList(watched);
        // Put off until the event loop runs again, because the check may open a message and pull
        // the focus back, which should not happen while the focus is still on its way to the next
        // field.
        if (byUser && event->type() == QEvent::FocusOut && watched == txt_[4])
            QTimer::singleShot(0, this, &TransferWindow::checkSourceStock);
    }
    if (event->type() == QEvent::KeyPress && (watched == txt_[4] || watched == txt_[10] || watched == txt_[11]) &&
        common::refuseFigureKey(prompter(), *static_cast<QLineEdit*>(watched), *static_cast<QKeyEvent*>(event), kDigitsOnly)) {
        // Returning true swallows the key, so the refused character never reaches the box.
        return true;
    }
    return DocumentWindow::eventFilter(watched, event);
}

// The lists are read anew on each entry because they depend on other fields: the specs on source
// store and name, the collectors on the target site.
void TransferWindow::fillList(QObject* field)
{
    const auto fill = [](QComboBox* list, const std::function<QStringList()>& read) {
        // The read runs before replaceItems, so a read that throws leaves the old items in the
        // list.
        common::tryDb([&] { common::replaceItems(list, read()); });
    };
    if (field == cmb_[1])
        fill(cmb_[1], [&] { return store_.specs(txt_[2]->text(), cmb_[0]->currentText()); });
    else if (field == cmb_[3])
        fill(cmb_[3], [&] { return store_.people(); });
    else if (field == cmb_[4])
        fill(cmb_[4], [&] { return store_.collectors(txt_[7]->text()); });
    else if (field == txt_[11])
        if (const std::optional<QString> product = common::proposedAmountText(txt_[4]->text(), txt_[10]->text()))
            common::offerFigure(*txt_[11], *product);
}

// A 规格 chosen: its unit in the source store.
void TransferWindow::specChosen()
{
    const QStringList units = common::readOr(
        [&] { return store_.units(txt_[2]->text(), cmb_[0]->currentText(), cmb_[1]->currentText()); }, QStringList());
    common::replaceItems(cmb_[2], units);
    // value(0) gives an empty text when no unit was found or the read failed. The unit is then
    // blank, and emptyField stops the line at 单位.
    cmb_[2]->setEditText(units.value(0));
}

// Both figures typed: their product, or nothing while either is no number
// (an amount left from the figures before would not be theirs).
void TransferWindow::recomputeAmount()
{
    // A blank figure leaves the amount alone, which lets the boxes be filled one after the other.
    // With quantity 3 and price 2.5 the amount becomes 7.5; with a price that is no number it is
    // emptied.
    if (common::isBlank(txt_[4]->text()) || common::isBlank(txt_[10]->text()))
        return;
    common::proposeFigure(*txt_[11], common::proposedAmountText(txt_[4]->text(), txt_[10]->text()).value_or(QString()));
}

// The quantity may not pass what the source store holds; a saved line being
// changed may keep its own stored quantity, which its save gives back first.
void TransferWindow::checkSourceStock()
{
    // The call arrives late through the timer, so the window may have been hidden in the meantime;
    // no message should then appear.
    if (common::isBlank(txt_[4]->text()) || !isVisible())
        return;
    const int row = grid_->currentRow();
    // Only a row with a version has a stored quantity to give back. For other lines the number
    // passed on stays empty, and the store's own stock is the whole limit. With 5 in store and a
    // stored line of 3, the limit is 8 when that line is changed and 5 for a new one.
    const bool savedLine = mode_ == LineMode::Rewrite && row >= 0 && !versionOf(row).isEmpty();
    const QString edited = savedLine ? gridLine(row).number : QString();
    // nullopt means that the store has no row for the material; a failed read gives 0 instead, so
    // that kNoStock is not told for it. Either way the limit below is 0, and any positive quantity
    // is turned back.
    const std::optional<double> held = common::readOr(
        [&] {
            return store_.availableFor(txt_[2]->text(), txt_[5]->text(), cmb_[0]->currentText(),
                                       cmb_[1]->currentText(), edited);
        },
        std::optional<double>(0.0));
    if (!held)
        prompter().tell(kNoStock);
    const double available = held.value_or(0);
    if (common::typedFigure(txt_[4]->text()) > available) {
        prompter().tell(overStockText(available));
        txt_[4]->setFocus(Qt::OtherFocusReason);
    }
}

// ------------------------------------------------------------ line buttons

// Every field a line needs, in the fields' order: the caption of the first
// empty one, which takes the focus ("" for an overlong remark, told here).
std::optional<QString> TransferWindow::emptyField()
{
    // The number is the program's: a preview, or a stored line's.
    if (const std::optional<RequiredField> empty = firstEmpty(
            {{txt_[1], "调拨日期"}, {txt_[2], "调出库房名称"}, {txt_[3], "调出工地名称"},
             {txt_[4], "调拨数量"},   {txt_[5], "材料类别"}, {txt_[6], "调入库房名称"}, {cmb_[0], "品名"},
             {cmb_[1], "规格"},       {cmb_[2], "单位"},     {cmb_[3], "调拨人"},       {cmb_[4], "提货人"}})) {
        empty->field->setFocus(Qt::OtherFocusReason);
        return QString::fromUtf8(empty->caption);
    }
    // Exactly 100 characters pass; 101 are refused.
    if (common::characterCount(txt_[9]->text()) > 100) {
        prompter().tell(TransferStore::kRemarkTooLong);
        txt_[9]->setFocus(Qt::OtherFocusReason);
        return QString();
    }
    return std::nullopt;
}

void TransferWindow::confirmLine()
{
    // The checks run from the cheapest to the most specific: readable figures, required fields,
    // then the store's own rules for a line. The grid is written only after all of them, so a
    // refused line leaves it unchanged.
    if (!common::figuresRead(prompter(), *entryPanel()))
        return;
    if (const std::optional<QString> empty = emptyField()) {
        prompter().tell(empty->isEmpty() ? kFieldsRequired : kFieldRequired.arg(*empty));
        return;
    }
    // The remark is filled before fieldLine reads the boxes, so the placeholder goes into the grid
    // and is saved with the line.
    if (common::isBlank(txt_[9]->text()))
        txt_[9]->setText(QStringLiteral("无"));
    const TransferLine line = fieldLine();
    if (const auto problem = TransferStore::checkLine(line)) {
        common::tellRefusal(prompter(), *problem);
        focusProblem(*problem);
        return;
    }
    if (mode_ == LineMode::Append) {
        appendLine([&](int row) { writeRow(row, line); });
    } else if (mode_ == LineMode::Rewrite && grid_->currentRow() >= 0) {
        // Only the cells are overwritten. The row keeps its version, so the save still sees a
        // change to the stored line and not a new one.
        writeRow(grid_->currentRow(), line);
    }
    common::StripeGridRows(grid_);
    cmd_[2]->setEnabled(true);
    // Off until a next line is started or a row is loaded, so that a second click cannot append
    // the same fields twice.
    cmd_[3]->setEnabled(false);
    cmd_[4]->setEnabled(false);
    if (mode_ == LineMode::Append && prompter().confirm(kAskContinue))
        nextLine();
    else
        mode_ = LineMode::None;
}

// The next line keeps the stores, sites and people; its number follows the
// bottom line's (the save numbers new lines afresh).
void TransferWindow::nextLine()
{
    mode_ = LineMode::Append;
    for (int i : {0, 1, 4, 5, 9})
        txt_[i]->clear();
    for (int i : {0, 1, 2})
        cmb_[i]->setEditText(QString());
    txt_[0]->setText(nextLineNumber([&] { return store_.previewNumber(); }));
    txt_[8]->setText(session_.personName);
    // The date comes from the database server, so a wrong clock on the workstation does not get
    // into the line.
    txt_[1]->setText(common::DateDialog::shortDateText(db_.serverToday()));
    cmd_[3]->setEnabled(true);
    cmd_[4]->setEnabled(true);
    cmb_[0]->setFocus(Qt::OtherFocusReason);
}

// Gives up the line in the fields without touching the grid. The source store is emptied too, so a
// material can be picked again only after a store has been chosen.
void TransferWindow::cancelLine()
{
    mode_ = LineMode::None;
    txt_[2]->clear();
    txt_[4]->clear();
    for (QComboBox* list : cmb_)
        list->setEditText(QString());
    for (int i : {2, 3, 4})
        cmd_[i]->setEnabled(false);
}

void TransferWindow::clearLine()
{
    removeCurrentLine();
}

// A line clicked comes into the fields; its maker or the superuser may then
// change (确认, 保存) or delete it.
void TransferWindow::loadRow(int row)
{
    if (row < 0 || row >= grid_->rowCount())
        return;
    // The figures, date and number are copied as cell text, the rest through gridLine. gridLine
    // leaves the number empty for an unsaved line, while the user should still see the proposed
    // one.
    const TransferLine line = gridLine(row);
    const auto cell = [&](int column) { return grid_->item(row, column) ? grid_->item(row, column)->text() : QString(); };
    txt_[0]->setText(cell(kColNumber));
    txt_[1]->setText(cell(kColDate));
    cmb_[0]->setEditText(line.name);
    cmb_[1]->setEditText(line.spec);
    cmb_[2]->setEditText(line.unit);
    txt_[4]->setText(cell(kColQuantity));
    txt_[5]->setText(line.category);
    txt_[2]->setText(line.sourceStore);
    txt_[6]->setText(line.targetStore);
    txt_[3]->setText(line.sourceSite);
    txt_[7]->setText(line.targetSite);
    cmb_[3]->setEditText(line.transferrer);
    cmb_[4]->setEditText(line.collector);
    txt_[8]->setText(line.maker);
    txt_[9]->setText(line.remark);
    txt_[10]->setText(cell(kColPrice));
    // The amount has to be set last. Setting quantity and price runs recomputeAmount, which may
    // put their product here, and a stored amount can differ from that product.
    txt_[11]->setText(cell(kColAmount));
    // A failed read counts as an unknown store. The fields are already filled by then, but the
    // line is not opened for change.
    if (!common::readOr([&] { return store_.storeId(line.sourceStore); }, std::optional<int>())) {
        prompter().tell(kUnknownStore);
        return;
    }
    cmd_[3]->setEnabled(true);
    cmd_[2]->show();
    cmd_[2]->setEnabled(true);
    if (state() == common::DocumentState::New)
        return;   // a new transfer's 确认 appends the fields as a further line
    mode_ = LineMode::Rewrite;
    common::ShownDocument shown;
    // The right to change is worked out for each clicked row, since a search can list lines of
    // several makers side by side.
    shown.rights = {store_.mayChange(line), true, QString()};
    shown.version = line.version;
    // A row without a version is shown under an empty number, so its proposed number is not taken
    // for that of a stored line.
    showDocument(line.version.isEmpty() ? QString() : line.number, shown);
}

// ------------------------------------------------------------ pickers

void TransferWindow::pick(const std::function<void(QWidget&)>& picker)
{
    // A link may be left unset by whoever creates the window; calling an empty std::function would
    // throw.
    if (!picker) {
        prompter().tell(app::WindowRegistry::kNotAvailable);
        return;
    }
    picker(*this);
}

void TransferWindow::pickMaterial()
{
    // Materials are picked from one store, so a known source store must be there first. The picker
    // gets the trimmed name that was looked up, not the raw text of the box.
    const QString store = platform::trimmedText(txt_[2]->text());
    if (store.isEmpty()) {
        prompter().tell(kChooseSourceStore);
        return;
    }
    if (!common::readOr([&] { return store_.storeId(store); }, std::optional<int>())) {
        prompter().tell(kUnknownStore);
        return;
    }
    if (!links_.pickMaterial) {
        prompter().tell(app::WindowRegistry::kNotAvailable);
        return;
    }
    links_.pickMaterial(*this, store);
}

// ------------------------------------------------------------ export

void TransferWindow::exportGrid()
{
    common::ExportGridShowingBanner(prompter(), grid_, cmd_[6]);
}

// ------------------------------------------------------------ the frame's calls

void TransferWindow::clearFields()
{
    // Emptying quantity and price does not disturb the amount: the quantity goes first, and
    // recomputeAmount returns while either is blank.
    for (QLineEdit* box : txt_)
        box->clear();
    for (QComboBox* list : cmb_)
        list->setEditText(QString());
}

// lastSaved_ is kept on purpose of no effect here: printDocument uses it only when the number it
// is asked for is among those saved.
void TransferWindow::clearDocument()
{
    clearFields();
    emptyGrid();
    mode_ = LineMode::None;
    for (int i : {0, 1, 2, 3, 4})
        cmd_[i]->setEnabled(false);
}

void TransferWindow::startDocument()
{
    mode_ = LineMode::Append;
    cmd_[3]->setEnabled(true);
    cmd_[4]->setEnabled(true);
    // There is no line to take out yet; confirmLine turns this button on once a row is in the
    // grid.
    cmd_[2]->setEnabled(false);
    cmd_[2]->show();
    txt_[1]->setText(common::DateDialog::shortDateText(db_.serverToday()));
    txt_[0]->setText(nextLineNumber([&] { return store_.previewNumber(); }));
    cmb_[3]->setEditText(session_.personName);
    txt_[8]->setText(session_.personName);
}

void TransferWindow::pickOnStart()
{
    // The source store comes first because the material picker, the spec and unit lists and the
    // stock check all depend on it.
    pick(links_.pickSourceStore);
}

void TransferWindow::findDocuments()
{
    if (!links_.findTransfers) {
        prompter().tell(app::WindowRegistry::kNotAvailable);
        return;
    }
    // Reached only when the search can open, so a missing link leaves a line being entered as it
    // was. The clear button stays hidden until a row is loaded or a new transfer started.
    mode_ = LineMode::None;
    cmd_[2]->hide();
    links_.findTransfers(*this, *this);
}

void TransferWindow::showFoundLines(const std::vector<TransferLine>& lines)
{
    clearFields();
    emptyGrid();
    for (const TransferLine& line : lines) {
        const int row = grid_->rowCount();
        grid_->insertRow(row);
        writeRow(row, line);
        // writeRow leaves the serial column alone but creates its item, so this must come after
        // it; otherwise item() would return null.
        grid_->item(row, kColRow)->setText(QString::number(row + 1));
        // Without the version gridLine would drop the number, and a save would store the found
        // line again as a new one.
        setVersion(row, line.version);
    }
    showFoundGrid();
}

bool TransferWindow::showStoredLines(const QStringList& numbers)
{
    // Read before anything is cleared, so numbers that find nothing leave the shown lines in
    // place.
    const std::vector<TransferLine> lines = store_.linesOf(numbers);
    if (lines.empty())
        return false;
    showFoundLines(lines);
    return true;
}

common::SaveOutcome TransferWindow::saveDocument(const common::Answers& answers)
{
    // All grid rows go to the store, changed or not. When the outcome is a question or a refusal,
    // lastSaved_ keeps the numbers of the last successful save.
    const TransferSave result = store_.save(gridLines(), answers);
    if (result.outcome.saved()) {
        lastSaved_.clear();
        for (const TransferLine& line : result.lines)
            lastSaved_ << line.number;
    }
    return result.outcome;
}

common::WriteOutcome TransferWindow::deleteDocument(const QString& number, const QVariant& version)
{
    return store_.remove(number, version.toString());
}

// The deleted line leaves the grid; the others stay.
common::DocumentState TransferWindow::afterDelete()
{
    // Works on the grid's current row, so the current row must still be the deleted line when this
    // is called.
    clearLine();
    clearFields();
    mode_ = LineMode::None;
    return showLinesLeft();
}

// Right after a save the lines it stored, else the saved lines in the grid;
// always as they are stored.
void TransferWindow::printDocument(const QString& number)
{
    QStringList numbers;
    // If three lines were saved together and one of them is shown, the voucher holds all three. In
    // other cases it is printed for one number, the first saved one in the grid.
    if (!number.isEmpty() && lastSaved_.contains(number))
        numbers = lastSaved_;
    if (numbers.isEmpty())
        if (const std::optional<QString> first = firstSavedNumber(kColNumber))
            numbers << *first;
    if (numbers.isEmpty()) {
        prompter().tell(kNoPrintData);
        return;
    }
    // The choice is kept in paper_ and handed in again at the next print.
    paper_ = common::ChoosePaper(prompter(), paper_, this);
    // The work table must be filled before the report is requested, since the request names only
    // the table and not the lines. -1 stands for a failed read and 0 for no lines found; both end
    // the print here.
    if (common::readOr([&] { return store_.fillVoucherTable(numbers); }, -1) <= 0) {
        common::tellReadFailure(prompter(), db_, kPrintDataError);
        return;
    }
    common::PrintRequest request;
    request.workTable = session_.userTempTable();
    request.reportFile = common::reportFileFor(kVoucherReport, paper_);
    request.output = printOutput_;
    common::PrintDocumentReport(db_, prompter(), request, printerProbe_, this);
}

QWidget* TransferWindow::fieldControl(const QString& field) const
{
    for (const Field& f : kFields)
        if (field == QString::fromLatin1(f.member))
            return f.text ? static_cast<QWidget*>(txt_[f.index]) : static_cast<QWidget*>(cmb_[f.index]);
    return nullptr;
}

void TransferWindow::focusProblem(const common::Refusal& refusal)
{
    if (refusal.line > 0 && refusal.line <= grid_->rowCount()) {
        grid_->setCurrentCell(refusal.line - 1, kColNumber);
        return;
    }
    // Boxes filled by the pickers are disabled and cannot take the focus, so for them only the
    // message is shown.
    if (QWidget* control = fieldControl(refusal.field); control && control->isEnabled())
        control->setFocus(Qt::OtherFocusReason);
}

// ------------------------------------------------------------ lines

TransferLine TransferWindow::fieldLine() const
{
    // The version stays empty here. That does no harm, because writeRow does not write versions
    // and a rewritten row keeps its own.
    TransferLine l;
    l.number = txt_[0]->text();
    l.date = common::dateFromText(txt_[1]->text());
    l.name = cmb_[0]->currentText();
    l.spec = cmb_[1]->currentText();
    l.unit = cmb_[2]->currentText();
    l.quantity = common::typedFigure(txt_[4]->text());
    l.category = txt_[5]->text();
    l.sourceStore = txt_[2]->text();
    l.targetStore = txt_[6]->text();
    l.sourceSite = txt_[3]->text();
    l.targetSite = txt_[7]->text();
    l.transferrer = cmb_[3]->currentText();
    l.collector = cmb_[4]->currentText();
    l.maker = txt_[8]->text();
    l.remark = txt_[9]->text();
    l.price = common::typedFigure(txt_[10]->text());
    l.amount = common::typedFigure(txt_[11]->text());
    return l;
}

// The grid's text is the only copy of the lines, so dates and figures are parsed back from what
// writeRow printed. A cell without an item reads as empty.
TransferLine TransferWindow::gridLine(int row) const
{
    const auto cell = [&](int column) {
        const QTableWidgetItem* item = grid_->item(row, column);
        return item ? item->text() : QString();
    };
    TransferLine l;
    l.version = versionOf(row);
    // A line not saved yet shows a proposed number only: the save draws one.
    l.number = l.version.isEmpty() ? QString() : platform::trimmedText(cell(kColNumber));
    l.date = common::dateFromText(cell(kColDate));
    l.name = cell(kColName);
    l.spec = cell(kColSpec);
    l.unit = cell(kColUnit);
    l.quantity = common::typedFigure(cell(kColQuantity));
    l.category = cell(kColCategory);
    l.sourceStore = cell(kColSourceStore);
    l.targetStore = cell(kColTargetStore);
    l.sourceSite = cell(kColSourceSite);
    l.targetSite = cell(kColTargetSite);
    l.transferrer = cell(kColTransferrer);
    l.collector = cell(kColCollector);
    l.maker = cell(kColMaker);
    l.remark = cell(kColRemark);
    l.price = common::typedFigure(cell(kColPrice));
    l.amount = common::typedFigure(cell(kColAmount));
    return l;
}

std::vector<TransferLine> TransferWindow::gridLines() const
{
    std::vector<TransferLine> lines;
    // Grid order is kept, which lets focusProblem turn the line of a refusal back into a row.
    for (int r = 0; r < grid_->rowCount(); ++r)
        lines.push_back(gridLine(r));
    return lines;
}

void TransferWindow::writeRow(int row, const TransferLine& l)
{
    // The first cell is empty because the loop skips the serial column. The array would accept too
    // few entries silently and leave the last columns blank, so it has to keep pace with
    // kColumnCount.
    const QString cells[kColumnCount] = {
        QString(),        l.number,        common::DateDialog::shortDateText(l.date), l.name, l.spec, l.unit,
        common::plainNumber(l.quantity), l.category, l.sourceStore, l.targetStore, l.sourceSite, l.targetSite,
        l.transferrer,    l.collector,     l.maker, l.remark, common::plainNumber(l.price), common::plainNumber(l.amount)};
    for (int c = 0; c < kColumnCount; ++c) {
        if (!grid_->item(row, c))
            grid_->setItem(row, c, new QTableWidgetItem);
        if (c != kColRow)
            grid_->item(row, c)->setText(cells[c]);
    }
}

} // namespace materials
