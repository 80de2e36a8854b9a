#include "masterdata/stocktake_window.h"
#include "common/widgets.h"

#include "app/window_registry.h"
#include "common/enter_walk.h"
#include "common/grid_helper.h"
#include "common/line_grid.h"
#include "common/number_format.h"
#include "common/session.h"
#include "common/store_transaction.h"
#include "masterdata/catalogue_store.h"
#include "platform/db/db.h"
#include "platform/prompter.h"

#include <QAction>
#include <QComboBox>
#include <QDateEdit>
#include <QFocusEvent>
#include <QGridLayout>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTableWidget>
#include <QToolBar>
#include <QVBoxLayout>

namespace masterdata {

namespace {

enum LineColumn { kColNumber = 0, kColName = 1, kColSpec = 2, kColUnit = 3, kColBook = 4, kColCount = 5 };

const QStringList kListHeaders = {QStringLiteral("序号"),   QStringLiteral("盘点编号"), QStringLiteral("材料类别"),
                                  QStringLiteral("盘点日期"), QStringLiteral("盘点人"),  QStringLiteral("备注"),
                                  QStringLiteral("制单人"),   QStringLiteral("库房名称")};
const QList<int> kListWidths = {1000, 1800, 2500, 2000, 1000, 1800, 1800, 1500};

QString cellText(const QTableWidget* grid, int row, int column)
{
    const QTableWidgetItem* item = grid->item(row, column);
    return item ? item->text() : QString();
}

// A line read from the stock rows keeps its row's sub-class on its name
// cell; the user's choosing another name or spec forgets it.
constexpr int kSubclassRole = Qt::UserRole + 1;

} // namespace

StocktakeWindow::StocktakeWindow(platform::Db& db, platform::Prompter& prompter, const common::Session& session,
                                 StocktakeLinks links, QWidget* parent, common::PrinterProbe printerProbe)
    : QDialog(parent)
    , db_(db)
    , prompter_(prompter)
    , session_(session)
    , links_(std::move(links))
    , printerProbe_(std::move(printerProbe))
    , store_(db, session)
{
    setObjectName(kName);
    setWindowTitle(kName);
    resize(1000, 700);

    toolbar1_ = common::makeToolbar(QStringLiteral("Toolbar1"), {"查找", "添加", "保存", "打印", "重置", "计算器", "退出"},
                                      [this](const QString& caption) { command(caption); });
    toolbar2_ = new QToolBar;
    toolbar2_->setObjectName(QStringLiteral("Toolbar2"));
    QAction* showList = toolbar2_->addAction(QStringLiteral("查看查询结果"));
    showList->setObjectName(QStringLiteral("查看查询结果"));
    connect(showList, &QAction::triggered, this, [this] { list_->setVisible(true); });
    previous_ = common::makeButton(QStringLiteral("Command21"), QStringLiteral("上一条"));
    next_ = common::makeButton(QStringLiteral("Command22"), QStringLiteral("下一条"));
    connect(previous_, &QPushButton::clicked, this, [this] { page(-1); });
    connect(next_, &QPushButton::clicked, this, [this] { page(1); });

    auto* top = new QHBoxLayout;
    top->addWidget(toolbar1_);
    top->addWidget(previous_);
    top->addWidget(next_);
    top->addStretch();
    top->addWidget(toolbar2_);
    document_ = buildDocumentPanel();
    list_ = buildListPanel();
    // The finder shows the list over the document; hiding it brings the
    // document back.
    list_->installEventFilter(this);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(top);
    layout->addWidget(document_);
    layout->addWidget(list_);

    LoadMsh();
    resetWindow();
    common::installEnterWalk(this);
}

QWidget* StocktakeWindow::buildDocumentPanel()
{
    auto* panel = new QWidget;
    panel->setObjectName(QStringLiteral("Picture10"));
    cmbPD_[0] = common::makeComboBox(QStringLiteral("CmbPD0"), {QStringLiteral("大材"), QStringLiteral("零星材料"), QStringLiteral("租赁材料")});
    cmbPD_[1] = common::makeComboBox(QStringLiteral("CmbPD1"));
    cmbPD_[2] = common::makeComboBox(QStringLiteral("CmbPD2"));
    subclass_ = common::makeComboBox(QStringLiteral("CmbLb"));
    for (int i = 0; i < 3; ++i)
        txt_[i] = common::makeTextBox(QStringLiteral("Txt%1").arg(i));
    date_ = common::makeTextBox(QStringLiteral("TxtRq"));
    picker_ = common::makeDatePicker(QStringLiteral("DTP"));
    connect(picker_, &QDateEdit::dateChanged, this,
            [this](const QDate& day) { date_->setText(day.toString(QStringLiteral("yyyy-MM-dd"))); });
    storeButton_ = common::makeButton(QStringLiteral("Cmdkf"), QStringLiteral("…"));
    connect(storeButton_, &QPushButton::clicked, this, &StocktakeWindow::pickStore);
    storeButton_->installEventFilter(this);
    for (QWidget* w : std::initializer_list<QWidget*>{cmbPD_[0], cmbPD_[1], cmbPD_[2], subclass_, txt_[0], txt_[1], txt_[2]})
        w->installEventFilter(this);
    for (int i = 0; i < 2; ++i) {
        options_[i] = new QRadioButton(i == 0 ? QStringLiteral("自定义") : QStringLiteral("所有所选类别"));
        options_[i]->setObjectName(QStringLiteral("Opt%1").arg(i));
        connect(options_[i], &QRadioButton::clicked, this, [this, i] { chooseOption(i); });
    }
    batch_ = common::makeButton(QStringLiteral("CmdPl"), QStringLiteral("批量选取"));
    connect(batch_, &QPushButton::clicked, this, &StocktakeWindow::pickMaterials);
    auto* zero = common::makeButton(QStringLiteral("CmdQL"), QStringLiteral("清0"));
    connect(zero, &QPushButton::clicked, this, &StocktakeWindow::zeroCounts);
    auto* add = common::makeButton(QStringLiteral("CmdAddRow"), QStringLiteral("增加行"));
    connect(add, &QPushButton::clicked, this, &StocktakeWindow::addLine);
    auto* remove = common::makeButton(QStringLiteral("CmbDeleteRow"), QStringLiteral("删除行"));
    connect(remove, &QPushButton::clicked, this, &StocktakeWindow::deleteLine);

    grid_ = new common::LineGrid(prompter_, lineGridSetup());
    lines_ = grid_->table();

    auto* header = new QGridLayout;
    auto* title = new QLabel(QStringLiteral("库存盘点单"));
    title->setAlignment(Qt::AlignCenter);
    header->addWidget(title, 0, 0, 1, 8);
    header->addWidget(new QLabel(QStringLiteral("库房名称")), 1, 0);
    auto* storeRow = new QHBoxLayout;
    storeRow->addWidget(cmbPD_[2], 1);
    storeRow->addWidget(storeButton_);
    header->addLayout(storeRow, 1, 1);
    header->addWidget(new QLabel(QStringLiteral("材料类别")), 1, 2);
    header->addWidget(cmbPD_[0], 1, 3);
    header->addWidget(new QLabel(QStringLiteral("二级类别")), 1, 4);
    header->addWidget(subclass_, 1, 5);
    header->addWidget(new QLabel(QStringLiteral("盘点编号：")), 1, 6);
    header->addWidget(txt_[0], 1, 7);
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(options_[0]);
    buttons->addWidget(options_[1]);
    buttons->addStretch();
    for (QPushButton* b : {batch_, zero, add, remove})
        buttons->addWidget(b);
    auto* footer = new QGridLayout;
    footer->addWidget(new QLabel(QStringLiteral("盘点人")), 0, 0);
    footer->addWidget(cmbPD_[1], 0, 1);
    footer->addWidget(new QLabel(QStringLiteral("盘点日期")), 0, 2);
    auto* dateRow = new QHBoxLayout;
    dateRow->addWidget(date_, 1);
    dateRow->addWidget(picker_);
    footer->addLayout(dateRow, 0, 3);
    footer->addWidget(new QLabel(QStringLiteral("制单人")), 0, 4);
    footer->addWidget(txt_[2], 0, 5);
    footer->addWidget(new QLabel(QStringLiteral("备注：")), 1, 0);
    footer->addWidget(txt_[1], 1, 1, 1, 5);
    footer->addWidget(new QLabel(QStringLiteral("注：1、自定义为：自己选择要盘的物资 ")), 2, 0, 1, 6);
    auto* layout = new QVBoxLayout(panel);
    layout->addLayout(header);
    layout->addLayout(buttons);
    layout->addWidget(lines_);
    layout->addLayout(footer);
    return panel;
}

QWidget* StocktakeWindow::buildListPanel()
{
    auto* panel = new QWidget;
    panel->setObjectName(QStringLiteral("Picture2"));
    found_ = common::makeListGrid(QStringLiteral("MSF"), kListHeaders, kListWidths);
    common::attachGridBehaviour(found_, common::GridBehaviours(common::GridBehaviour::SortOnHeaderClick) |
                                            common::GridBehaviour::WheelByRow);
    connect(found_, &QTableWidget::cellDoubleClicked, this, [this](int row, int) { openListLine(row); });
    auto* layout = new QVBoxLayout(panel);
    layout->addWidget(new QLabel(QStringLiteral("数据显示区")));
    layout->addWidget(found_);
    layout->addWidget(new QLabel(QStringLiteral("注意：用鼠标双击想要查看的盘点单，系统将自动显示该计划单的明细")));
    return panel;
}

// ------------------------------------------------------------ window

void StocktakeWindow::resizeEvent(QResizeEvent* event)
{
    QDialog::resizeEvent(event);
    common::centreOnScreen(*this);
}

bool StocktakeWindow::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == list_ && (event->type() == QEvent::Show || event->type() == QEvent::Hide))
        document_->setVisible(event->type() == QEvent::Hide);
    const bool focusIn = event->type() == QEvent::FocusIn;
    const bool focusOut = event->type() == QEvent::FocusOut;
    if (!focusIn && !focusOut)
        return QDialog::eventFilter(watched, event);
    // Coming back from a message box or a drop-down is no new entry.
    const Qt::FocusReason reason = static_cast<QFocusEvent*>(event)->reason();
    if (reason == Qt::ActiveWindowFocusReason || reason == Qt::PopupFocusReason)
        return QDialog::eventFilter(watched, event);
    if (auto* w = qobject_cast<QWidget*>(watched); w && w != storeButton_) {
        QPalette palette = w->palette();
        palette.setColor(QPalette::Base, focusIn ? QColor(0xEF, 0xEF, 0xEF) : QColor(Qt::white));
        w->setPalette(palette);
    }
    try {
        if (focusIn && watched == subclass_) {
            if (cmbPD_[0]->currentText().trimmed().isEmpty()) {
                prompter_.tell(kChooseFirstCategory);
                cmbPD_[0]->setFocus(Qt::OtherFocusReason);
            } else {
                common::replaceItems(subclass_, store_.subclasses(cmbPD_[0]->currentText()));
            }
        } else if (focusIn && watched == cmbPD_[1]) {
            common::replaceItems(cmbPD_[1], store_.counters());
        } else if (focusOut && watched == storeButton_ && document_->isEnabled()) {
            if (const auto problem = store_.storeProblem(cmbPD_[2]->currentText()))
                prompter_.tell(problem->message);
        }
    } catch (const platform::DbError&) {
        // A list that cannot be read stays as it was.
    }
    return QDialog::eventFilter(watched, event);
}

