/*
 * Runs the dialog in which a user picks a site, lists its days and reads or edits one day's sheet.
 * Data comes from the store into showDays and showLog and goes back through sheetLog, which lays
 * the typed texts over shown_; shown_ carries the isNew and version that no control displays.
 * setOwnDay opens the sheet only for a new day or one of the logged-in recorder, and the store
 * checks the recorder again. The site in listSite_ decides which day a grid row loads, so it must
 * agree with the list. A save also writes the Word sheet and opens it.
 */
#include "siterecords/site_log_window.h"

#include "common/messages.h"
#include "common/names.h"
#include "common/number_format.h"
#include "common/read_or.h"
#include "common/session.h"
#include "platform/prompter.h"
#include "siterecords/site_record_window.h"
#include "ui/enter_walk.h"
#include "ui/fill_from_sql.h"
#include "ui/grid_helper.h"
#include "ui/lines_box.h"
#include "ui/widgets.h"
#include "common/text_checks.h"
#include "platform/db/db.h"

#include <QComboBox>
#include <QDateEdit>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTableWidget>
#include <QToolBar>
#include <QUrl>
#include <QVBoxLayout>

namespace siterecords {

namespace {

// The sheet's fields: the control, the sheet member it holds and the field
// name a refusal gives.
struct SheetField {
    // Must equal the name given in buildSheet. A name found nowhere gives a null control, which
    // controlText and setControlText pass over, so the field would be read as empty without an
    // error.
    const char* objectName;
    QString SiteLog::*member;
    const char* field;
};

// The 20 rows cover each text of SiteLog except version. For weather and wind the control numbers
// alternate between day and night, so CmbRz2 is the night weather and CmbRz3 the day wind;
// buildSheet must place them the same way.
const SheetField kSheetFields[] = {
    {"TxtRz0", &SiteLog::site, "site"},          {"TxtRz1", &SiteLog::year, "year"},
    {"TxtRz2", &SiteLog::month, "month"},        {"TxtRz3", &SiteLog::day, "day"},
    {"TxtRz4", &SiteLog::weekday, "weekday"},    {"CmbRz1", &SiteLog::dayWeather, "dayWeather"},
    {"CmbRz2", &SiteLog::nightWeather, "nightWeather"}, {"CmbRz3", &SiteLog::dayWind, "dayWind"},
    {"CmbRz4", &SiteLog::nightWind, "nightWind"}, {"CmbRz5", &SiteLog::dayHigh, "dayHigh"},
    {"CmbRz6", &SiteLog::dayLow, "dayLow"},      {"CmbRz7", &SiteLog::nightHigh, "nightHigh"},
    {"CmbRz8", &SiteLog::nightLow, "nightLow"},  {"TxtRz5", &SiteLog::dayRemark, "dayRemark"},
    {"TxtRz6", &SiteLog::nightRemark, "nightRemark"}, {"TxtRz7", &SiteLog::production, "production"},
    {"TxtRz8", &SiteLog::safety, "safety"},      {"TxtRz9", &SiteLog::materials, "materials"},
    {"CmbRz9", &SiteLog::engineer, "engineer"},  {"CmbRz10", &SiteLog::recorder, "recorder"},
};

// The store holds the same five texts to 500 characters in its own table, so raising the number
// here alone does not let a longer text be saved.
constexpr int kRecordLimit = 500;
const QString kDateFormat = QStringLiteral("yyyy-MM-dd");

QString controlText(const QWidget* control)
{
    if (auto* box = qobject_cast<const QLineEdit*>(control))
        return box->text();
    if (auto* lines = qobject_cast<const QPlainTextEdit*>(control))
        return lines->toPlainText();
    if (auto* choice = qobject_cast<const QComboBox*>(control))
        return choice->currentText();
    return {};
}

// A drop-down shows only its own items: any other stored value leaves it empty.
void setControlText(QWidget* control, const QString& text)
{
    if (auto* box = qobject_cast<QLineEdit*>(control))
        box->setText(text);
    else if (auto* lines = qobject_cast<QPlainTextEdit*>(control))
        lines->setPlainText(text);
    else if (auto* choice = qobject_cast<QComboBox*>(control)) {
        // findText gives -1 for a text that is not an item, and index -1 selects none. If the
        // index was -1 already, setting it changes nothing, so a text left in an editable box is
        // cleared through setEditText.
        const int at = choice->findText(text);
        choice->setCurrentIndex(at);
        choice->setEditText(at < 0 ? QString() : text);
    }
}

QString cellText(const QTableWidget* grid, int row, int column)
{
    const QTableWidgetItem* item = grid->item(row, column);
    return item ? item->text() : QString();
}

} // namespace

QStringList weatherItems()
{
    return QStringLiteral("晴 阴 多云 晴转多云 多云转晴 阴转多云 阴转晴 小雨 中雨 大雨 阵雨 暴雨 雷雨 小雪 中雪 大雪 暴风雪 沙尘暴 雾 大雾")
        .split(u' ');
}

QStringList dayWindItems()
{
    // The space ending the first piece is needed: the two literals join into one, and without it
    // 8-9级 and 9-10级 would become a single item.
    return QStringLiteral("无风 轻微 和缓 阵风 强风 烈风 暴风 台风 飓风 1-2级 2-3级 3-4级 4-5级 5-6级 6-7级 7-8级 8-9级 "
                          "9-10级 10-11级 11-12级")
        .split(u' ');
}

QStringList nightWindItems()
{
    QStringList items = dayWindItems();
    items.removeAll(QStringLiteral("飓风"));
    return items;
}

QStringList temperatureItems()
{
    // 101 items, from -50° to 50°, both ends included. The stored text carries the degree sign,
    // and showing it again needs an exact match with an item.
    QStringList items;
    for (int degree = -50; degree <= 50; ++degree)
        items << QString::number(degree) + QStringLiteral("°");
    return items;
}

SiteLogWindow::SiteLogWindow(platform::Db& db, platform::Prompter& prompter, const common::Session& session,
                             SiteLogLinks links, QWidget* parent)
    : QDialog(parent)
    , db_(db)
    , prompter_(prompter)
    , session_(session)
    , links_(std::move(links))
    , store_(db, session)
{
    setObjectName(names::window::kSiteLogs);
    setWindowTitle(names::window::kSiteLogs);
    // setOwnDay switches buttons by their place in this list, and onTool tells them apart by
    // caption, so a moved or renamed button needs a change there as well.
    toolbar_ = common::makeToolbar(QStringLiteral("Toolbar1"),
                                   {QStringLiteral("添加"), QStringLiteral("保存"), QStringLiteral("预览"),
                                    QStringLiteral("空日志"), QStringLiteral("删除"), QStringLiteral("模板修复"),
                                    QStringLiteral("退出")},
                                   [this](const QString& caption) { onTool(caption); });
    auto* body = new QHBoxLayout;
    body->addWidget(buildListPanel());
    body->addWidget(buildSheet(), 1);
    auto* layout = new QVBoxLayout(this);
    layout->setMenuBar(toolbar_);
    layout->addLayout(body);
    resize(1100, 760);
    common::keepCentredOnScreen(*this);
    setOwnDay(false);
    common::declareEntryPanel(*this, *sheet_);
}

QWidget* SiteLogWindow::buildListPanel()
{
    auto* panel = new QWidget;
    panel->setObjectName(QStringLiteral("Pic1"));
    panel->setMaximumWidth(330);
    auto* column = new QVBoxLayout(panel);
    const common::SqlFragment scope = session_.siteScope();
    const QString sitesSql = QStringLiteral("SELECT 工地名称 FROM 工地名称 WHERE ") + scope.sql;
    auto siteRow = [&](QComboBox*& box, const char* name, const char* picker,
                       const std::function<void(QWidget&)>& pick, bool listsDays) {
        box = common::makeComboBox(QString::fromUtf8(name));
        common::FillComboFromSql(db_, sitesSql, scope.params, *box);
        box->setCurrentIndex(-1);
        box->setEditText(QString());
        // Locked against typing: the site comes from the picker button or is set by listPeriod and
        // save.
        box->setEnabled(false);
        QPushButton* button = common::makeButton(QString::fromUtf8(picker), QStringLiteral("…"));
        button->setMaximumWidth(28);
        button->setEnabled(bool(pick));
        // box refers to the member and is set above, so the lambda's copy holds the finished combo
        // box. When the picker closes without a choice, a site still standing there is simply
        // listed again.
        connect(button, &QPushButton::clicked, this, [this, pick, box, listsDays] {
            pick(*this);
            if (listsDays && !common::isBlank(box->currentText()))
                listDays();
        });
        auto* row = new QHBoxLayout;
        row->addWidget(box, 1);
        row->addWidget(button);
        column->addLayout(row);
    };
    column->addWidget(new QLabel(QStringLiteral("工地列表")));
    // The true lists the days as soon as a site is picked; the period box below passes false, as
    // its search waits for 查询.
    siteRow(listSite_, "CmbRz0", "cmdgd1", links_.pickListSite, true);
    column->addWidget(new QLabel(QStringLiteral("日志列表")));
    days_ = common::makeListGrid(QStringLiteral("MSF"),
                                 {QStringLiteral("日期"), QStringLiteral("年"), QStringLiteral("月"),
                                  QStringLiteral("日"), QStringLiteral("记录人")},
                                 {1000, 600, 550, 550, 1000});
    common::attachGridBehaviour(days_, common::GridBehaviour::SortOnHeaderClick | common::GridBehaviour::WheelByRow);
    // Only a change of row loads a day. Moving along the cells of one row must not, since loading
    // fills the sheet anew and drops what was typed.
    connect(days_, &QTableWidget::currentCellChanged, this, [this](int row, int, int previous, int) {
        if (row >= 0 && row != previous)
            showCurrentDay();
    });
    // A click also loads the row that is already current. After 添加 has replaced the sheet, this
    // brings the selected day back.
    connect(days_, &QTableWidget::cellClicked, this, [this](int, int) { showCurrentDay(); });
    column->addWidget(days_, 1);
    column->addWidget(new QLabel(QStringLiteral("工地名称")));
    siteRow(periodSite_, "Cmbgd", "cmdgd0", links_.pickPeriodSite, false);
    const char* captions[2] = {"开始日期", "结束日期"};
    for (int i = 0; i < 2; ++i) {
        column->addWidget(new QLabel(QString::fromUtf8(captions[i])));
        periodDates_[i] = common::makeTextBox(QStringLiteral("TxtRq%1").arg(i));
        auto* row = new QHBoxLayout;
        row->setSpacing(0);
        row->addWidget(periodDates_[i], 1);
        row->addWidget(common::makeDatePicker(QStringLiteral("DTP%1").arg(i), periodDates_[i]));
        column->addLayout(row);
    }
    QPushButton* query = common::makeButton(QStringLiteral("Cmd"), QStringLiteral("查询"));
    connect(query, &QPushButton::clicked, this, [this] { listPeriod(); });
    column->addWidget(query);
    common::installEnterWalk(panel);
    return panel;
}

QWidget* SiteLogWindow::buildSheet()
{
    sheet_ = new QWidget;
    sheet_->setObjectName(QStringLiteral("Picture1"));
    auto* grid = new QGridLayout(sheet_);
    grid->addWidget(makeSheetTitle(QStringLiteral("施工日志")), 0, 0, 1, 6);

    auto box = [](const char* name) { return common::makeTextBox(QString::fromUtf8(name)); };
    auto choice = [](const char* name, const QStringList& items) {
        return common::makeComboBox(QString::fromUtf8(name), items);
    };
    auto* head = new QHBoxLayout;
    head->addWidget(new QLabel(QStringLiteral("工程名称：")));
    head->addWidget(box("TxtRz0"), 3);
    head->addWidget(new QLabel(QStringLiteral("日期：")));
    const char* dateParts[3][2] = {{"TxtRz1", "年"}, {"TxtRz2", "月"}, {"TxtRz3", "日"}};
    for (const auto& part : dateParts) {
        head->addWidget(box(part[0]), 1);
        head->addWidget(new QLabel(QString::fromUtf8(part[1])));
    }
    head->addWidget(new QLabel(QStringLiteral("星期")));
    head->addWidget(box("TxtRz4"), 1);
    grid->addLayout(head, 1, 0, 1, 6);

    const char* columnCaptions[] = {"天气状况", "风力", "最高/最低气温", "", "备注"};
    for (int c = 0; c < 5; ++c)
        grid->addWidget(new QLabel(QString::fromUtf8(columnCaptions[c])), 2, c + 1);
    grid->addWidget(new QLabel(QStringLiteral("白天")), 3, 0);
    grid->addWidget(choice("CmbRz1", weatherItems()), 3, 1);
    grid->addWidget(choice("CmbRz3", dayWindItems()), 3, 2);
    grid->addWidget(choice("CmbRz5", temperatureItems()), 3, 3);
    grid->addWidget(choice("CmbRz6", temperatureItems()), 3, 4);
    grid->addWidget(common::makeLinesBox(QStringLiteral("TxtRz5"), kRecordLimit, QStringLiteral("白天备注"), prompter_), 3, 5);
    grid->addWidget(new QLabel(QStringLiteral("夜里：")), 4, 0);
    grid->addWidget(choice("CmbRz2", weatherItems()), 4, 1);
    grid->addWidget(choice("CmbRz4", nightWindItems()), 4, 2);
    grid->addWidget(choice("CmbRz7", temperatureItems()), 4, 3);
    grid->addWidget(choice("CmbRz8", temperatureItems()), 4, 4);
    grid->addWidget(common::makeLinesBox(QStringLiteral("TxtRz6"), kRecordLimit, QStringLiteral("夜间备注"), prompter_), 4, 5);
    const char* records[3][3] = {
        {"TxtRz7", "生产记录情况：(部位项目、机械作业、班组工作、生产存在问题等)", "生产记录"},
        {"TxtRz8", "技术质量安全工作记录：(技术质量安全活动、技术质量安全问题、检查评定验收等)", "技术安全记录"},
        {"TxtRz9", "材料、构件进场记录：", "材料进场记录"}};
    // Each record takes two rows, its caption and its box: 5 to 10 for the three, so the people
    // stand in row 11.
    int row = 5;
    for (const auto& record : records) {
        grid->addWidget(new QLabel(QString::fromUtf8(record[1])), row++, 0, 1, 6);
        grid->addWidget(common::makeLinesBox(QString::fromUtf8(record[0]), kRecordLimit, QString::fromUtf8(record[2]), prompter_),
                        row++, 0, 1, 6);
    }
    auto* people = new QHBoxLayout;
    people->addWidget(new QLabel(QStringLiteral("工程负责人：")));
    QComboBox* engineer = choice("CmbRz9", {});
    QComboBox* recorder = choice("CmbRz10", {});
    const QString persons = QStringLiteral("SELECT DISTINCT 姓名 FROM 员工表");
    common::FillComboFromSql(db_, persons, {}, *engineer);
    // The recorder is one of the same people: one read fills both boxes.
    for (int i = 0; i < engineer->count(); ++i)
        recorder->addItem(engineer->itemText(i));
    people->addWidget(engineer, 1);
    people->addWidget(new QLabel(QStringLiteral("记录人：")));
    people->addWidget(recorder, 1);
    // A layout's boxes become children of sheet_ only when it is added to the grid. findChild
    // below depends on that: run earlier, it would return null for CmbRz10.
    grid->addLayout(people, row, 0, 1, 6);

    // Site, day and recorder come from 添加: a shown day keeps its key.
    for (const char* given : {"TxtRz0", "TxtRz1", "TxtRz2", "TxtRz3", "TxtRz4", "CmbRz10"})
        sheet_->findChild<QWidget*>(QString::fromUtf8(given))->setEnabled(false);
    common::installEnterWalk(sheet_);
    return sheet_;
}

void SiteLogWindow::onTool(const QString& caption)
{
    if (caption == QStringLiteral("添加"))
        add();
    else if (caption == QStringLiteral("保存"))
        save();
    else if (caption == QStringLiteral("预览"))
        preview();
    else if (caption == QStringLiteral("空日志"))
        openEmptySheet();
    else if (caption == QStringLiteral("删除"))
        remove();
    else if (caption == QStringLiteral("模板修复"))
        repairTemplate();
    else if (caption == QStringLiteral("退出"))
        reject();
}

void SiteLogWindow::showDays(const std::vector<SiteLogDay>& days)
{
    // No signal may leave while the rows are replaced: currentCellChanged could load a day and
    // overwrite the sheet. After a save this keeps the sheet just saved in view.
    const QSignalBlocker quiet(days_);
    days_->setRowCount(0);
    days_->setRowCount(int(days.size()));
    for (int r = 0; r < int(days.size()); ++r) {
        const QString cells[5] = {days[r].date, days[r].year, days[r].month, days[r].day, days[r].recorder};
        for (int c = 0; c < 5; ++c)
            days_->setItem(r, c, new QTableWidgetItem(cells[c]));
    }
}

void SiteLogWindow::listDays()
{
    const QString site = platform::trimmedText(listSite_->currentText());
    if (const auto days = common::readListOrTell(prompter_, [&] { return store_.days(site); }))
        showDays(*days);
}

void SiteLogWindow::listPeriod()
{
    const QString site = platform::trimmedText(periodSite_->currentText());
    if (site.isEmpty()) {
        prompter_.tell(kNoSite);
        return;
    }
    const QString texts[2] = {platform::trimmedText(periodDates_[0]->text()),
                              platform::trimmedText(periodDates_[1]->text())};
    // Both boxes are checked for being empty before either is parsed, so an empty end date is told
    // before a misspelt start date.
    for (int i = 0; i < 2; ++i)
        if (texts[i].isEmpty()) {
            prompter_.tell(i == 0 ? kNoStart : kNoEnd);
            periodDates_[i]->setFocus();
            return;
        }
    std::optional<QDate> dates[2];
    for (int i = 0; i < 2; ++i) {
        dates[i] = common::recognisedDate(texts[i]);
        if (!dates[i]) {
            prompter_.tell(kBadPeriodDate);
            periodDates_[i]->setFocus();
            return;
        }
    }
    const auto read = common::readListOrTell(prompter_, [&] { return store_.daysInPeriod(site, *dates[0], *dates[1]); });
    if (!read)
        return;
    const std::vector<SiteLogDay>& days = *read;
    if (days.empty()) {
        prompter_.tell(kNothingInPeriod);
        return;
    }
    // showCurrentDay loads by the site in listSite_, so it must name the site whose days now fill
    // the grid, or a click would look for them at another site.
    listSite_->setEditText(site);
    showDays(days);
}

void SiteLogWindow::showCurrentDay()
{
    const int row = days_->currentRow();
    // Emptied before the load, so a day that is gone or cannot be read leaves a blank sheet and
    // not the one shown before.
    clearSheet();
    if (row < 0) {
        common::markEntryUnchanged(*this);
        return;
    }
    const SiteLogDay day{cellText(days_, row, 0), cellText(days_, row, 1), cellText(days_, row, 2),
                         cellText(days_, row, 3), cellText(days_, row, 4)};
    const QString site = platform::trimmedText(listSite_->currentText());
    const std::optional<SiteLog> log = common::readOr([&] { return store_.load(site, day); }, std::optional<SiteLog>());
    if (log)
        showLog(*log);
    // No log, or one of another recorder, locks the sheet. The store makes the same comparison, so
    // the sheet is open only where a save passes its recorder check.
    setOwnDay(log && platform::trimmedText(log->recorder) == session_.personName);
    common::markEntryUnchanged(*this);
}

void SiteLogWindow::showLog(const SiteLog& log)
{
    // Keeps isNew and version, which have no control, for the next sheetLog.
    shown_ = log;
    // The recorder shows, listed among the employees or not: he is the key.
    auto* recorder = sheet_->findChild<QComboBox*>(QStringLiteral("CmbRz10"));
    if (!log.recorder.isEmpty() && recorder->findText(log.recorder) < 0)
        recorder->addItem(log.recorder);
    for (const SheetField& f : kSheetFields)
        setControlText(sheet_->findChild<QWidget*>(QString::fromUtf8(f.objectName)), log.*f.member);
}

void SiteLogWindow::clearSheet()
{
    // The blank sheet is neither new nor versioned, and with its empty site a save of it is
    // refused.
    showLog(SiteLog{});
}

SiteLog SiteLogWindow::sheetLog() const
{
    // Starts from shown_ so that isNew and version travel with the typed texts. Without them a
    // save could not choose between insert and update, and an update would be refused as outdated.
    SiteLog log = shown_;
    for (const SheetField& f : kSheetFields)
        log.*f.member = controlText(sheet_->findChild<QWidget*>(QString::fromUtf8(f.objectName)));
    return log;
}

void SiteLogWindow::setOwnDay(bool own)
{
    // Enabling the sheet does not open the boxes that buildSheet disabled one by one: site, date,
    // weekday and recorder stay locked even on the user's own day.
    sheet_->setEnabled(own);
    common::enableActions(toolbar_, own ? QList<int>{2, 5} : QList<int>{}, own ? QList<int>{} : QList<int>{2, 5});
}

void SiteLogWindow::focusField(const QString& field)
{
    for (const SheetField& f : kSheetFields)
        if (field == QString::fromLatin1(f.field)) {
            QWidget* control = sheet_->findChild<QWidget*>(QString::fromUtf8(f.objectName));
            // A key field is disabled, so a refusal naming one leaves the focus where it is. An
            // unknown or empty field name matches no row.
            if (control->isEnabled())
                control->setFocus(Qt::OtherFocusReason);
        }
}

void SiteLogWindow::add()
{
    // A day not started leaves the sheet as it was: a day of another
    // recorder shown read-only stays read-only.
    const std::optional<SiteLog> started = links_.startDay ? links_.startDay(*this) : std::nullopt;
    if (!started)
        return;
    sheet_->setEnabled(true);
    // The new day exists only in this window until 保存; its isNew makes that save an insert.
    showLog(*started);
    setOwnDay(true);
    common::markEntryUnchanged(*this);
}

void SiteLogWindow::save()
{
    const SiteLog log = sheetLog();
    const common::SaveOutcome outcome = common::saveEntry(*this, prompter_, [&] { return store_.save(log); });
    if (!outcome.saved()) {
        prompter_.tell(outcome.refusal.message);
        focusField(outcome.refusal.field);
        return;
    }
    // The day now stands as stored: a further save is a change of it.
    const SiteLogDay day{outcome.number, platform::trimmedText(log.year), platform::trimmedText(log.month),
                         platform::trimmedText(log.day), platform::trimmedText(log.recorder)};
    // Reading the row back gives isNew false and the new version. With the old version still in
    // shown_, the next save would be refused as if someone else had changed the day.
    shown_ = common::readOr([&] { return store_.load(log.site, day); }, std::optional<SiteLog>()).value_or(log);
    // The day is already stored here, so a document that cannot be written is only told and does
    // not undo the save.
    writeDocument(log, kSavedDocumentFailed);
    // Only an empty box takes the saved site. If another site is listed it stays, and the day just
    // saved does not appear in the grid.
    if (common::isBlank(listSite_->currentText()))
        listSite_->setEditText(platform::trimmedText(log.site));
    // Lists all days of the site, so a list narrowed by 查询 widens again.
    listDays();
    common::markEntryUnchanged(*this);
}

void SiteLogWindow::preview()
{
    writeDocument(sheetLog(), kDocumentFailed);
}

bool SiteLogWindow::writeDocument(const SiteLog& log, const QString& failure)
{
    QString error;
    if (!document_.fill(log, &error)) {
        prompter_.tell(failure + error, platform::MessageIcon::Warning);
        return false;
    }
    if (!prompter_.openUrl(QUrl::fromLocalFile(document_.workingCopy()))) {
        prompter_.tell(kCannotOpen + document_.workingCopy(), platform::MessageIcon::Warning);
        return false;
    }
    return true;
}

void SiteLogWindow::openEmptySheet()
{
    prompter_.tell(kSaveAsAdvice);
    const QString sheet = document_.freshEmptySheet();
    if (sheet.isEmpty()) {
        prompter_.tell(kSheetMissing);
        return;
    }
    if (!prompter_.openUrl(QUrl::fromLocalFile(sheet)))
        prompter_.tell(kCannotOpen + sheet, platform::MessageIcon::Warning);
}

void SiteLogWindow::remove()
{
    const SiteLog log = sheetLog();
    // The recorder is not asked for here; the store compares him itself. A day added but not yet
    // saved is keyed too, and the store answers kLogGone when it finds no row.
    const bool keyed = !common::isBlank(log.site) && !common::isBlank(log.year)
        && !common::isBlank(log.month) && !common::isBlank(log.day);
    // A day's log cannot be typed back once gone: the delete asks first.
    if (keyed && !prompter_.confirm(common::kConfirmDeleteRecord))
        return;
    if (keyed) {
        const common::WriteOutcome outcome = store_.remove(log);
        if (!outcome.ok)
            prompter_.tell(outcome.refusal.message);
        for (const QString& notice : outcome.notices)
            prompter_.tell(notice);
    }
    // Runs also after a refusal or without a key, so a day deleted elsewhere leaves the list.
    listDays();
}

void SiteLogWindow::repairTemplate()
{
    // The repair overwrites the template in use, changes made to it included, so it waits for a
    // yes.
    if (!prompter_.ask(QStringLiteral("警告"), kAskRepair))
        return;
    QString error;
    if (document_.repairTemplate(&error))
        prompter_.tell(kRepaired);
    else
        prompter_.tell(error, platform::MessageIcon::Warning);
}

} // namespace siterecords
