/*
 * Builds and runs the dialog that maintains projects, their sites, and each site's units, pickers
 * and stages. A click on the tree clears the pages and loads one project or site; loading a site
 * also fills the unit and stage grids, and a click on a unit row fills the picker grid. Buttons go
 * by number through runCommand, which calls the handler and reports a failed read. Handlers gather
 * the boxes into a form or single values, hand them to store_ or units_ with mode_, and pass the
 * outcome to saved or written for messages and focus. The current site and unit numbers carry the
 * choice from one handler to the next, so a list must be loaded before its entries are numbered or
 * saved. settle and markEntryUnchanged follow each programmatic fill, so that loaded values do not
 * count as the user's input.
 */
#include "masterdata/sites_window.h"

#include "common/names.h"
#include "admin/operation_password_dialog.h"
#include "admin/site_cascade.h"
#include "ui/enter_walk.h"
#include "common/number_format.h"
#include "common/read_or.h"
#include "common/save_protocol.h"
#include "common/session.h"
#include "ui/figure_boxes.h"
#include "ui/widgets.h"
#include "platform/db/db.h"
#include "platform/prompter.h"

#include <QComboBox>
#include <QDateEdit>
#include <QEvent>
#include <QFocusEvent>
#include <QFormLayout>
#include <QGridLayout>
#include <QGroupBox>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QStyle>
#include <QTabWidget>
#include <QTableWidget>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace masterdata {

namespace {

// Holds a two-letter prefix followed by the number; nodeClicked cuts off the first two characters,
// so each key must keep a prefix of that length.
constexpr int kKeyRole = Qt::UserRole;
constexpr int kKindRole = Qt::UserRole + 1;
// Tells nodeClicked which page to load: a site node opens the site page, and the root and project
// nodes both open the project page.
enum NodeKind { RootNode, ProjectNodeKind, SiteNodeKind };

const QString kContinue = QStringLiteral("保存成功，是否继续添加下一条记录?");
const QStringList kUnitHeaders = {QStringLiteral("编号"), QStringLiteral("领料单位")};
const QStringList kPickerHeaders = {QStringLiteral("编号"), QStringLiteral("姓名")};
const QStringList kStageHeaders = {QStringLiteral("进度编号"), QStringLiteral("进度名称")};

// Fields that take numbers only: which keys they accept besides digits.
enum class NumberFilter { None, Digits, Decimal };

QString appTitle()
{
    return QGuiApplication::applicationDisplayName();
}

QString trimmed(const QLineEdit* edit)
{
    return platform::trimmedText(edit->text());
}

// The four budgets of a project and of a site, as the store's refusals name them.
const char* const kBudgetCaptions[] = {"材料费预算", "人工费预算", "机械费预算", "其它费预算"};

// Takes the number at the start of the text, so callers that must tell an empty box from a number
// check the trimmed text separately.
int numberIn(const QLineEdit* edit)
{
    return int(common::leadingNumber(edit->text()));
}

// Shows a text whether or not the list has it. For an unknown text findText gives -1, which
// deselects the current item, and an editable box then gets the text itself, so a stored value
// outside the list is still displayed and saved back unchanged.
void setComboText(QComboBox* combo, const QString& text)
{
    const int index = combo->findText(text);
    combo->setCurrentIndex(index);
    if (combo->isEditable())
        combo->setEditText(text);
}

// Room for a whole date in a text box.
int dateBoxWidth(const QLineEdit& box)
{
    // Frame and margins come from the box's own style and font, so the width follows the desktop's
    // settings.
    const int frame = box.style()->pixelMetric(QStyle::PM_DefaultFrameWidth, nullptr, &box);
    const QMargins margins = box.textMargins();
    return box.fontMetrics().horizontalAdvance(QStringLiteral("0000-00-00")) + 2 * frame + margins.left() +
           margins.right() + 8;
}

// Room for a site name of a dozen characters under its project, beside the
// vertical scroll bar.
int treeWidth(const QTreeWidget& tree)
{
    const int scrollBar = tree.style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, &tree);
    return 2 * tree.indentation() + tree.fontMetrics().horizontalAdvance(QString(12, u'工')) + scrollBar +
           2 * tree.frameWidth() + 8;
}

// Makes an empty, read-only grid with two columns in which a click selects a whole row. Widths are
// given in twips: 1440 to the inch over 96 dots is 15 a pixel, so 800 becomes 53 pixels and 2800
// becomes 186 by integer division.
QTableWidget* panelGrid(const QString& name, const QStringList& headers, const QList<int>& widths)
{
    auto* grid = new QTableWidget(0, 2);
    grid->setObjectName(name);
    grid->setHorizontalHeaderLabels(headers);
    grid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    grid->setSelectionBehavior(QAbstractItemView::SelectRows);
    grid->setSelectionMode(QAbstractItemView::SingleSelection);
    grid->verticalHeader()->hide();
    // Twips at 96 dots per inch.
    for (int c = 0; c < widths.size(); ++c)
        grid->setColumnWidth(c, widths[c] / 15);
    return grid;
}

} // namespace

// The order of building matters. The project page creates boxes that the site page lays out, and
// the site page creates boxes that the panels lay out. setMode, enable and refreshProjectTree come
// after these, because they reach into the field groups, buttons and tree made by the builders.
SitesWindow::SitesWindow(platform::Db& db, platform::Prompter& prompter, common::Session& session,
                         WindowOpener openWindow, QWidget* parent)
    : QDialog(parent)
    , db_(db)
    , prompter_(prompter)
    , session_(session)
    , store_(db, session)
    , units_(db, session)
    , openWindow_(std::move(openWindow))
{
    setObjectName(names::window::kSites);
    setWindowTitle(QStringLiteral("工地参数设置"));
    resize(1026, 673);

    tabs_ = new QTabWidget;
    tabs_->setObjectName(QStringLiteral("STab"));
    // Must run before buildSitePage, which takes txtxm_[13] to txtxm_[16] from it.
    tabs_->addTab(buildProjectPage(), QStringLiteral("工程项目设置"));
    tabs_->addTab(buildSitePage(), QStringLiteral("工地设置"));

    tree_ = new QTreeWidget;
    tree_->setObjectName(QStringLiteral("Tree"));
    tree_->setHeaderHidden(true);
    tree_->setMinimumWidth(treeWidth(*tree_));
    common::declareRecordList(*tree_);
    connect(tree_, &QTreeWidget::itemClicked, this, [this](QTreeWidgetItem* item) { nodeClicked(item); });

    auto* body = new QHBoxLayout;
    body->addWidget(tabs_, 3);
    body->addWidget(tree_, 2);
    // Uses text1_ boxes created by buildSitePage, so the panels are built after both pages.
    body->addWidget(buildPanels(), 3);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(body, 1);
    for (const QString& note :
         {QStringLiteral("操作说明：1、先进行工程项目设置，然后再进行工地设置（分为2层第一层是项目在项目下面设置工地）"),
          QStringLiteral("2、施工单位、领料人和工程进度设置都是首先在目录树中子项中选择要操作的工地，然后在对应设置栏中进行操作"),
          QStringLiteral("3、工地名称一旦确定请不要轻易更改")})
        layout->addWidget(new QLabel(note));

    // Opening: nothing chosen, the deletions that need a chosen row off.
    setMode(EditMode::None);
    // Button 10 is made in buildPanels, so this cannot move above the layout code.
    enable({9, 10}, false);
    // The project number is typed by the user only for a new project; newProject opens the box.
    txtxm_[0]->setEnabled(false);
    refreshProjectTree();
    tabs_->setCurrentIndex(0);
    common::installEnterWalk(this);
}