void StocktakeWindow::setButtons(const QList<int>& on, const QList<int>& off)
{
    common::enableActions(toolbar1_, on, off);
}

void StocktakeWindow::resetWindow()
{
    for (QLineEdit* edit : txt_)
        edit->clear();
    for (QComboBox* combo : {cmbPD_[0], cmbPD_[1], cmbPD_[2], subclass_})
        combo->setEditText(QString());
    setButtons({1, 2, 5, 6, 7}, {3, 4});
    isNew_ = false;
    shownNumber_.clear();
    printNumber_.clear();
    grid_->clear();
    found_->setRowCount(0);
    picker_->setDate(db_.serverToday());
    date_->clear();
    txt_[0]->setEnabled(true);
    previous_->hide();
    next_->hide();
    toolbar2_->hide();
    list_->hide();
    document_->setEnabled(false);
}

void StocktakeWindow::command(const QString& caption)
{
    previous_->hide();
    next_->hide();
    if (caption == QStringLiteral("查找")) {
        setButtons({2, 4, 5}, {3});
        findStocktakes();
    } else if (caption == QStringLiteral("添加")) {
        addStocktake();
    } else if (caption == QStringLiteral("保存")) {
        saveStocktake();
    } else if (caption == QStringLiteral("打印")) {
        printStocktake(printNumber_);
    } else if (caption == QStringLiteral("重置")) {
        resetWindow();
    } else if (caption == QStringLiteral("计算器")) {
        if (!common::openCalculator())
            prompter_.tell(common::kNoCalculator);
    } else if (caption == QStringLiteral("退出")) {
        reject();
    }
}

