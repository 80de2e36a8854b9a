#include "masterdata/stocktake_window.h"
#include "common/widgets.h"

#include "app/window_registry.h"
#include "common/enter_walk.h"
#include "common/grid_helper.h"
#include "common/number_format.h"
#include "common/session.h"
#include "common/store_transaction.h"
#include "masterdata/catalogue_store.h"
#include "platform/db/db.h"
#include "platform/prompter.h"

#include <QAction>
#include <QComboBox>
#include <QDateEdit>
#include <QDoubleValidator>
#include <QFocusEvent>
#include <QGridLayout>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QPushButton>
#include <QRadioButton>
#include <QStyledItemDelegate>
#include <QTableWidget>
#include <QTimer>
#include <QToolBar>
#include <QVBoxLayout>

namespace masterdata {

namespace {

enum LineColumn { kColNumber = 0, kColName = 1, kColSpec = 2, kColUnit = 3, kColBook = 4, kColCount = 5 };

const QStringList kLineHeaders = {QStringLiteral("序号"), QStringLiteral("品名"),   QStringLiteral("规格"),
                                  QStringLiteral("单位"), QStringLiteral("原数量"), QStringLiteral("盘点数量")};
const QList<int> kLineWidths = {1500, 2000, 2000, 1500, 2000, 2000};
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
// cell; any other writing of its name or spec forgets it.
constexpr int kSubclassRole = Qt::UserRole + 1;

void setCell(QTableWidget* grid, int row, int column, const QString& text)
{
    if (QTableWidgetItem* item = grid->item(row, column)) {
        item->setText(text);
        if (column == kColName || column == kColSpec)
            if (QTableWidgetItem* name = grid->item(row, kColName))
                name->setData(kSubclassRole, QVariant());
        return;
    }
    auto* item = new QTableWidgetItem(text);
    if (column == kColNumber || column == kColBook)
        item->setFlags(item->flags() & ~Qt::ItemIsEditable);
    grid->setItem(row, column, item);
}

// The editors over the line grid: lists of the store's stock rows for name,
// spec and unit, and a number box for the count that takes
// decimals. Enter in the count moves down to the next named line.
class LineEditors : public QStyledItemDelegate {
public:
    LineEditors(StocktakeWindow& window, platform::Prompter& prompter, QTableWidget* grid, QWidget* afterLastRow)
        : QStyledItemDelegate(grid), window_(window), prompter_(prompter), grid_(grid), afterLastRow_(afterLastRow)
    {
    }

    QWidget* createEditor(QWidget* parent, const QStyleOptionViewItem&, const QModelIndex& index) const override
    {
        const int row = index.row();
        switch (index.column()) {
        case kColName:
            return list(parent, QStringLiteral("CmbIn0"), window_.namesForLines());
        case kColSpec:
            if (cellText(grid_, row, kColName).trimmed().isEmpty()) {
                prompter_.tell(StocktakeWindow::kChooseName);
                return nullptr;
            }
            return list(parent, QStringLiteral("CmbIn1"), window_.specsForLine(row));
        case kColUnit:
            return list(parent, QStringLiteral("CmbIn2"), window_.unitsForLine(row));
        case kColCount: {
            auto* edit = new QLineEdit(parent);
            edit->setObjectName(QStringLiteral("TxtIn"));
            auto* validator = new QDoubleValidator(0, 1e12, 6, edit);
            validator->setNotation(QDoubleValidator::StandardNotation);
            validator->setLocale(QLocale::c());
            edit->setValidator(validator);
            edit->installEventFilter(const_cast<LineEditors*>(this));
            return edit;
        }
        default:
            return nullptr;
        }
    }

    void setEditorData(QWidget* editor, const QModelIndex& index) const override
    {
        const QString text = index.data().toString();
        if (auto* combo = qobject_cast<QComboBox*>(editor))
            combo->setEditText(text);
        else if (auto* edit = qobject_cast<QLineEdit*>(editor)) {
            edit->setText(text);
            edit->selectAll();
        }
    }