QLineEdit* SitesWindow::lineEdit(const QString& name)
{
    auto* edit = new QLineEdit;
    edit->setObjectName(name);
    return edit;
}

// Makes a button and files it in command1_ under the number that runCommand uses for its handler.
// Auto-default is off, because in a QDialog the Enter key would otherwise press a button while the
// user is moving through the fields.
QPushButton* SitesWindow::commandButton(int index, const QString& caption)
{
    auto* button = new QPushButton(caption);
    button->setObjectName(QStringLiteral("Command1%1").arg(index));
    button->setAutoDefault(false);
    connect(button, &QPushButton::clicked, this, [this, index] { runCommand(index); });
    command1_[index] = button;
    return button;
}

// Creates all seventeen txtxm_ boxes but shows only the first thirteen: nine text fields and four
// budgets. The last four are a site's budgets and wait without a parent until buildSitePage places
// them.
QWidget* SitesWindow::buildProjectPage()
{
    static const char* const labels[] = {"工程项目编号", "工程项目名称", "建设单位", "建设方代表", "建设方联系电话",
                                         "监理单位", "监理方代表", "监理方联系电话", "承建单位"};
    static const char* const budgets[] = {"项目材料总预算", "项目人工费总预算", "项目机械费总预算",
                                          "项目其它直接和间接费总预算"};
    auto* page = new QWidget;
    auto* form = new QFormLayout;
    for (int i = 0; i < 17; ++i)
        txtxm_[i] = lineEdit(QStringLiteral("Txtxm%1").arg(i));
    for (int i = 0; i < 9; ++i)
        form->addRow(QString::fromUtf8(labels[i]), txtxm_[i]);
    form->addRow(new QLabel(QStringLiteral("项目总预算设置")));
    for (int i = 0; i < 4; ++i) {
        auto* row = new QHBoxLayout;
        row->addWidget(txtxm_[9 + i]);
        row->addWidget(new QLabel(QStringLiteral("元")));
        form->addRow(QString::fromUtf8(budgets[i]), row);
    }
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(commandButton(2, QStringLiteral("添加")));
    buttons->addWidget(commandButton(5, QStringLiteral("保存")));
    buttons->addWidget(commandButton(8, QStringLiteral("删除")));
    buttons->addWidget(commandButton(16, QStringLiteral("刷新")));
    auto* layout = new QVBoxLayout(page);
    // Kept apart from the other groups so that setMode can open the project fields alone.
    projectFields_ = entryFields(form);
    layout->addWidget(projectFields_);
    layout->addStretch();
    layout->addLayout(buttons);
    // Marks the budgets of both pages as decimal boxes. The property has no effect until
    // buildSitePage installs the event filter on every box that carries it.
    for (int i = 9; i <= 16; ++i)
        txtxm_[i]->setProperty("numberFilter", int(NumberFilter::Decimal));
    for (int i = 0; i < 4; ++i) {
        const QString caption = QString::fromUtf8(kBudgetCaptions[i]);
        // Ties each budget box to its caption and its form field. With i = 2, box 11 gets the
        // project's third budget field and box 15 the site's third, both under the caption 机械费预算.
        common::declareFigure(*txtxm_[9 + i], {caption, ProjectForm::fieldName(ProjectForm::Field(ProjectForm::MaterialBudget + i))});
        common::declareFigure(*txtxm_[13 + i], {caption, SiteForm::fieldName(SiteForm::Field(SiteForm::MaterialBudget + i))});
    }
    return page;
}