void StocktakeWindow::findStocktakes()
{
    if (!links_.findStocktakes) {
        prompter_.tell(app::WindowRegistry::kNotAvailable);
        return;
    }
    links_.findStocktakes(*this);
}

void StocktakeWindow::addStocktake()
{
    document_->setEnabled(true);
    isNew_ = true;
    shownNumber_.clear();
    ClearStocktake();
    setButtons({3, 5}, {1, 2, 4});
    txt_[0]->setEnabled(true);
    try {
        txt_[0]->setText(store_.previewNumber());
    } catch (const platform::DbError&) {
    }
    const QDate today = db_.serverToday();
    picker_->setDate(today);
    date_->setText(today.toString(QStringLiteral("yyyy-MM-dd")));
    txt_[2]->setText(session_.personName);
    toolbar2_->hide();
    list_->hide();
    if (links_.pickStore)
        pickStore();
}

StocktakeDraft StocktakeWindow::draft() const
{
    StocktakeDraft d{cmbPD_[0]->currentText(), cmbPD_[1]->currentText(), cmbPD_[2]->currentText(),
                     txt_[1]->text(), date_->text(), {}};
    for (int r = 0; r < grid_->lineCount(); ++r) {
        const QTableWidgetItem* name = grid_->table()->item(r, kColName);
        const QVariant subclass = name ? name->data(kSubclassRole) : QVariant();
        d.lines.push_back({grid_->text(r, kColName), grid_->text(r, kColSpec), grid_->text(r, kColUnit),
                           grid_->text(r, kColBook), grid_->text(r, kColCount),
                           subclass.isValid() ? std::optional<QString>(subclass.toString()) : std::nullopt});
    }
    return d;
}