    void setModelData(QWidget* editor, QAbstractItemModel* model, const QModelIndex& index) const override
    {
        if (auto* combo = qobject_cast<QComboBox*>(editor))
            model->setData(index, combo->currentText());
        else if (auto* edit = qobject_cast<QLineEdit*>(editor))
            model->setData(index, edit->text());
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        auto* edit = qobject_cast<QLineEdit*>(watched);
        if (edit && event->type() == QEvent::KeyPress) {
            const int key = static_cast<QKeyEvent*>(event)->key();
            if (key == Qt::Key_Return || key == Qt::Key_Enter) {
                const int row = grid_->currentRow();
                Q_EMIT commitData(edit);
                Q_EMIT closeEditor(edit, QAbstractItemDelegate::NoHint);
                QTimer::singleShot(0, grid_, [this, row] { moveOn(row); });
                return true;
            }
        }
        return QStyledItemDelegate::eventFilter(watched, event);
    }

private:
    QComboBox* list(QWidget* parent, const QString& name, const QStringList& items) const
    {
        QComboBox* combo = common::makeComboBox(name, items);
        combo->setParent(parent);
        return combo;
    }

    void moveOn(int row) const
    {
        if (row == grid_->rowCount() - 1) {
            afterLastRow_->setFocus(Qt::TabFocusReason);
            return;
        }
        if (!cellText(grid_, row + 1, kColName).trimmed().isEmpty()) {
            grid_->setCurrentCell(row + 1, kColCount);
            grid_->editItem(grid_->item(row + 1, kColCount));
        }
    }

    StocktakeWindow& window_;
    platform::Prompter& prompter_;
    QTableWidget* grid_;
    QWidget* afterLastRow_;
};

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