// Creates the thirteen text1_ boxes but places only those of the site itself; 2, 3, 4, 6, 11 and
// 12 are left for buildPanels. It also installs the event filters for both pages, so it needs the
// boxes of buildProjectPage.
QWidget* SitesWindow::buildSitePage()
{
    auto* page = new QWidget;
    for (int i = 0; i < 13; ++i)
        text1_[i] = lineEdit(QStringLiteral("Text1%1").arg(i));
    // The number is proposed by newSite or comes from the tree, so the user cannot type in it.
    text1_[0]->setEnabled(false);
    text1_[5]->setProperty("numberFilter", int(NumberFilter::Digits));
    text1_[8]->setProperty("numberFilter", int(NumberFilter::Decimal));
    text1_[10]->setProperty("numberFilter", int(NumberFilter::Decimal));
    common::declareFigure(*text1_[5], {QStringLiteral("楼层"), SiteForm::fieldName(SiteForm::Floors)});
    common::declareFigure(*text1_[8], {QStringLiteral("建筑面积"), SiteForm::fieldName(SiteForm::Quantity)});
    common::declareFigure(*text1_[10], {QStringLiteral("预算金额"), SiteForm::fieldName(SiteForm::Budget)});
    // The floor count has no visible place on the page.
    text1_[5]->hide();
    text1_[9]->setMinimumHeight(text1_[9]->sizeHint().height() * 2);

    cmbdw_ = new QComboBox;
    cmbdw_->setObjectName(QStringLiteral("Cmbdw"));
    cmbdw_->setEditable(true);
    cmbdw_->addItems({QStringLiteral("平方米"), QStringLiteral("立方米"), QStringLiteral("公里数"), QStringLiteral("千瓦")});
    cmbRkLc_ = new QComboBox;
    cmbRkLc_->setObjectName(QStringLiteral("CmbRkLc"));
    cmbRkLc_->setEditable(true);
    cmbRkLc_->addItems({QStringLiteral("根据采购计划入库"), QStringLiteral("不根据采购计划入库")});
    cmbSsXm_ = new QComboBox;
    cmbSsXm_->setObjectName(QStringLiteral("CmbSsXm"));
    cmbSsXm_->setEditable(true);
    // Lets eventFilter refill the project list when the user enters the box, so projects added
    // meanwhile can be chosen.
    cmbSsXm_->installEventFilter(this);
    txtssXm_ = lineEdit(QStringLiteral("TxtssXM"));
    txtssXm_->setEnabled(false);
    // txtssXm_ mirrors the box and is what siteForm reads as the project name, so the two must
    // stay in step.
    connect(cmbSsXm_, &QComboBox::currentTextChanged, txtssXm_, &QLineEdit::setText);
    // An item clicked is copied even when it is the one the box shows.
    connect(cmbSsXm_, &QComboBox::activated, this, [this] { txtssXm_->setText(cmbSsXm_->currentText()); });
    // The plan review setting is kept but never shown.
    cmbShLc_ = new QComboBox;
    cmbShLc_->setObjectName(QStringLiteral("CmbShLc"));
    cmbShLc_->setEditable(true);
    cmbShLc_->addItems({QStringLiteral("需要审核"), QStringLiteral("不需要审核")});
    cmbShLc_->hide();
    for (int i = 0; i < 2; ++i) {
        txtRq_[i] = lineEdit(QStringLiteral("TxtRq%1").arg(i));
        txtRq_[i]->setMinimumWidth(dateBoxWidth(*txtRq_[i]));
        dtp_[i] = common::makeDatePicker(QStringLiteral("DTP%1").arg(i), txtRq_[i]);
        // Copies a picked date into the text box; the save reads the text box and not the picker.
        connect(dtp_[i], &QDateEdit::dateChanged, this, [this, i] { pickDate(i); });
    }

    auto* form = new QFormLayout;
    form->addRow(QStringLiteral("编号"), text1_[0]);
    form->addRow(QStringLiteral("工地名称"), text1_[1]);
    form->addRow(QStringLiteral("结构"), text1_[7]);
    auto* quantity = new QHBoxLayout;
    quantity->addWidget(text1_[8]);
    quantity->addWidget(cmbdw_);
    form->addRow(QStringLiteral("总工程量"), quantity);
    form->addRow(QStringLiteral("项目地址"), text1_[9]);
    static const char* const dateLabels[] = {"开始日期", "计划竣工日期"};
    for (int i = 0; i < 2; ++i) {
        auto* row = new QHBoxLayout;
        row->addWidget(txtRq_[i], 1);
        row->addWidget(dtp_[i]);
        form->addRow(QString::fromUtf8(dateLabels[i]), row);
    }
    auto* budget = new QHBoxLayout;
    budget->addWidget(text1_[10]);
    budget->addWidget(new QLabel(QStringLiteral("元")));
    form->addRow(QStringLiteral("总预算金额"), budget);
    auto* project = new QHBoxLayout;
    project->addWidget(txtssXm_, 1);
    project->addWidget(cmbSsXm_, 1);
    form->addRow(QStringLiteral("所属工程项目"), project);
    form->addRow(QStringLiteral("材料入库流程设置"), cmbRkLc_);
    form->addRow(new QLabel(QStringLiteral("工地预算设置")));
    static const char* const budgets[] = {"工地材料总预算", "工地人工费总预算", "工地机械费总预算",
                                          "工地其它直接和间接费总预算"};
    for (int i = 0; i < 4; ++i) {
        auto* row = new QHBoxLayout;
        // These boxes belong to the txtxm_ array of the project page, so code that clears all of
        // txtxm_ also empties a site's budgets.
        row->addWidget(txtxm_[13 + i]);
        row->addWidget(new QLabel(QStringLiteral("元")));
        form->addRow(QString::fromUtf8(budgets[i]), row);
    }

    cmdSh_ = new QPushButton(QStringLiteral("设置系统功能审核级别"));
    cmdSh_->setObjectName(QStringLiteral("CmdSh"));
    cmdSh_->setAutoDefault(false);
    connect(cmdSh_, &QPushButton::clicked, this, &SitesWindow::openReviewLevels);
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(commandButton(0, QStringLiteral("添加")));
    buttons->addWidget(commandButton(1, QStringLiteral("保存")));
    buttons->addWidget(commandButton(9, QStringLiteral("删除")));
    buttons->addWidget(commandButton(14, QStringLiteral("刷新")));
    auto* layout = new QVBoxLayout(page);
    layout->addWidget(entryFields(form));
    // The two hidden widgets sit in the layout only to get a parent. They still hold the values
    // loaded from the site, and siteForm sends those back at a save; without that, saving would
    // lose the stored floor count and review setting.
    layout->addWidget(text1_[5]);
    layout->addWidget(cmbShLc_);
    layout->addWidget(cmdSh_);
    layout->addStretch();
    layout->addLayout(buttons);

    for (QLineEdit* edit : {text1_[1], text1_[5], text1_[7], text1_[8], text1_[9], text1_[10], txtRq_[0], txtRq_[1]})
        edit->setProperty("focusShade", true);
    cmbRkLc_->setProperty("focusShade", true);
    // One filter serves both jobs: shading on focus and refusing keys that are not numeric. A box
    // without the matching property passes through it unchanged.
    for (QObject* watched : std::initializer_list<QObject*>{text1_[1], text1_[5], text1_[7], text1_[8], text1_[9],
                                                            text1_[10], txtRq_[0], txtRq_[1], cmbRkLc_})
        watched->installEventFilter(this);
    // Picks up txtxm_[9] to txtxm_[16], the boxes that were given the property in
    // buildProjectPage.
    for (QLineEdit* edit : txtxm_)
        if (edit->property("numberFilter").isValid())
            edit->installEventFilter(this);
    return page;
}