void StocktakeWindow::focusProblem(const common::Refusal& problem)
{
    if (problem.line > 0) {
        lines_->setCurrentCell(problem.line - 1, kColName);
        lines_->setFocus(Qt::OtherFocusReason);
        return;
    }
    const QHash<QString, QString> controls = {{QStringLiteral("category"), QStringLiteral("CmbPD0")},
                                              {QStringLiteral("counter"), QStringLiteral("CmbPD1")},
                                              {QStringLiteral("storeName"), QStringLiteral("CmbPD2")},
                                              {QStringLiteral("remark"), QStringLiteral("Txt1")},
                                              {QStringLiteral("date"), QStringLiteral("TxtRq")},
                                              {QStringLiteral("lines"), QStringLiteral("MSH")}};
    if (auto* w = findChild<QWidget*>(controls.value(problem.field)))
        w->setFocus(Qt::OtherFocusReason);
}

void StocktakeWindow::saveStocktake()
{
    if (!isNew_) {
        // A saved stocktake has taken effect once; it is never posted again.
        prompter_.tell(shownNumber_.isEmpty() ? kStartNew : StocktakeStore::kAlreadySaved);
        return;
    }
    const StocktakeDraft d = draft();
    try {
        if (const auto problem = store_.check(d)) {
            prompter_.tell(problem->message);
            focusProblem(*problem);
            return;
        }
    } catch (const platform::DbError& e) {
        prompter_.tell(common::failureMessage(e));
        return;
    }
    // The questions come back from a first save, asked with no transaction open.
    common::SaveOutcome saved = store_.save(d);
    if (saved.status == common::SaveOutcome::Status::NeedsAnswers) {
        common::Answers answers;
        answers.answered = true;
        for (const common::Question& question : saved.questions) {
            if (!prompter_.confirm(question.text)) {
                prompter_.tell(question.declinedNotice);
                return;
            }
            answers.yes.insert(question.id);
        }
        saved = store_.save(d, answers);
    }
    if (!saved.saved()) {
        prompter_.tell(saved.refusal.message);
        prompter_.inform(QGuiApplication::applicationDisplayName(), kUpdateFailed);
        return;
    }
    isNew_ = false;
    txt_[0]->setText(saved.number);
    printNumber_ = saved.number;
    for (const QString& notice : saved.notices)
        prompter_.tell(notice);
    if (prompter_.confirm(kAskPrint))
        printStocktake(saved.number);
    setButtons({1, 2, 3, 4, 5}, {});
    ClearStocktake();
}