    lines_ = common::makeGrid(QStringLiteral("MSH"), kLineHeaders, kLineWidths);
    lines_->setItemDelegate(new LineEditors(*this, prompter_, lines_, cmbPD_[1]));
    lines_->setEditTriggers(QAbstractItemView::DoubleClicked | QAbstractItemView::SelectedClicked |
                            QAbstractItemView::EditKeyPressed | QAbstractItemView::AnyKeyPressed);
    connect(lines_, &QTableWidget::cellClicked, this, [this](int row, int column) {
        if (column != kColNumber && column != kColBook)
            lines_->editItem(lines_->item(row, column));
    });
    connect(lines_, &QTableWidget::cellChanged, this, &StocktakeWindow::lineCellChanged);
    common::attachGridBehaviour(lines_, common::GridBehaviours(common::GridBehaviour::WheelByRow) |
                                            common::GridBehaviour::Stripes);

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
    filling_ = true;
    for (int r = 0; r < lines_->rowCount(); ++r)
        for (int c = kColName; c <= kColCount; ++c)
            setCell(lines_, r, c, QString());
    filling_ = false;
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
    for (int r = 0; r < lines_->rowCount(); ++r)
    {
        const QTableWidgetItem* name = lines_->item(r, kColName);
        const QVariant subclass = name ? name->data(kSubclassRole) : QVariant();
        d.lines.push_back({cellText(lines_, r, kColName), cellText(lines_, r, kColSpec), cellText(lines_, r, kColUnit),
                           cellText(lines_, r, kColBook), cellText(lines_, r, kColCount),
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
    links_.pickMaterials(*this, cmbPD_[0]->currentText().trimmed(), subclass_->currentText().trimmed(),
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
        filling_ = true;
        for (size_t n = 0; n < lines.size(); ++n) {
            if (int(n) >= lines_->rowCount())
                appendLine(QString::number(n + 1));
            setLineCells(int(n), lines[n], true);
        }
        filling_ = false;
    } catch (const platform::DbError&) {
        filling_ = false;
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
    filling_ = true;
    lines_->setRowCount(0);
    for (int n = 1; n <= kInitialLines; ++n)
        appendLine(QString::number(n));
    filling_ = false;
    common::StripeGridRows(lines_);
}

void StocktakeWindow::appendLine(const QString& number)
{
    const int row = lines_->rowCount();
    lines_->insertRow(row);
    setCell(lines_, row, kColNumber, number);
    for (int c = kColName; c <= kColCount; ++c)
        setCell(lines_, row, c, QString());
}

void StocktakeWindow::setLineCells(int row, const StocktakeLine& line, bool numbered)
{
    if (numbered)
        setCell(lines_, row, kColNumber, QString::number(row + 1));
    setCell(lines_, row, kColName, line.name);
    setCell(lines_, row, kColSpec, line.spec);
    setCell(lines_, row, kColUnit, line.unit);
    setCell(lines_, row, kColBook, line.bookQuantity);
    setCell(lines_, row, kColCount, line.count);
    if (line.subclass)
        lines_->item(row, kColName)->setData(kSubclassRole, *line.subclass);
}

bool StocktakeWindow::LoadAll()
{
    std::vector<StocktakeLine> lines;
    try {
        lines = store_.allLines(cmbPD_[2]->currentText(), cmbPD_[0]->currentText(), subclass_->currentText());
    } catch (const platform::DbError&) {
        return false;
    }
    filling_ = true;
    lines_->setRowCount(0);
    for (size_t n = 0; n < lines.size(); ++n) {
        appendLine(QString::number(n + 1));
        setLineCells(int(n), lines[n], false);
    }
    filling_ = false;
    common::StripeGridRows(lines_);
    return true;
}

void StocktakeWindow::ClearStocktake()
{
    for (QLineEdit* edit : txt_)
        edit->clear();
    date_->clear();
    for (QComboBox* combo : {cmbPD_[0], cmbPD_[1], cmbPD_[2], subclass_})
        combo->setEditText(QString());
    filling_ = true;
    for (int r = 0; r < lines_->rowCount(); ++r)
        for (int c = kColName; c <= kColCount; ++c)
            setCell(lines_, r, c, QString());
    filling_ = false;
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
    for (int r = 0; r < lines_->rowCount() && !cellText(lines_, r, kColName).trimmed().isEmpty(); ++r)
        setCell(lines_, r, kColCount, QStringLiteral("0"));
}

void StocktakeWindow::addLine()
{
    appendLine(QString::number(lines_->rowCount() + 1));
}

void StocktakeWindow::deleteLine()
{
    if (lines_->currentRow() >= 0)
        lines_->removeRow(lines_->currentRow());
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
        return store ? store_.lineSpecs(cellText(lines_, row, kColName), cmbPD_[0]->currentText(), *store) : QStringList();
    } catch (const platform::DbError&) {
        return {};
    }
}

QStringList StocktakeWindow::unitsForLine(int row)
{
    const std::optional<int> store = storeNumber();
    try {
        return store ? store_.lineUnits(cellText(lines_, row, kColName), cellText(lines_, row, kColSpec),
                                        cmbPD_[0]->currentText(), *store)
                     : QStringList();
    } catch (const platform::DbError&) {
        return {};
    }
}

void StocktakeWindow::lineCellChanged(int row, int column)
{
    if (filling_)
        return;
    filling_ = true;
    if (column == kColName || column == kColSpec)
        if (QTableWidgetItem* name = lines_->item(row, kColName))
            name->setData(kSubclassRole, QVariant());   // typed: no longer the row it was read from
    if (column == kColName && cellText(lines_, row, kColName).trimmed().isEmpty()) {
        for (int c = kColName; c <= kColCount; ++c)
            setCell(lines_, row, c, QString());
    } else if (column == kColSpec) {
        const QString name = cellText(lines_, row, kColName).trimmed();
        const QString spec = cellText(lines_, row, kColSpec).trimmed();
        if (!name.isEmpty() && !spec.isEmpty()) {
            // The unit and the book quantity of that material in the store.
            const QStringList units = unitsForLine(row);
            setCell(lines_, row, kColUnit, units.value(0));
            double book = 0;
            if (const std::optional<int> store = storeNumber()) {
                try {
                    book = store_.bookQuantity(name, spec, cmbPD_[0]->currentText(), *store);
                } catch (const platform::DbError&) {
                }
            }
            setCell(lines_, row, kColBook, common::plainNumber(book));
        }
    }
    filling_ = false;
}

} // namespace masterdata