// Builds the three panels for units, pickers and stages. A row click opens an entry for editing,
// copies the row into the panel's boxes, turns on that panel's buttons and puts the cursor in the
// name box. A unit row also loads the pickers of that unit.
QWidget* SitesWindow::buildPanels()
{
    auto* panels = new QWidget;
    fgd1_[1] = panelGrid(QStringLiteral("Fgd11"), kUnitHeaders, {800, 2800});
    fgd1_[2] = panelGrid(QStringLiteral("Fgd12"), kPickerHeaders, {800, 2100});
    fgd1_[3] = panelGrid(QStringLiteral("Fgd13"), kStageHeaders, {800, 2600});
    connect(fgd1_[1], &QTableWidget::cellClicked, this, [this] {
        // The mode is set first because setFocus has no effect on a field that is still disabled.
        setMode(EditMode::Edit);
        loadUnitPickers();
        enable({3, 4, 10}, true);
        text1_[3]->setFocus();
    });
    connect(fgd1_[2], &QTableWidget::cellClicked, this, [this] {
        setMode(EditMode::Edit);
        showPickerRow();
        enable({6, 7, 11}, true);
        text1_[4]->setFocus();
    });
    connect(fgd1_[3], &QTableWidget::cellClicked, this, [this] {
        setMode(EditMode::Edit);
        showStageRow();
        enable({12, 13, 15}, true);
        text1_[12]->setFocus();
    });
    // Numbers are given by the window and never typed.
    for (int i : {2, 6, 11})
        text1_[i]->setReadOnly(true);

    // Lays out one panel: the grid, a number and a name box, three buttons and an optional note.
    // The field group must be a direct child of the group box, because settle finds the panel as
    // the parent of the group.
    auto panel = [this](const QString& title, QTableWidget* grid, QLineEdit* number, const QString& nameLabel,
                        QLineEdit* name, std::initializer_list<int> buttons, const QString& note) {
        auto* box = new QGroupBox(title);
        auto* form = new QFormLayout;
        form->addRow(QStringLiteral("编号"), number);
        form->addRow(nameLabel, name);
        auto* row = new QHBoxLayout;
        static const QString captions[] = {QStringLiteral("添加"), QStringLiteral("保存"), QStringLiteral("删除")};
        int i = 0;
        // Captions go by position, so a panel lists its button numbers in the order add, save,
        // delete and gives no more than three. For the units, {3, 4, 10} makes 3 add, 4 save and
        // 10 delete.
        for (int index : buttons)
            row->addWidget(commandButton(index, captions[i++]));
        auto* layout = new QVBoxLayout(box);
        layout->addWidget(grid, 1);
        layout->addWidget(entryFields(form));
        layout->addLayout(row);
        if (!note.isEmpty()) {
            auto* label = new QLabel(note);
            label->setWordWrap(true);
            layout->addWidget(label);
        }
        return box;
    };
    auto* top = new QHBoxLayout;
    top->addWidget(panel(QStringLiteral("领料单位或领料部门设置"), fgd1_[1], text1_[2], QStringLiteral("领料单位"),
                         text1_[3], {3, 4, 10}, QStringLiteral("注：这里的分包商与分包合同中的乙方相对应")));
    top->addWidget(panel(QStringLiteral("领料人设置"), fgd1_[2], text1_[6], QStringLiteral("姓名"), text1_[4],
                         {6, 7, 11}, {}));
    auto* layout = new QVBoxLayout(panels);
    layout->addLayout(top, 1);
    layout->addWidget(panel(QStringLiteral("分部工程或进度设置"), fgd1_[3], text1_[11], QStringLiteral("名称"),
                            text1_[12], {12, 13, 15},
                            QStringLiteral("注意：在材料出库和原材料使用直观图，成本统计中将使用到，便于统计和查询每个进度材料的使用量。")),
                      1);
    return panels;
}

// Handles three things for watched widgets: refilling the project list, shading the focused field
// and filtering typed keys. A refused key is consumed here; any other event goes on to QDialog.
bool SitesWindow::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::FocusIn && watched == cmbSsXm_) {
        // The focus coming back from the box's own drop-down (or a message)
        // is no new entry: a refill then would drop the item just chosen.
        if (common::isUsersFocusMove(*event))
            refillProjectList();
    }
    if ((event->type() == QEvent::FocusIn || event->type() == QEvent::FocusOut)
        && watched->property("focusShade").toBool())
        common::shadeForFocus(static_cast<QWidget*>(watched), event->type() == QEvent::FocusIn);
    if (event->type() == QEvent::KeyPress && watched->property("numberFilter").isValid()) {
        const auto* key = static_cast<QKeyEvent*>(event);
        const QString typed = key->text();
        // The property holds the enum as an int, stored when the page was built.
        const auto filter = NumberFilter(watched->property("numberFilter").toInt());
        // A shortcut (Ctrl+V, Ctrl+A) is no key typed: a pasted text is read at the save.
        const bool control = typed.isEmpty() || typed.at(0).unicode() < 0x20 || typed.at(0).unicode() == 0x7f
                             || (key->modifiers() & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier));
        // The empty text of an arrow or function key counts as control and is tested first, so
        // at(0) is never called on an empty string. In the floor box "3" passes and "." is
        // refused; in a budget box "." passes unless refusesFigureKey turns it down; a letter is
        // refused in both.
        const bool accepted = control || typed.at(0).isDigit()
            || (filter == NumberFilter::Decimal && typed == QStringLiteral(".")
                && !common::refusesFigureKey(*static_cast<QLineEdit*>(watched), *static_cast<QKeyEvent*>(event)));
        if (!accepted) {
            prompter_.tell(QStringLiteral("必须为数字"));
            // Returning true stops the key from reaching the box.
            return true;
        }
    }
    return QDialog::eventFilter(watched, event);
}

void SitesWindow::refillProjectList()
{
    // Every project, finished ones too, as the database has them now.
    const QString current = cmbSsXm_->currentText();
    QStringList names;
    if (!common::tryDb([&] { names = store_.projectNames(); }))
        return;  // the list keeps what it has
    // Without the blocker, clear would send an empty text through currentTextChanged and wipe
    // txtssXm_, and with it the project chosen for the site.
    const QSignalBlocker block(cmbSsXm_);
    cmbSsXm_->clear();
    cmbSsXm_->addItems(names);
    // Puts back what the box showed, even when that name is no longer among the projects.
    setComboText(cmbSsXm_, current);
}

// Wraps a form in a widget of its own and registers it, so that setMode can switch the whole group
// with one call. settle relies on this nesting: a field's parent is this widget, and the parent of
// that is the page or panel.
QWidget* SitesWindow::entryFields(QLayout* form)
{
    auto* fields = new QWidget;
    form->setContentsMargins(0, 0, 0, 0);
    fields->setLayout(form);
    entryFields_.push_back(fields);
    return fields;
}

// The fields take input only while an entry is open (after a 添加 or a
// click on a node or a row), and only those of that entry where it has
// fields of its own (a project shown): with none open a save stores
// nothing, and what was typed would be lost without a word.
void SitesWindow::setMode(EditMode mode, const QWidget* onlyFields)
{
    // The saves pass mode_ to the stores, which is how a store knows a new entry from a changed
    // one.
    mode_ = mode;
    // With no onlyFields, every registered group opens or closes together. Given projectFields_,
    // that group opens and the site and panel groups close.
    for (QWidget* fields : entryFields_)
        fields->setEnabled(mode != EditMode::None && (!onlyFields || fields == onlyFields));
}

// Each number must belong to a button already made by commandButton, since the array entry is used
// without a check.
void SitesWindow::enable(std::initializer_list<int> buttons, bool on)
{
    for (int index : buttons)
        command1_[index]->setEnabled(on);
}

void SitesWindow::pickDate(int index)
{
    // Writes year, month and day in ISO form, the same form setStartToday uses.
    txtRq_[index]->setText(dtp_[index]->date().toString(Qt::ISODate));
}