void StocktakeWindow::printStocktake(const QString& number)
{
    try {
        if (number.isEmpty() || !store_.fillPrintTable(session_.userTempTable(), number)) {
            prompter_.tell(kNothingToPrint);
            return;
        }
    } catch (const platform::DbError&) {
        prompter_.tell(QStringLiteral("打印数据出错！"));
        return;
    }
    common::PrintRequest request;
    request.workTable = session_.userTempTable();
    request.reportFile = StocktakeStore::kReportFile;
    request.output = printOutput_;
    common::PrintDocumentReport(db_, prompter_, request, printerProbe_, this);
}

void StocktakeWindow::pickStore()
{
    if (!links_.pickStore) {
        prompter_.tell(app::WindowRegistry::kNotAvailable);
        return;
    }
    links_.pickStore(*this);
}

void StocktakeWindow::pickMaterials()
{
    if (cmbPD_[0]->currentText().trimmed().isEmpty()) {
        prompter_.tell(QStringLiteral("请选择材料类别！"));
        cmbPD_[0]->setFocus(Qt::OtherFocusReason);
        return;
    }
    if (!links_.pickMaterials) {
        prompter_.tell(app::WindowRegistry::kNotAvailable);
        return;
    }
    links_.pickMaterials(*this, *grid_, cmbPD_[0]->currentText().trimmed(), subclass_->currentText().trimmed(),
                         cmbPD_[2]->currentText().trimmed());
}

// ------------------------------------------------------------ list of found stocktakes

void StocktakeWindow::openListLine(int row)
{
    if (row < 0 || row >= found_->rowCount() || !ShowStocktake(row))
        return;
    list_->hide();
    document_->setEnabled(true);
    listRow_ = row;
    previous_->setVisible(found_->rowCount() >= 2);
    next_->setVisible(found_->rowCount() >= 2);
}

void StocktakeWindow::page(int step)
{
    const int row = listRow_ + step;
    if (row < 0) {
        prompter_.tell(kFirstLine);
        return;
    }
    if (row >= found_->rowCount()) {
        prompter_.tell(kLastLine);
        return;
    }
    found_->setCurrentCell(row, 0);
    openListLine(row);
}

