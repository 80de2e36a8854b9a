/*
 * Runs a report's condition window from a declaration: it builds the boxes, dates and options,
 * fills a work table from them and prints it. build makes the widgets once, and applyMode then
 * gives them the captions and lists of a mode. The run button calls BuildReportTable, which goes
 * through ReportTables or the declaration's own fill and leaves its result in last_; ShowReport
 * prints from last_, so it must follow a successful build. The free functions before the class
 * prepare the box declarations, whose SQL and parameter names refillOnFocus and listParams resolve
 * later.
 */
#include "ui/report_frame.h"

#include "common/lookups.h"
#include "common/number_format.h"
#include "common/read_or.h"
#include "common/session.h"
#include "platform/db/db.h"
#include "platform/prompter.h"
#include "platform/report/report.h"
#include "ui/date_dialog.h"
#include "ui/enter_walk.h"
#include "ui/fill_from_sql.h"
#include "ui/paper_choice_dialog.h"
#include "ui/wait_cursor.h"
#include "ui/widgets.h"
#include "ui/window_registry.h"

#include <algorithm>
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

namespace common {

namespace {

QPushButton* pickerButton(const QString& name)
{
    auto* button = new QPushButton(QStringLiteral("…"));
    button->setObjectName(name);
    button->setFixedWidth(button->fontMetrics().horizontalAdvance(QStringLiteral("……")) + 8);
    // A push button in a QDialog is auto-default unless told otherwise, and Enter in a field could
    // then press it.
    button->setAutoDefault(false);
    return button;
}

QPushButton* commandButton(const QString& name, const QString& caption)
{
    auto* button = new QPushButton(caption);
    button->setObjectName(name);
    button->setAutoDefault(false);
    return button;
}

// Gives 0 when no button is checked and also for an empty list. chosenLayout relies on the latter,
// as a report with one layout has no layout buttons; conditions must test for "none checked"
// itself.
int checkedIndex(const QList<QRadioButton*>& buttons)
{
    for (int i = 0; i < buttons.size(); ++i)
        if (buttons.at(i)->isChecked())
            return i;
    return 0;
}

} // namespace

QList<ReportBox> reportBoxes(std::span<const ReportBoxRow> rows, BlankBox blanks)
{
    QList<ReportBox> boxes;
    for (const ReportBoxRow& row : rows) {
        ReportBox box;
        box.objectName = QString::fromUtf8(row.objectName);
        box.caption = QString::fromUtf8(row.caption);
        box.column = QString::fromUtf8(row.column);
        box.blanks = blanks;
        box.list = row.list;
        box.listSql = QString::fromUtf8(row.listSql);
        boxes << box;
    }
    return boxes;
}

namespace {

// The number of the chosen site among the user's; an empty site, with
// siteMayBeEmpty, stands for every site of the user's. Binds the site twice,
// then the user's sites.
const QString kChosenSites = QStringLiteral(
    "SELECT 工地编号 FROM 工地名称 WHERE (CAST(? AS TEXT) = '' OR 工地名称 = ?) AND%1");

} // namespace

// Contractors of the chosen site come first (second column 0), then the trades of 工种 (1), in the
// order of their numbers. The arg call puts kChosenSites in place of %1, and that text brings a %1
// of its own, which stays until refillOnFocus puts in the user's site scope.
void listSiteDepartments(ReportBox& box, const QString& siteBox, bool siteMayBeEmpty)
{
    box.list = ReportBox::List::OnFocus;
    box.listSql = QStringLiteral("SELECT 承包商名称, 0, 工地编号, 承包商编号 FROM 承包商 WHERE 工地编号 IN (%1) "
                                 "UNION ALL SELECT 名称, 1, 0, 编号 FROM 工种 ORDER BY 2, 3, 4")
                      .arg(kChosenSites);
    // One name for each value in the order of the question marks: the site twice, then the values
    // of the site scope.
    box.listParams = {siteBox, siteBox, kSitesParams};
    // Needs set by an earlier call are dropped first, so a box whose site may be empty waits for
    // nothing.
    box.listNeeds.clear();
    if (siteMayBeEmpty)
        return;
    box.listNeeds = {siteBox};
    box.listNeedsMessage = ReportFrame::kNoSiteMessage;
    box.listNeedsFocus = true;
}

void listDepartmentPeople(ReportBox& box, const QString& siteBox, const QString& departmentBox,
                          const QString& needsMessage, bool siteMayBeEmpty)
{
    box.list = ReportBox::List::OnFocus;
    // Pickers are numbered per site, employees by a text: each keeps its
    // own order.
    box.listSql = QStringLiteral("SELECT 提货人姓名, 0, 工地编号, 提货人编号, '' FROM 提货人 WHERE 工地编号 IN (%1) AND "
                                 "(CAST(? AS TEXT) = '' OR 承包商编号 IN (SELECT 承包商编号 FROM 承包商 "
                                 "WHERE 承包商.工地编号 = 提货人.工地编号 AND 承包商名称 = ?)) "
                                 "UNION ALL SELECT 姓名, 1, 0, 0, 编号 FROM 员工表 WHERE 工种 = ? ORDER BY 2, 3, 4, 5")
                      .arg(kChosenSites);
    // The department is bound three times: twice for the contractor's people, once as the trade of
    // the employees. With an empty department the first half lists the people of all contractors
    // on the chosen sites, while the second finds just employees whose 工种 is empty.
    box.listParams = {siteBox, siteBox, kSitesParams, departmentBox, departmentBox, departmentBox};
    box.listNeeds.clear();
    if (siteMayBeEmpty)
        return;
    box.listNeeds = {siteBox, departmentBox};
    box.listNeedsMessage = needsMessage;
    box.listNeedsFocus = false;
}

// The site is always needed here, unlike in listSiteDepartments, so the empty-site branch of
// kChosenSites is not reached while that box is in the window.
void listSiteStages(ReportBox& box, const QString& siteBox, bool siteTakesFocus)
{
    box.list = ReportBox::List::OnFocus;
    box.listSql = QStringLiteral("SELECT 进度标志 FROM 工程进度表 WHERE 工地编号 IN (%1) ORDER BY 进度标志").arg(kChosenSites);
    box.listParams = {siteBox, siteBox, kSitesParams};
    box.listNeeds = {siteBox};
    box.listNeedsMessage = ReportFrame::kChooseSiteMessage;
    box.listNeedsFocus = siteTakesFocus;
}

void listNameSpecs(ReportBox& box, const QString& nameBox)
{
    box.list = ReportBox::List::OnFocus;
    box.listSql = QStringLiteral("SELECT DISTINCT 规格 FROM 材料规格表 WHERE 品名 = ? ORDER BY 规格");
    box.listParams = {nameBox};
    box.listNeeds = {nameBox};
    box.listNeedsMessage = ReportFrame::kChooseNameMessage;
    box.listNeedsFocus = true;
}

void searchNamesWhileTyping(ReportBox& box)
{
    // The one parameter is the pattern searchWhileTyping makes with likeContains. Setting this
    // text is also what makes build give the box its search timer.
    box.searchSql = QStringLiteral("SELECT DISTINCT 品名 FROM 材料品名表 WHERE 品名 LIKE ? ESCAPE '!' ORDER BY 品名");
}

// The boxes refer to one another by object name, so the names held in site, department and name
// must be the ones the boxes are declared with. Each list helper works on boxes.last() right after
// its box is appended, before another append can move the elements.
QList<ReportBox> requisitionReportBoxes(const RequisitionReportBoxes& declared)
{
    const QString site = QStringLiteral("Combo12");
    const QString department = QStringLiteral("Combo13");
    const QString name = QStringLiteral("Combo10");
    using L = ReportBox::List;
    const QString names = QStringLiteral("SELECT DISTINCT 品名 FROM 材料品名表 WHERE 类别 = '%1' ORDER BY 品名");
    const QString subclasses = QStringLiteral("SELECT DISTINCT 类别2 FROM 材料品名表 WHERE 类别 = '%1' ORDER BY 类别2");
    const auto box = [](const QString& objectName, const QString& caption, const QString& column, L list,
                        const QString& sql = {}) {
        ReportBox b;
        b.objectName = objectName;
        b.caption = caption;
        b.column = column;
        b.list = list;
        b.listSql = sql;
        return b;
    };
    QList<ReportBox> boxes;
    boxes << box(site, QStringLiteral("工地名称"), QStringLiteral("工地名称"), L::Sites);
    boxes << box(department, QStringLiteral("领料部门"), QStringLiteral("承包商名称"), L::OnFocus);
    listSiteDepartments(boxes.last(), site);
    boxes << box(QStringLiteral("Combo14"), declared.personCaption, declared.personColumn, L::OnFocus);
    listDepartmentPeople(boxes.last(), site, department, declared.personNeedsMessage);
    boxes << box(QStringLiteral("CmbLb"), QStringLiteral("二级类别"), QStringLiteral("类别2"), L::OnFocus,
                 subclasses.arg(declared.category));
    boxes << box(name, QStringLiteral("品名"), QStringLiteral("品名"), L::AtOpen, names.arg(declared.category));
    boxes.last().pickerName = QStringLiteral("CmdLoad");
    searchNamesWhileTyping(boxes.last());
    boxes << box(QStringLiteral("Combo11"), QStringLiteral("规格"), QStringLiteral("规格"), L::OnFocus);
    listNameSpecs(boxes.last(), name);
    // The stage box comes last and may be absent; no other box refers to it.
    if (declared.withStage) {
        boxes << box(QStringLiteral("Combo15"), QStringLiteral("分部工程或进度"), QStringLiteral("进度标志"), L::OnFocus);
        listSiteStages(boxes.last(), site, true);
    }
    return boxes;
}

// Changes the modes present at the time of the call, so otherModes has to be filled before; a mode
// added afterwards keeps its own emptyIsNothingFound.
void ReportDeclaration::saysNoRecordOrFailure()
{
    nothingFoundMessage = ReportFrame::kNoRecordMessage;
    nothingFoundIcon = platform::MessageIcon::Warning;
    failedMessage = ReportFrame::kBuildFailedMessage;
    source.emptyIsNothingFound = true;
    for (ReportMode& other : otherModes)
        other.source.emptyIsNothingFound = true;
}

ReportFrame::ReportFrame(ReportDeclaration declaration, platform::Db& db, platform::Prompter& prompter,
                         const Session& session, QWidget* parent, PrinterProbe printerProbe)
    : QDialog(parent)
    , declaration_(std::move(declaration))
    , db_(db)
    , session_(session)
    , prompter_(prompter)
    , printerProbe_(std::move(printerProbe))
    , tables_(db, session)
    , userName_(session.personName)
{
    Q_ASSERT(!declaration_.layouts.isEmpty());
    // The declaration's own boxes, layouts and source become mode 0, and the other modes follow
    // from 1, in the order of the mode buttons.
    modes_ << ReportMode{declaration_.modeCaption, declaration_.boxes, declaration_.layouts, declaration_.source};
    modes_ += declaration_.otherModes;
    for (const ReportMode& other : std::as_const(modes_)) {
        // The widgets are made once, from the declaration's boxes and layouts, and every mode is
        // read by the same index. A mode with fewer boxes would be read past its end.
        Q_ASSERT(other.boxes.size() == declaration_.boxes.size());
        Q_ASSERT(other.layouts.size() == declaration_.layouts.size());
    }
    setObjectName(declaration_.name);
    setWindowTitle(declaration_.title);
    build();
    installEnterWalk(this);
    // Needs the widgets of build, and fills the lists that are read at opening.
    applyMode(0);
    if (declaration_.datesStartEmpty)
        return;
    const QString today = DateDialog::shortDateText(db_.serverToday());
    // dates_ is one flat list over all groups, in declaration order. The index advances for each
    // date, also for one that does not start today: with dates {no, yes} the first stays empty and
    // the second, at index 1, gets today's date.
    int i = 0;
    for (const ReportDateGroup& group : std::as_const(declaration_.dateGroups))
        for (const ReportDate& date : group.dates)
            if (QLineEdit* box = dates_.at(i++); date.startsToday)
                box->setText(today);
}

void ReportFrame::build()
{
    auto* fields = new QGridLayout;
    const auto addRow = [fields](const QString& label, QWidget* field, QWidget* button) {
        const int row = fields->rowCount();
        auto* caption = new QLabel(label);
        fields->addWidget(caption, row, 0);
        fields->addWidget(field, row, 1);
        if (button)
            fields->addWidget(button, row, 2);
        return caption;
    };
    // boxes_, pickers_, labels_ and searches_ run in step: each box adds one entry to all four,
    // null where it has no picker or no search, so one index serves them all.
    for (int i = 0; i < declaration_.boxes.size(); ++i) {
        const ReportBox& declared = declaration_.boxes.at(i);
        QComboBox* box = makeComboBox(declared.objectName);
        box->setMinimumWidth(180);
        box->installEventFilter(this);
        boxes_ << box;
        QPushButton* button = nullptr;
        if (!declared.pickerName.isEmpty()) {
            button = pickerButton(declared.pickerName);
            // The index is captured, not the declaration, so that pick reads the box as the
            // current mode declares it.
            connect(button, &QPushButton::clicked, this, [this, i] { pick(i); });
        }
        pickers_ << button;
        labels_ << addRow(declared.caption, box, button);
        QTimer* search = nullptr;
        if (!declared.searchSql.isEmpty()) {
            // The list narrows as the user types; an inline completion would
            // search for a name he did not type.
            box->setCompleter(nullptr);
            search = new QTimer(box);
            search->setSingleShot(true);
            search->setInterval(kSearchDelayMs);
            connect(search, &QTimer::timeout, this, [this, i] { searchWhileTyping(i); });
            // Each keystroke starts the single-shot timer anew, so the search runs once the typing
            // pauses for kSearchDelayMs. textEdited is not sent for text set by code, so
            // searchWhileTyping does not set itself off again.
            connect(box->lineEdit(), &QLineEdit::textEdited, search, qOverload<>(&QTimer::start));
        }
        searches_ << search;
    }
    QList<QLayout*> framedDates;
    // An unframed group puts its rows into the grid at once and adds a null here, which keeps the
    // index equal to that of dateGroups for the captions below.
    for (const ReportDateGroup& group : std::as_const(declaration_.dateGroups))
        framedDates << dateRows(group, fields);

    auto* layout = new QVBoxLayout(this);
    buildModeRow(layout);
    layout->addLayout(fields);
    for (int i = 0; i < framedDates.size(); ++i) {
        if (!framedDates.at(i))
            continue;
        auto* frame = new QGroupBox(declaration_.dateGroups.at(i).caption);
        frame->setObjectName(declaration_.dateGroups.at(i).objectName);
        frame->setLayout(framedDates.at(i));
        layout->addWidget(frame);
    }
    for (const ReportChoice& choice : declaration_.choices) {
        QStringList captions;
        for (const auto& option : choice.options)
            captions << option.first;
        // The empty list is appended first because optionRow fills it through a reference;
        // choices_ stays in step with declaration_.choices, as conditions expects.
        choices_ << QList<QRadioButton*>();
        layout->addLayout(optionRow(choice.objectPrefix, captions, choices_.last(), !choice.noneCheckedAtOpening));
    }
    // With a single layout no buttons are made, layouts_ stays empty and chosenLayout takes layout
    // 0.
    if (declaration_.layouts.size() > 1) {
        QStringList captions;
        for (const ReportLayout& each : declaration_.layouts)
            captions << each.caption;
        auto* frame = new QGroupBox(declaration_.layoutCaption);
        frame->setLayout(optionRow(declaration_.layoutPrefix, captions, layouts_));
        layout->addWidget(frame);
    }

    auto* ok = commandButton(declaration_.runName, declaration_.runCaption);
    auto* quit = commandButton(declaration_.quitName, QStringLiteral("退出"));
    connect(ok, &QPushButton::clicked, this, [this] {
        // A refused or failed build ends here, with the window still open for another try.
        if (BuildReportTable())
            ShowReport();
    });
    connect(quit, &QPushButton::clicked, this, &QDialog::reject);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(ok);
    buttons->addWidget(quit);
    layout->addLayout(buttons);
}

// The group's date rows: in the condition rows, or, for a framed group, in
// a layout of their own that is returned.
QLayout* ReportFrame::dateRows(const ReportDateGroup& group, QGridLayout* fields)
{
    QGridLayout* rows = group.objectName.isEmpty() ? fields : new QGridLayout;
    for (const ReportDate& date : group.dates) {
        auto* box = new QLineEdit;
        box->setObjectName(date.objectName);
        box->installEventFilter(this);
        auto* button = pickerButton(date.pickerName);
        connect(button, &QPushButton::clicked, this, [this, box] { pickDate(box); });
        const int row = rows->rowCount();
        rows->addWidget(new QLabel(date.caption), row, 0);
        rows->addWidget(box, row, 1);
        rows->addWidget(button, row, 2);
        // Both lists grow together, so a role's position in dateRoles_ is that of its box in
        // dates_.
        dates_ << box;
        dateRoles_ << date.role;
    }
    return rows == fields ? nullptr : rows;
}

// Gives the first box with that role, or null when the report declares none; callers must test for
// null.
QLineEdit* ReportFrame::dateBox(ReportDate::Role role) const
{
    const qsizetype i = dateRoles_.indexOf(role);
    return i < 0 ? nullptr : dates_.at(i);
}

void ReportFrame::buildModeRow(QBoxLayout* layout)
{
    if (modes_.size() < 2)
        return;
    QStringList captions;
    for (const ReportMode& each : std::as_const(modes_))
        captions << each.caption;
    layout->addLayout(optionRow(declaration_.modePrefix, captions, modeButtons_));
    // clicked comes from the user and not from setChecked, but also for a button already checked;
    // switchMode ignores that case.
    for (int i = 0; i < modeButtons_.size(); ++i)
        connect(modeButtons_.at(i), &QRadioButton::clicked, this, [this, i] { switchMode(i); });
}

// Appends the buttons to the caller's list in caption order, so a button's index is the index of
// its option. With the prefix "Opt" two captions give Opt0 and Opt1.
QLayout* ReportFrame::optionRow(const QString& prefix, const QStringList& captions, QList<QRadioButton*>& buttons,
                                bool firstChecked)
{
    auto* row = new QHBoxLayout;
    for (int i = 0; i < captions.size(); ++i) {
        auto* button = new QRadioButton(captions.at(i));
        button->setObjectName(prefix + QString::number(i));
        button->setChecked(firstChecked && i == 0);
        buttons << button;
        row->addWidget(button);
    }
    return row;
}

// The boxes as this mode reads them: captions, which take input, the lists
// filled at opening; each box empties but for those kept.
void ReportFrame::applyMode(int mode)
{
    // Set before the loop, because fillList reads the boxes of the current mode.
    mode_ = mode;
    for (int i = 0; i < boxes_.size(); ++i) {
        // The parameter hides the method of the same name, hence this->.
        const ReportBox& declared = this->mode().boxes.at(i);
        labels_.at(i)->setText(declared.caption);
        labels_.at(i)->setEnabled(declared.enabled);
        boxes_.at(i)->setEnabled(declared.enabled);
        if (pickers_.at(i))
            pickers_.at(i)->setEnabled(declared.enabled);
        // A kept box that holds text is left alone, list included. A kept box that is empty is
        // filled like the others, so it gets its list at opening too.
        if (!declared.keptAcrossModes || boxes_.at(i)->currentText().isEmpty())
            fillList(i);
    }
}

void ReportFrame::switchMode(int mode)
{
    // Without this a click on the current mode would empty the boxes and dates.
    if (mode == mode_)
        return;
    applyMode(mode);
    // The dates become empty after a switch, also those that began with today's date.
    for (QLineEdit* box : std::as_const(dates_))
        box->clear();
}

// The lists that are read on focus, OnFocus and People, are merely emptied here; refillOnFocus
// reads them.
void ReportFrame::fillList(int i)
{
    const ReportBox& declared = mode().boxes.at(i);
    QComboBox* box = boxes_.at(i);
    box->clear();
    if (declared.list == ReportBox::List::AtOpen) {
        FillComboFromSql(db_, declared.listSql, {}, *box);
    } else if (declared.list == ReportBox::List::Sites) {
        box->addItems(readOr([&] { return tables_.siteNames(); }, QStringList()));
    } else if (declared.list == ReportBox::List::Fixed) {
        box->addItems(declared.items);
    } else if (declared.list == ReportBox::List::Read) {
        box->addItems(readOr(declared.readItems, QStringList()));
    }
    // A combo box that was empty selects its first item when items are added; clearing the text
    // keeps that item from becoming a condition the user never chose.
    box->setEditText(QString());
}

// Builds the values in the order of the declared names. kSitesParams stands for all values of the
// user's site scope: {site, site, kSitesParams} with site "A" and a scope of two values gives "A",
// "A" and those two. A name has to be that of a box in this window, as an unknown one adds no
// value for its question mark.
QVariantList ReportFrame::listParams(const ReportBox& declared) const
{
    QVariantList params;
    for (const QString& name : declared.listParams) {
        if (name == kSitesParams) {
            params += session_.siteScope().params;
            continue;
        }
        for (int i = 0; i < boxes_.size(); ++i)
            if (boxes_.at(i)->objectName() == name)
                params << boxes_.at(i)->currentText().trimmed();
    }
    return params;
}

// Lists that follow the tables as they are now; the refill starts the box
// empty. A list that needs another box waits for it.
void ReportFrame::refillOnFocus(int i)
{
    const ReportBox& declared = mode().boxes.at(i);
    if (declared.list == ReportBox::List::People) {
        replaceItems(boxes_.at(i), readOr([&] { return EmployeeNames(db_, session_); }, QStringList()));
        boxes_.at(i)->setEditText(QString());
        return;
    }
    if (declared.list != ReportBox::List::OnFocus)
        return;
    for (const QString& needed : declared.listNeeds) {
        auto* other = findChild<QComboBox*>(needed);
        // A needed box that is not in the window is passed over; the first empty one stops the
        // refill and leaves the list as it was.
        if (other && other->currentText().isEmpty()) {
            prompter_.tell(declared.listNeedsMessage);
            // This runs inside the focus event of the box just entered, so the move waits until
            // that event is done. With other as the context, the call is dropped if the box is
            // gone by then.
            if (declared.listNeedsFocus)
                QTimer::singleShot(0, other, [other] { other->setFocus(Qt::OtherFocusReason); });
            return;
        }
    }
    // Replaces the %1 left in the SQL by the site scope, whose values listParams binds at the
    // place of kSitesParams. The copy is needed because replace changes the string in place.
    const QString sql = declared.listSql.contains(QStringLiteral("%1"))
                            ? QString(declared.listSql).replace(QStringLiteral("%1"), session_.siteScope().sql)
                            : declared.listSql;
    FillComboFromSql(db_, sql, listParams(declared), *boxes_.at(i));
    boxes_.at(i)->setEditText(QString());
}

// The list narrows to the names holding what was typed; the text and the
// cursor stay where the user left them.
void ReportFrame::searchWhileTyping(int i)
{
    const ReportBox& declared = mode().boxes.at(i);
    QComboBox* box = boxes_.at(i);
    if (declared.searchSql.isEmpty())
        return;
    // Text and cursor are read before the refill, which changes the contents of the box.
    const QString typed = box->currentText();
    const int cursor = box->lineEdit()->cursorPosition();
    FillComboFromSql(db_, declared.searchSql, {platform::likeContains(typed.trimmed())}, *box);
    box->setEditText(typed);
    box->lineEdit()->setCursorPosition(cursor);
}

ReportConditions ReportFrame::conditions() const
{
    ReportConditions c;
    for (int i = 0; i < boxes_.size(); ++i) {
        const ReportBox& declared = mode().boxes.at(i);
        const auto filled = [this](const QString& name) {
            for (const QComboBox* box : boxes_)
                if (box->objectName() == name)
                    return !box->currentText().trimmed().isEmpty();
            return false;
        };
        // A box gives way to the one named in unlessBox: while that one holds more than blanks,
        // this one sets no condition.
        if (!declared.unlessBox.isEmpty() && filled(declared.unlessBox))
            continue;
        // A box without a column sets no condition; it can still serve other lists as a parameter.
        // The text goes on untrimmed, with blanks telling how an empty one is to be taken.
        if (!declared.column.isEmpty())
            c.equal << ReportCondition{declared.column, boxes_.at(i)->currentText(), declared.blanks, declared.condition};
    }
    for (int i = 0; i < choices_.size(); ++i) {
        const ReportChoice& choice = declaration_.choices.at(i);
        const auto checked = [](const QRadioButton* button) { return button->isChecked(); };
        // checkedIndex answers 0 for "none checked" as well, so without this test the first option
        // would count as chosen.
        if (std::none_of(choices_.at(i).begin(), choices_.at(i).end(), checked))
            continue;   // none chosen yet
        const QString value = choice.options.value(checkedIndex(choices_.at(i))).second;
        // An option with an empty value sets no condition, so the report is not narrowed by it.
        if (!value.isEmpty())
            c.equal << ReportCondition{choice.column, value, BlankBox::SetsNothing, choice.condition};
    }
    const auto dateText = [this](ReportDate::Role role) {
        const QLineEdit* box = dateBox(role);
        return box ? box->text().trimmed() : QString();
    };
    // Dates go on as typed; build answers BadStart or BadEnd for one it refuses, and
    // BuildReportTable then names the format.
    c.start = dateText(ReportDate::Role::Start);
    c.end = dateText(ReportDate::Role::End);
    return c;
}

const ReportLayout& ReportFrame::chosenLayout() const
{
    return mode().layouts.at(checkedIndex(layouts_));
}

// True means that last_ holds a table ready for ShowReport. On false last_ is unchanged, and a
// message has been shown unless failedMessage is empty.
bool ReportFrame::BuildReportTable()
{
    if (declaration_.fill)
        return fillByDeclaration();
    ReportBuild built;
    {
        // The block ends the wait cursor before any of the messages below is shown.
        const WaitCursor waiting;
        built = tables_.build(mode().source, conditions(), chosenLayout().summary,
                              platform::report::reportOrder(reportFileFor(chosenLayout().reportBase, paper_)));
    }
    switch (built.outcome) {
    case ReportOutcome::Built:
        last_ = built;
        return true;
    case ReportOutcome::BadStart:
    case ReportOutcome::BadEnd:
        prompter_.tell(kDateFormatMessage, platform::MessageIcon::None);
        if (QLineEdit* box = dateBox(built.outcome == ReportOutcome::BadStart ? ReportDate::Role::Start
                                                                              : ReportDate::Role::End))
            box->setFocus(Qt::OtherFocusReason);
        return false;
    case ReportOutcome::NothingFound:
        prompter_.tell(declaration_.nothingFoundMessage, declaration_.nothingFoundIcon);
        return false;
    case ReportOutcome::Failed:
        if (!declaration_.failedMessage.isEmpty())
            tellReadFailure(prompter_, db_, declaration_.failedMessage, platform::MessageIcon::None);
        return false;
    }
    return false;
}

// The heading names the dates the boxes hold as the report prints; an empty
// box leaves its part empty.
QString ReportFrame::periodText() const
{
    const auto day = [this](ReportDate::Role role) {
        const QLineEdit* box = dateBox(role);
        // Text that is not recognised as a date becomes an invalid QDate, which periodText prints
        // as nothing. A start of 2024-03-01 with an empty end gives "统计日期：2024-03-01至".
        return box ? recognisedDate(box->text()).value_or(QDate()) : QDate();
    };
    // The member hides the free function of the same name, so the namespace has to be given.
    return common::periodText(day(ReportDate::Role::Start), day(ReportDate::Role::End));
}

// Keyed by object name, with the texts untrimmed; this is all that a declaration's fill gets to
// see of the window.
ReportTexts ReportFrame::texts() const
{
    ReportTexts texts;
    for (const QComboBox* box : boxes_)
        texts.insert(box->objectName(), box->currentText());
    for (const QLineEdit* box : dates_)
        texts.insert(box->objectName(), box->text());
    return texts;
}

// The declaration fills the work table; what it refuses is said and the
// box at fault takes the focus.
bool ReportFrame::fillByDeclaration()
{
    ReportFilled filled;
    if (!tryDb([&] {
            // The cursor lives inside the lambda, so it is back to normal before a failure or
            // refusal is told.
            const WaitCursor waiting;
            filled = declaration_.fill(texts());
        })) {
        if (!declaration_.failedMessage.isEmpty())
            tellReadFailure(prompter_, db_, declaration_.failedMessage, platform::MessageIcon::None);
        return false;
    }
    if (filled.refused) {
        prompter_.tell(filled.message, filled.icon);
        // findChild takes a null name as "any name" and would return some unrelated child, so the
        // focus moves only for a name that is not empty.
        if (auto* box = findChild<QWidget*>(filled.focus); box && !filled.focus.isEmpty())
            box->setFocus(Qt::OtherFocusReason);
        return false;
    }
    // The fill has written the user's work table itself, so last_ just names it. The formulas are
    // kept apart because ReportBuild is not what carries them to ShowReport.
    last_ = ReportBuild{ReportOutcome::Built, {}, {}, tables_.workTable()};
    filledFormulas_ = filled.formulas;
    return true;
}

void ReportFrame::ShowReport()
{
    // The answer is stored in paper_ and handed in again next time, which is what closing the
    // dialog falls back on.
    if (declaration_.choosePaper)
        paper_ = ChoosePaper(prompter_, paper_, this);
    PrintRequest request;
    request.workTable = last_.table;
    request.rest = last_.rest;
    request.reportFile = reportFileFor(chosenLayout().reportBase, paper_);
    if (!declaration_.periodFormula.isEmpty())
        request.formulas.insert(declaration_.periodFormula, periodText());
    if (declaration_.fill)
        request.formulas.insert(filledFormulas_);
    if (!declaration_.userFormula.isEmpty())
        request.formulas.insert(declaration_.userFormula, userName_);
    request.output = printOutput_;
    // For a preview the window handles its events for half a second first; a PDF is written
    // without the wait.
    if (printOutput_.kind == ReportOutput::Kind::Preview)
        Delay(500);
    PrintDocumentReport(db_, prompter_, request, printerProbe_, this);
}

void ReportFrame::pickDate(QLineEdit* box)
{
    DateDialog calendar(db_.serverToday(), this);
    prompter_.runDialog(calendar);
    calendar.catchDate(*box);
}

void ReportFrame::pick(int box)
{
    // The picker comes from the current mode, so the same button may open different windows in
    // different modes.
    const ReportBox& declared = mode().boxes.at(box);
    if (!declared.pick) {
        prompter_.tell(app::WindowRegistry::kNotAvailable);
        return;
    }
    declared.pick(*this, *boxes_.at(box));
}

bool ReportFrame::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() != QEvent::FocusIn && event->type() != QEvent::FocusOut)
        return QDialog::eventFilter(watched, event);
    // The filter is installed on the condition and date boxes alone, all of them widgets, so the
    // cast holds.
    auto* field = static_cast<QWidget*>(watched);
    const bool focused = event->type() == QEvent::FocusIn;
    shadeForFocus(field, focused);
    if (!focused)
        return QDialog::eventFilter(watched, event);
    // The focus coming back from the box's own list (or a message) is no
    // entry: a refill then would drop the entry just chosen.
    const qsizetype box = boxes_.indexOf(qobject_cast<QComboBox*>(field));
    // A date box is not a combo box: the cast gives null, which boxes_ never holds, and the index
    // is -1.
    if (box >= 0 && isUsersFocusMove(*event))
        refillOnFocus(int(box));
    // Applies to the date boxes; a combo box is no QLineEdit and keeps its own selection.
    if (auto* line = qobject_cast<QLineEdit*>(field))
        // After the click that gave the focus has placed the cursor.
        QTimer::singleShot(0, line, &QLineEdit::selectAll);
    // Each path passes the event on, so the box still handles its own focus change.
    return QDialog::eventFilter(watched, event);
}

void ReportFrame::resizeEvent(QResizeEvent* event)
{
    QDialog::resizeEvent(event);
    // Runs after each change of size, so the window is centred again when its contents make it
    // grow.
    centreOnScreen(*this);
}

} // namespace common