// Rebuilds the whole tree from the store and blanks the boxes of txtxm_, the site budgets
// included. Tree items held from before the call are deleted by it and must not be used
// afterwards.
void SitesWindow::refreshProjectTree()
{
    tree_->clear();
    auto* root = new QTreeWidgetItem(tree_, {QStringLiteral("项目工地目录树")});
    // The root has a prefix and no number, so nodeClicked gets an empty string from it.
    root->setData(0, kKeyRole, QStringLiteral("Bh"));
    root->setData(0, kKindRole, RootNode);
    // A tree that cannot be read shows its root; the next refresh tries again.
    for (const ProjectNode& project : common::readOr([&] { return store_.projectTree(); }, {})) {
        auto* node = new QTreeWidgetItem(root, {project.name});
        node->setData(0, kKeyRole, QStringLiteral("bh") + project.number);
        node->setData(0, kKindRole, ProjectNodeKind);
        for (const SiteNode& site : project.sites) {
            auto* leaf = new QTreeWidgetItem(node, {site.name});
            leaf->setData(0, kKeyRole, QStringLiteral("bh%1").arg(site.number));
            leaf->setData(0, kKindRole, SiteNodeKind);
        }
    }
    for (QLineEdit* edit : txtxm_)
        edit->clear();
    root->setExpanded(true);
    // The boxes were just emptied by code; this makes their blank state the one that later input
    // is compared with.
    common::markEntryUnchanged(*this);
}

// What the page or box of `field` shows now (just started, loaded or
// stored) is no entry of the user's.
void SitesWindow::settle(QWidget* field)
{
    // The page or panel around the field's form: its list as well.
    QWidget* form = field->parentWidget();
    // Goes two levels up from the field: first to the group made by entryFields, then to the page
    // or panel around it.
    common::markEntryUnchanged(*form->parentWidget());
}

// Blanks the headers as well as the rows, so that with no site chosen a panel shows no column
// titles. fillGrid sets them again.
void SitesWindow::clearGrid(QTableWidget* grid)
{
    grid->setRowCount(0);
    grid->setHorizontalHeaderLabels({QString(), QString()});
}

void SitesWindow::fillGrid(QTableWidget* grid, const QStringList& headers, const std::vector<NumberedName>& rows)
{
    // Removing every row first drops the old items and the current row, so a selection from the
    // previous list does not carry over to a new row at the same place.
    grid->setRowCount(0);
    grid->setHorizontalHeaderLabels(headers);
    grid->setRowCount(int(rows.size()));
    for (int r = 0; r < int(rows.size()); ++r) {
        grid->setItem(r, 0, new QTableWidgetItem(QString::number(rows[size_t(r)].number)));
        grid->setItem(r, 1, new QTableWidgetItem(rows[size_t(r)].name));
    }
}

// Empties both pages and the three grids before anything is read, so no value of the node shown
// before can remain beside those of the new one.
void SitesWindow::nodeClicked(QTreeWidgetItem* item)
{
    currentProjectNo_.clear();
    for (QLineEdit* edit : txtxm_)
        edit->clear();
    clearSiteFields();
    // The name of an existing site is locked here; newSite opens the box, and so does saveSite
    // once an entry has ended.
    text1_[1]->setEnabled(false);
    for (int i = 1; i <= 3; ++i)
        clearGrid(fgd1_[i]);
    // Drops the prefix: "bh7" gives "7", and the root's "Bh" gives an empty string.
    currentProjectNo_ = item->data(0, kKeyRole).toString().mid(2);
    // A failed read leaves the page with what was filled so far.
    common::tryDb([&] {
        if (item->data(0, kKindRole).toInt() == SiteNodeKind)
            loadSitePage(currentProjectNo_, item->text(0));
        else
            loadProjectPage(currentProjectNo_, item->text(0));
    });
    // Runs after a failed read as well, so whatever the page shows by then counts as unchanged.
    common::markEntryUnchanged(*this);
}

// Shows the number and name from the tree at once, then adds the stored fields if the project is
// found. Only a project that was found turns on the delete button.
void SitesWindow::loadProjectPage(const QString& number, const QString& text)
{
    txtxm_[0]->setText(number);
    txtxm_[1]->setText(text);
    if (const auto form = store_.loadProject(number)) {
        // A box has the same index as its field in ProjectForm, so the enum and the order of the
        // boxes must change together.
        for (int i = ProjectForm::Client; i < ProjectForm::FieldCount; ++i)
            txtxm_[i]->setText(form->fields[i]);
        enable({8}, true);
    }
    tabs_->setCurrentIndex(0);
    // Opens the project's group alone, because no site is chosen for the site page or the panels
    // to work on.
    setMode(EditMode::Edit, projectFields_);
}

// Shows the number and name from the tree and opens the fields, then reads the rest. If the site
// is not found, the other boxes and the grids stay as nodeClicked left them, which is empty.
void SitesWindow::loadSitePage(const QString& number, const QString& text)
{
    text1_[0]->setText(number);
    text1_[1]->setText(text);
    setMode(EditMode::Edit);
    tabs_->setCurrentIndex(1);
    const auto form = store_.loadSite(number.toInt());
    if (!form)
        return;
    const SiteForm& f = *form;
    text1_[5]->setText(f[SiteForm::Floors]);
    text1_[7]->setText(f[SiteForm::Structure]);
    text1_[8]->setText(f[SiteForm::Quantity]);
    text1_[9]->setText(f[SiteForm::Address]);
    txtRq_[0]->setText(f[SiteForm::Start]);
    txtRq_[1]->setText(f[SiteForm::End]);
    text1_[10]->setText(f[SiteForm::Budget]);
    setComboText(cmbRkLc_, f[SiteForm::ReceiptFlow]);
    setComboText(cmbShLc_, f[SiteForm::PlanReviewFlow]);
    setComboText(cmbdw_, f[SiteForm::Unit]);
    for (int i = 0; i < 4; ++i)
        txtxm_[13 + i]->setText(f.fields[SiteForm::MaterialBudget + i]);
    setComboText(cmbSsXm_, f[SiteForm::ProjectName]);
    // Set directly as well, so the box that siteForm reads does not depend on the combo box
    // reporting a change.
    txtssXm_->setText(f[SiteForm::ProjectName]);
    // Reads the site number from text1_[0], so it must come after that box has been filled.
    loadSiteUnitsAndStages();
}

// Clears the site page's own boxes. The panel boxes are left to loadSiteUnitsAndStages, and the
// four budgets to the callers, since those live in txtxm_.
void SitesWindow::clearSiteFields()
{
    for (int i : {0, 1, 5, 7, 8, 9, 10})
        text1_[i]->clear();
    for (QLineEdit* edit : txtRq_)
        edit->clear();
    // An empty text matches no item of the fixed lists, so the boxes end with nothing selected and
    // a blank edit line.
    for (QComboBox* combo : {cmbRkLc_, cmbSsXm_, cmbShLc_, cmbdw_})
        setComboText(combo, QString());
    txtssXm_->clear();
}