bool StocktakeWindow::ShowStocktake(int row)
{
    ClearStocktake();
    const QString number = cellText(found_, row, 1).trimmed();
    cmbPD_[0]->setEditText(cellText(found_, row, 2));
    txt_[0]->setText(number);
    cmbPD_[1]->setEditText(cellText(found_, row, 4));
    date_->setText(cellText(found_, row, 3));
    txt_[1]->setText(cellText(found_, row, 5));
    txt_[2]->setText(cellText(found_, row, 6));
    cmbPD_[2]->setEditText(cellText(found_, row, 7));
    // Shown, not new: this stocktake cannot be saved (posted) again.
    isNew_ = false;
    shownNumber_ = number;
    try {
        if (const auto problem = store_.storeProblem(cmbPD_[2]->currentText())) {
            prompter_.tell(problem->message);
            return false;
        }
        txt_[0]->setEnabled(false);
        const std::vector<StocktakeLine> lines = store_.lines(number);
        for (size_t n = 0; n < lines.size(); ++n) {
            if (int(n) >= grid_->lineCount())
                grid_->addLine();
            setLineCells(int(n), lines[n], true);
        }
    } catch (const platform::DbError&) {
        return false;
    }
    setButtons({4}, {});
    toolbar1_->actions().at(2)->setEnabled(txt_[2]->text().trimmed() == session_.personName);
    printNumber_ = number;
    return true;
}

// ------------------------------------------------------------ lines

void StocktakeWindow::LoadMsh()
{
    grid_->reset(kInitialLines);
}

void StocktakeWindow::setLineCells(int row, const StocktakeLine& line, bool numbered)
{
    if (numbered)
        grid_->setText(row, kColNumber, QString::number(row + 1));
    grid_->setText(row, kColName, line.name);
    grid_->setText(row, kColSpec, line.spec);
    grid_->setText(row, kColUnit, line.unit);
    grid_->setText(row, kColBook, line.bookQuantity);
    grid_->setText(row, kColCount, line.count);
    if (QTableWidgetItem* name = grid_->table()->item(row, kColName))
        name->setData(kSubclassRole, line.subclass ? QVariant(*line.subclass) : QVariant());
}

bool StocktakeWindow::LoadAll()
{
    std::vector<StocktakeLine> lines;
    try {
        lines = store_.allLines(cmbPD_[2]->currentText(), cmbPD_[0]->currentText(), subclass_->currentText());
    } catch (const platform::DbError&) {
        return false;
    }
    grid_->reset(int(lines.size()));
    for (size_t n = 0; n < lines.size(); ++n)
        setLineCells(int(n), lines[n], false);
    return true;
}

void StocktakeWindow::ClearStocktake()
{
    for (QLineEdit* edit : txt_)
        edit->clear();
    date_->clear();
    for (QComboBox* combo : {cmbPD_[0], cmbPD_[1], cmbPD_[2], subclass_})
        combo->setEditText(QString());
    grid_->clear();
}

void StocktakeWindow::chooseOption(int option)
{
    const auto refuse = [this, option](const QString& message) {
        prompter_.tell(message);
        options_[option]->setAutoExclusive(false);
        options_[option]->setChecked(false);
        options_[option]->setAutoExclusive(true);
    };
    if (cmbPD_[2]->currentText().trimmed().isEmpty()) {
        refuse(kChooseStore);
        return;
    }
    if (cmbPD_[0]->currentText().trimmed().isEmpty()) {
        refuse(kChooseCategory);
        cmbPD_[0]->setFocus(Qt::OtherFocusReason);
        return;
    }
    try {
        if (const auto problem = store_.storeProblem(cmbPD_[2]->currentText())) {
            refuse(problem->message);
            return;
        }
    } catch (const platform::DbError&) {
        return;
    }
    batch_->setVisible(option == 0);
    if (option == 0)
        LoadMsh();
    else
        LoadAll();
}

void StocktakeWindow::zeroCounts()
{
    for (int r = 0; r < grid_->filledLines(); ++r)
        grid_->setText(r, kColCount, QStringLiteral("0"));
}

void StocktakeWindow::addLine()
{
    grid_->addLine();
}

void StocktakeWindow::deleteLine()
{
    grid_->deleteCurrentLine();
}

std::optional<int> StocktakeWindow::storeNumber()
{
    try {
        if (store_.storeProblem(cmbPD_[2]->currentText()))
            return std::nullopt;
        return storeNumberByName(db_, cmbPD_[2]->currentText());
    } catch (const platform::DbError&) {
        return std::nullopt;
    }
}