void SitesWindow::setStartToday()
{
    // Takes the day from the database server, so a wrong clock on the workstation does not change
    // the proposed start date.
    txtRq_[0]->setText(db_.serverToday().toString(Qt::ISODate));
}

// Copies the boxes as typed, box i to field i. The texts are not checked here; saveProject calls
// figuresRead before it builds the form.
ProjectForm SitesWindow::projectForm() const
{
    ProjectForm form;
    for (int i = 0; i < ProjectForm::FieldCount; ++i)
        form.fields[i] = txtxm_[i]->text();
    return form;
}

// Collects the site from boxes spread over text1_, txtxm_, the dates and the combo boxes, the two
// hidden ones included. A field added to the form needs a line here and one in loadSitePage, or a
// save would send it empty.
SiteForm SitesWindow::siteForm() const
{
    SiteForm form;
    form[SiteForm::Number] = text1_[0]->text();
    form[SiteForm::Name] = text1_[1]->text();
    form[SiteForm::Floors] = text1_[5]->text();
    form[SiteForm::Structure] = text1_[7]->text();
    form[SiteForm::Quantity] = text1_[8]->text();
    form[SiteForm::Unit] = cmbdw_->currentText();
    form[SiteForm::Address] = text1_[9]->text();
    form[SiteForm::Start] = txtRq_[0]->text();
    form[SiteForm::End] = txtRq_[1]->text();
    form[SiteForm::Budget] = text1_[10]->text();
    form[SiteForm::ReceiptFlow] = cmbRkLc_->currentText();
    form[SiteForm::PlanReviewFlow] = cmbShLc_->currentText();
    // Read from the mirror box and not from cmbSsXm_ itself.
    form[SiteForm::ProjectName] = txtssXm_->text();
    for (int i = 0; i < 4; ++i)
        form.fields[SiteForm::MaterialBudget + i] = txtxm_[13 + i]->text();
    return form;
}

// Turns the outcome of a save into a message and returns whether the caller may go on. A failure
// gets a warning and leaves the focus alone. A refusal gets a plain message and moves the focus to
// the field it names, if fieldWidget knows a widget for it.
bool SitesWindow::saved(const common::SaveOutcome& outcome,
                        const std::function<QWidget*(const QString&)>& fieldWidget)
{
    if (outcome.saved())
        return true;
    if (outcome.status == common::SaveOutcome::Status::Failed) {
        prompter_.tell(outcome.refusal.message, platform::MessageIcon::Warning);
        return false;
    }
    prompter_.tell(outcome.refusal.message);
    if (!outcome.refusal.field.isEmpty())
        if (QWidget* widget = fieldWidget(outcome.refusal.field))
            widget->setFocus();
    return false;
}

// The counterpart of saved for writes that have no field to return to, such as the deletions: the
// message is shown as a warning, and the caller stops on false.
bool SitesWindow::written(const common::WriteOutcome& outcome)
{
    if (!outcome.ok)
        prompter_.tell(outcome.refusal.message, platform::MessageIcon::Warning);
    return outcome.ok;
}

bool SitesWindow::askToContinue(const QString& title)
{
    return prompter_.ask(title, kContinue);
}

// Carries out the button with this number. Handlers also call it to start the next entry after a
// save; that inner call reports its own failed read, so the finished save around it is not taken
// for a failure.
void SitesWindow::runCommand(int index)
{
    using Branch = void (SitesWindow::*)();
    // The place in the table is the button number: 5 is saveProject, 14 is refreshSitePage and 16
    // is refreshProjectPage. A handler inserted in the middle would shift every button after it.
    static const Branch branches[17] = {
        &SitesWindow::newSite,     &SitesWindow::saveSite,     &SitesWindow::newProject,  &SitesWindow::newUnit,
        &SitesWindow::saveUnit,    &SitesWindow::saveProject,  &SitesWindow::newPicker,   &SitesWindow::savePicker,
        &SitesWindow::deleteProject, &SitesWindow::deleteSite, &SitesWindow::deleteUnit,  &SitesWindow::deletePicker,
        &SitesWindow::newStage,    &SitesWindow::saveStage,    &SitesWindow::refreshSitePage, &SitesWindow::deleteStage,
        &SitesWindow::refreshProjectPage};
    if (index < 0 || index >= 17)
        return;
    // The reads of a command (lists, previews) that fail end it with a
    // plain message; its writes answer for themselves.
    if (!common::tryDb([&] { (this->*branches[index])(); }))
        prompter_.tell(common::kReadFailed, platform::MessageIcon::Warning);
}

// Starts a new site with a proposed number and today's date as its start. Adding and deleting are
// switched off while the entry is open, and saving is switched on.
void SitesWindow::newSite()
{
    setMode(EditMode::New);
    clearSiteFields();
    // clearSiteFields does not touch the budgets, so those of the last site shown are emptied
    // here.
    for (QLineEdit* edit : {txtxm_[13], txtxm_[14], txtxm_[15], txtxm_[16]})
        edit->clear();
    text1_[1]->setEnabled(true);
    setStartToday();
    enable({1}, true);
    enable({0, 9}, false);
    // Only a proposal: after the insert, saveSite replaces it with the number the store reports.
    text1_[0]->setText(QString::number(store_.nextSiteNumber()));
    text1_[1]->setFocus();
    // Comes last, so that the proposed number and date do not count as something the user typed.
    settle(text1_[1]);
}

// Checks the figures, saves the site and, for a new one, offers to assign it to the current user.
// Then it either starts the next site or ends the entry and reloads the tree.
void SitesWindow::saveSite()
{
    if (!common::figuresRead(prompter_, *this))
        return;
    // Taken once before the save, so the name used later for the user's assignment is the one that
    // was stored, whatever the boxes show by then.
    const SiteForm form = siteForm();
    // Remembered here because the steps that depend on it run after the store has answered.
    const bool inserting = mode_ == EditMode::New;
    const common::SaveOutcome outcome = common::saveEntry(*this, prompter_, [&] { return store_.saveSite(mode_, form); });
    const bool stored = saved(outcome, [this](const QString& field) -> QWidget* {
        switch (SiteForm::fieldOf(field)) {
        case SiteForm::Name: return text1_[1];
        case SiteForm::Start: return txtRq_[0];
        case SiteForm::End: return txtRq_[1];
        case SiteForm::ReceiptFlow: return cmbRkLc_;
        // Goes to the combo box because the mirror box beside it is disabled and cannot take the
        // focus.
        case SiteForm::ProjectName: return cmbSsXm_;
        case SiteForm::Structure: return text1_[7];
        case SiteForm::Address: return text1_[9];
        case SiteForm::Unit: return cmbdw_;
        default: return nullptr;
        }
    });
    if (!stored)
        return;
    if (inserting) {
        text1_[0]->setText(outcome.number);
        // The store is asked to write only after a yes. If that write fails, written has already
        // shown the reason and the handler ends.
        if (prompter_.ask(appTitle(), QStringLiteral("是否让当前用户管理该工地？"))
            && !written(store_.addSiteToUser(form[SiteForm::Name])))
            return;
    }
    if (askToContinue(appTitle())) {
        // Starts newSite through the dispatcher, so a failed read of the next number is reported
        // there.
        runCommand(0);
        return;
    }
    // 否 to going on: the entry has ended.
    setMode(EditMode::None);
    enable({0, 1}, true);
    enable({9}, false);
    clearSiteFields();
    text1_[1]->setEnabled(true);
    setStartToday();
    // Makes a new or changed site appear in the tree and also empties the four budget boxes.
    refreshProjectTree();
}

// Opens an empty entry for a project. Unlike a site, a project gets no proposed number, so its
// number box is enabled and takes the focus.
void SitesWindow::newProject()
{
    setMode(EditMode::New);
    for (int i = 0; i <= ProjectForm::Builder; ++i)
        txtxm_[i]->clear();
    enable({2, 8}, false);
    txtxm_[0]->setEnabled(true);
    txtxm_[0]->setFocus();
    settle(txtxm_[0]);
}

void SitesWindow::saveProject()
{
    if (!common::figuresRead(prompter_, *this))
        return;
    const bool inserting = mode_ == EditMode::New;
    const common::SaveOutcome outcome = common::saveEntry(*this, prompter_, [&] { return store_.saveProject(mode_, projectForm()); });
    const bool stored = saved(outcome, [this](const QString& field) -> QWidget* {
        const int index = ProjectForm::fieldOf(field);
        // The field's index is also the box's index; a name that ProjectForm does not know gives a
        // negative index and no focus change.
        return index < 0 ? nullptr : txtxm_[index];
    });
    if (!stored)
        return;
    if (inserting) {
        // Its question already says the new project was saved.
        if (askToContinue(appTitle())) {
            runCommand(2);
            return;
        }
        // 否 to going on: the entry has ended, and 添加 starts the next.
        setMode(EditMode::None);
        // Turns adding back on, which newProject had switched off, and leaves deleting off until a
        // project is loaded again.
        enable({2, 5}, true);
        enable({8}, false);
    } else {
        prompter_.tell(QStringLiteral("项目保存成功！"));
    }
    // Reached after a changed project too, since its name in the tree may differ now.
    refreshProjectTree();
}

// Deletes a project together with its sites. It must be found in the store, then the operation
// password is asked for, then a confirmation; giving up at either prompt ends the handler before
// anything is deleted.
void SitesWindow::deleteProject()
{
    const QString number = trimmed(txtxm_[0]);
    // The number box can hold any typed text, so the project is looked up again and not assumed to
    // be the one last clicked.
    if (number.isEmpty() || !store_.loadProject(number)) {
        prompter_.tell(QStringLiteral("请先在目录树中选择要删除的工程项目！"));
        return;
    }
    const std::optional<QString> password =
        admin::askOperationPasswordText(db_, prompter_, admin::guarded::kDeleteProject, this);
    if (!password)
        return;
    if (!prompter_.confirm(QStringLiteral("您将删除该项目以及该项目下的所有工地在本软件上的所有信息，删除后将不可恢复，"
                                          "请慎用，您确定要删除吗？")))
        return;
    // The password goes along to the store with the number.
    const auto outcome = store_.deleteProject(number, *password);
    // Each site has a result of its own, so these messages come first, even when the project
    // itself is then refused.
    if (outcome)
        for (const admin::SiteDeletion& site : outcome->sites)
            prompter_.tell(admin::siteDeletionMessage(site));
    // A refusal carries its own wording; the general failure message below is for no outcome at
    // all, or for a project that was not deleted without a reason given.
    if (outcome && !outcome->refusal.isEmpty()) {
        prompter_.tell(outcome->refusal);
        return;
    }
    if (!outcome || !outcome->projectDeleted) {
        prompter_.tell(QStringLiteral("工程项目删除失败！请稍后再试"), platform::MessageIcon::Warning);
        return;
    }
    refreshProjectTree();
}

// Follows the same steps as deleteProject for a single site: lookup, password, confirmation,
// deletion. Afterwards it clears the page and reloads the panels and the tree.
void SitesWindow::deleteSite()
{
    const int number = numberIn(text1_[0]);
    if (trimmed(text1_[0]).isEmpty() || !store_.loadSite(number)) {
        prompter_.tell(QStringLiteral("请先在目录树中选择要删除的工地！"));
        return;
    }
    const std::optional<QString> password =
        admin::askOperationPasswordText(db_, prompter_, admin::guarded::kDeleteSite, this);
    if (!password)
        return;
    if (!prompter_.confirm(QStringLiteral("您将删除该工地在本软件上的所有信息，删除后将不可恢复，请慎用，您确定要删除吗？")))
        return;
    if (const auto outcome = store_.deleteSite(number, *password))
        prompter_.tell(admin::siteDeletionMessage(*outcome));
    // Empties the number box first, because the reloads below take the site number from it and
    // would otherwise ask for the deleted site again. The number used for the deletion was copied
    // before.
    clearSiteFields();
    showPickerRow();
    loadUnitPickers();
    loadSiteUnitsAndStages();
    refreshProjectTree();
}

// Drops what the site page shows, makes adding and saving available again and reads the tree anew.
// It leaves mode_ as it was.
void SitesWindow::refreshSitePage()
{
    clearSiteFields();
    enable({0, 1}, true);
    refreshProjectTree();
}

void SitesWindow::refreshProjectPage()
{
    for (int i = 0; i <= ProjectForm::OtherBudget; ++i)
        txtxm_[i]->clear();
    enable({2, 5, 8}, true);
    refreshProjectTree();
}

// Fills the panels for the site in text1_[0] and keeps its number in currentSiteNo_, which the new
// and save handlers of the panels use. The picker grid gets its headers but no rows, since pickers
// belong to a unit and none is chosen yet.
void SitesWindow::loadSiteUnitsAndStages()
{
    for (int i : {2, 3, 4, 6, 11, 12})
        text1_[i]->clear();
    currentSiteNo_ = numberIn(text1_[0]);
    fillGrid(fgd1_[1], kUnitHeaders, units_.units(currentSiteNo_));
    fillGrid(fgd1_[2], kPickerHeaders, {});
    fillGrid(fgd1_[3], kStageHeaders, units_.stages(currentSiteNo_));
    enable({0, 1, 9}, true);
    // One box from each panel is enough, because settle marks the whole panel around it.
    for (QLineEdit* box : {text1_[2], text1_[6], text1_[11]})
        settle(box);
}