QStringList StocktakeWindow::namesForLines()
{
    const std::optional<int> store = storeNumber();
    try {
        return store ? store_.lineNames(cmbPD_[0]->currentText(), *store) : QStringList();
    } catch (const platform::DbError&) {
        return {};
    }
}

QStringList StocktakeWindow::specsForLine(int row)
{
    const std::optional<int> store = storeNumber();
    try {
        return store ? store_.lineSpecs(grid_->text(row, kColName), cmbPD_[0]->currentText(), *store) : QStringList();
    } catch (const platform::DbError&) {
        return {};
    }
}

QStringList StocktakeWindow::unitsForLine(int row)
{
    const std::optional<int> store = storeNumber();
    try {
        return store ? store_.lineUnits(grid_->text(row, kColName), grid_->text(row, kColSpec),
                                        cmbPD_[0]->currentText(), *store)
                     : QStringList();
    } catch (const platform::DbError&) {
        return {};
    }
}

// ------------------------------------------------------------ line grid

common::LineGridSetup StocktakeWindow::lineGridSetup()
{
    using common::CellEditor;
    const auto list = [](const char* caption, const char* editorName, std::function<QStringList(int)> entries) {
        return common::LineColumn{.caption = QString::fromUtf8(caption), .width = 2000, .editor = CellEditor::List,
                                  .list = std::move(entries), .editorName = QString::fromLatin1(editorName)};
    };
    common::LineGridSetup setup;
    setup.objectName = QStringLiteral("MSH");
    setup.columns.resize(6);
    setup.columns[kColNumber] = {.caption = QStringLiteral("序号"), .width = 1500, .numbered = true};
    setup.columns[kColName] = list("品名", "CmbIn0", [this](int) { return namesForLines(); });
    setup.columns[kColName].key = true;
    setup.columns[kColName].clearsWhenEmptied = {kColSpec, kColUnit, kColBook, kColCount};
    setup.columns[kColSpec] = list("规格", "CmbIn1", [this](int row) { return specsForLine(row); });
    setup.columns[kColUnit] = list("单位", "CmbIn2", [this](int row) { return unitsForLine(row); });
    setup.columns[kColUnit].width = 1500;
    setup.columns[kColBook] = {.caption = QStringLiteral("原数量"), .width = 2000, .name = QStringLiteral("原数量")};
    // Enter in a count moves down to the next line's count; from the last
    // line on to 盘点人.
    setup.columns[kColCount] = {.caption = QStringLiteral("盘点数量"), .width = 2000, .editor = CellEditor::Number,
                                .enter = common::EnterMove::NextLine};
    setup.lastLine = common::LastLine::Leave;
    setup.leaveTo = cmbPD_[1];
    setup.typingEdits = true;
    setup.hooks.beforeEdit = [this](int row, int column) {
        if (column == kColSpec && grid_->text(row, kColName).trimmed().isEmpty()) {
            prompter_.tell(kChooseName);
            return false;
        }
        return true;
    };
    setup.hooks.committed = [this](int row, int column) { lineCommitted(row, column); };
    return setup;
}

// A chosen spec brings the unit and the book quantity of that material in
// the store.
void StocktakeWindow::lineCommitted(int row, int column)
{
    if (column == kColName || column == kColSpec)
        if (QTableWidgetItem* item = grid_->table()->item(row, kColName))
            item->setData(kSubclassRole, QVariant());   // chosen by hand: no longer the row it was read from
    const QString name = grid_->text(row, kColName).trimmed();
    const QString spec = grid_->text(row, kColSpec).trimmed();
    if (column != kColSpec || name.isEmpty() || spec.isEmpty())
        return;
    grid_->setText(row, kColUnit, unitsForLine(row).value(0));
    double book = 0;
    if (const std::optional<int> store = storeNumber()) {
        try {
            book = store_.bookQuantity(name, spec, cmbPD_[0]->currentText(), *store);
        } catch (const platform::DbError&) {
        }
    }
    grid_->setText(row, kColBook, common::plainNumber(book));
}

} // namespace masterdata