// Copies the current unit row into its boxes and lists that unit's pickers. With no current row,
// the number already in the box decides. A failed read of the pickers leaves the list empty and
// does not end the calling handler.
void SitesWindow::loadUnitPickers()
{
    currentUnitNo_ = 0;
    const int row = fgd1_[1]->currentRow();
    if (row >= 0 && fgd1_[1]->item(row, 1)) {
        text1_[2]->setText(fgd1_[1]->item(row, 0)->text());
        text1_[3]->setText(fgd1_[1]->item(row, 1)->text());
    }
    // Read back from the box and not from the row, so it also holds when no row was current.
    currentUnitNo_ = numberIn(text1_[2]);
    text1_[6]->clear();
    text1_[4]->clear();
    fillGrid(fgd1_[2], kPickerHeaders,
             common::readOr([&] { return units_.pickers(numberIn(text1_[0]), currentUnitNo_); }, {}));
    // Both panels are settled, since a change of unit rewrites the boxes of the unit and of the
    // picker.
    settle(text1_[2]);
    settle(text1_[6]);
}

// Copies the current picker row into its boxes; with no current row, or a row without items, the
// boxes keep what they have.
void SitesWindow::showPickerRow()
{
    const int row = fgd1_[2]->currentRow();
    if (row < 0 || !fgd1_[2]->item(row, 1))
        return;
    text1_[6]->setText(fgd1_[2]->item(row, 0)->text());
    text1_[4]->setText(fgd1_[2]->item(row, 1)->text());
    settle(text1_[6]);
}

void SitesWindow::showStageRow()
{
    const int row = fgd1_[3]->currentRow();
    if (row < 0 || !fgd1_[3]->item(row, 1))
        return;
    text1_[11]->setText(fgd1_[3]->item(row, 0)->text());
    text1_[12]->setText(fgd1_[3]->item(row, 1)->text());
    settle(text1_[11]);
}

void SitesWindow::newUnit()
{
    setMode(EditMode::New);
    // Numbers are counted within the current site, so a site must have been loaded before.
    text1_[2]->setText(QString::number(units_.nextUnitNumber(currentSiteNo_)));
    text1_[3]->clear();
    text1_[3]->setFocus();
    settle(text1_[2]);
}

// Saves the unit under the current site. A refusal that names a field moves the focus to the name
// box whichever field it is, because the number cannot be typed.
void SitesWindow::saveUnit()
{
    if (!saved(common::saveEntry(*this, prompter_, [&] { return units_.saveUnit(mode_, currentSiteNo_, numberIn(text1_[2]), text1_[3]->text()); }),
               [this](const QString&) { return text1_[3]; }))
        return;
    // Comes before the question because it clears the panel boxes; after newUnit it would wipe the
    // number just proposed.
    loadSiteUnitsAndStages();
    if (askToContinue(appTitle())) {
        runCommand(3);
        return;
    }
    enable({3, 4}, true);
    enable({10}, false);
}

// Does nothing when no unit is shown. The site and unit numbers are taken from the boxes.
void SitesWindow::deleteUnit()
{
    if (trimmed(text1_[2]).isEmpty())
        return;
    if (!written(units_.deleteUnit(numberIn(text1_[0]), numberIn(text1_[2]))))
        return;
    // May copy the old row back into the boxes, as the unit grid has not been reloaded yet; the
    // next call reloads the grid and clears them.
    loadUnitPickers();
    loadSiteUnitsAndStages();
    showPickerRow();
}

// A picker belongs to a unit, so without a unit number and name it only shows a message and leaves
// the mode unchanged.
void SitesWindow::newPicker()
{
    if (trimmed(text1_[2]).isEmpty() || trimmed(text1_[3]).isEmpty()) {
        prompter_.tell(SiteUnitsStore::kNoUnit);
        return;
    }
    setMode(EditMode::New);
    // Counted within the site and the unit; loadUnitPickers must have set the unit number.
    text1_[6]->setText(QString::number(units_.nextPickerNumber(currentSiteNo_, currentUnitNo_)));
    text1_[4]->setFocus();
    settle(text1_[6]);
}

void SitesWindow::savePicker()
{
    if (!saved(common::saveEntry(*this, prompter_, [&] { return units_.savePicker(mode_, currentSiteNo_, currentUnitNo_, numberIn(text1_[6]), text1_[4]->text()); }),
               [this](const QString&) { return text1_[4]; }))
        return;
    // Reloads only the pickers, so the unit stays chosen and the next picker goes to the same one.
    loadUnitPickers();
    if (askToContinue(platform::kPromptTitle)) {
        runCommand(6);
        return;
    }
    enable({6, 7}, true);
    enable({11}, false);
}

// Needs all three numbers, since a picker is identified by its site, its unit and its own number.
void SitesWindow::deletePicker()
{
    if (trimmed(text1_[6]).isEmpty())
        return;
    if (!written(units_.deletePicker(numberIn(text1_[0]), numberIn(text1_[2]), numberIn(text1_[6]))))
        return;
    loadUnitPickers();
}

// Works like newUnit, but stages hang directly on the site and no unit has to be chosen.
void SitesWindow::newStage()
{
    setMode(EditMode::New);
    text1_[11]->setText(QString::number(units_.nextStageNumber(currentSiteNo_)));
    text1_[12]->clear();
    text1_[12]->setFocus();
    settle(text1_[11]);
}

void SitesWindow::saveStage()
{
    if (!saved(common::saveEntry(*this, prompter_, [&] { return units_.saveStage(mode_, currentSiteNo_, numberIn(text1_[11]), text1_[12]->text()); }),
               [this](const QString&) { return text1_[12]; }))
        return;
    // Clears the stage boxes and lists the saved stage; as in saveUnit, it has to come before the
    // next entry is started.
    loadSiteUnitsAndStages();
    if (askToContinue(appTitle())) {
        runCommand(12);
        return;
    }
    enable({12, 13}, true);
    enable({15}, false);
}

void SitesWindow::deleteStage()
{
    if (trimmed(text1_[11]).isEmpty())
        return;
    if (!written(units_.deleteStage(numberIn(text1_[0]), numberIn(text1_[11]))))
        return;
    loadSiteUnitsAndStages();
}

// Opens the review level window for users who have function 4 and tells the others that they lack
// the right.
void SitesWindow::openReviewLevels()
{
    if (!session_.hasFunction(4)) {
        prompter_.tell(QStringLiteral("您没有该功能设置权限！如果疑问请咨询软件负责人！"));
        return;
    }
    // The opener is passed in by the creator of the window and may be empty; calling an empty one
    // would throw, so the button then does nothing.
    if (openWindow_)
        openWindow_(names::window::kReviewLevels);
}

} // namespace masterdata
