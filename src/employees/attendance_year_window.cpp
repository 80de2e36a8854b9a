/*
 * Builds a dialog that adds up one site's attendance for a year and prints the result. Three boxes
 * hold site, department and year; they open with the caller's conditions and are read again on
 * each press of 确定. That press empties the table, checks the boxes, asks the store for the rows
 * and fills caption and table from the answer. Printing works from that caption and table alone,
 * so a table has to be shown first.
 */
#include "employees/attendance_year_window.h"

#include "common/number_format.h"
#include "common/read_or.h"
#include "common/save_protocol.h"
#include "common/session.h"
#include "employees/attendance_window.h"
#include "platform/db/db.h"
#include "platform/prompter.h"
#include "ui/entry_layout.h"
#include "ui/fill_from_sql.h"
#include "ui/grid_helper.h"
#include "ui/wait_cursor.h"
#include "ui/widgets.h"
#include "common/text_checks.h"

#include <QComboBox>
#include <QEvent>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QPushButton>
#include <QTableView>
#include <QVBoxLayout>

#include <optional>

namespace employees {

// Keeps references to the database, prompter and session, so all three must outlive the dialog.
// Nothing is summed up here: the given conditions only fill the boxes until 确定 is pressed.
AttendanceYearWindow::AttendanceYearWindow(platform::Db& db, platform::Prompter& prompter,
                                           const common::Session& session, const YearSummaryConditions& conditions,
                                           QWidget* parent)
    : QDialog(parent), db_(db), prompter_(prompter), session_(session), store_(db, session)
{
    setObjectName(kName);
    setWindowTitle(QStringLiteral("考勤年度汇总"));

    auto* frame = new QGroupBox(QStringLiteral("考勤查询汇总条件"));
    frame->setObjectName(QStringLiteral("Frm2"));
    cmbHz_[0] = common::makeEditableCombo(QStringLiteral("CmbHz0"));
    cmbHz_[1] = common::makeEditableCombo(QStringLiteral("CmbHz1"));
    cmbHz_[2] = common::makeEditableCombo(QStringLiteral("CmbHz2"), attendanceYears(db_));
    // What the month tab was set to: the year of the same site, at once.
    const QString given[] = {platform::trimmedText(conditions.site), platform::trimmedText(conditions.department),
                             platform::trimmedText(conditions.year)};
    // The order of `given` must match the boxes: 0 site, 1 department, 2 year.
    for (size_t i = 0; i < cmbHz_.size(); ++i) {
        cmbHz_[i]->setEditText(given[i]);
        cmbHz_[i]->installEventFilter(this);
    }
    // The site box has the focus as the window opens: its list is read
    // when it drops down too.
    common::refillOnEntry(cmbHz_[0], [this] {
        // The scope is asked for on each refill. Its SQL is joined straight onto WHERE, so it has
        // to bring its own leading space, and its parameters travel with it. A failed read gives
        // an empty list.
        const common::SqlFragment scope = session_.siteScope();
        return common::readOr([&] {
            return db_.query(QStringLiteral("SELECT DISTINCT 工地名称 FROM 工地名称 WHERE") + scope.sql
                                 + QStringLiteral(" ORDER BY 工地名称"),
                             scope.params)
                .texts();
        }, QStringList());
    });
    common::refillOnEntry(cmbHz_[1], [this] {
        return common::readOr([&] {
            return db_.query(QStringLiteral("SELECT 名称 FROM 工种 WHERE 名称 IS NOT NULL ORDER BY 名称")).texts();
        }, QStringList());
    });
    const char* captions[] = {"确定", "重置", "打印"};
    auto* buttons = new QHBoxLayout;
    // The index ties caption to action: 0 sums up, 1 empties the boxes, 2 prints. 重置 leaves table
    // and caption alone, so the rows shown can still be printed afterwards.
    for (int i = 0; i < 3; ++i) {
        auto* button = common::makeButton(QStringLiteral("CmdHz%1").arg(i), QString::fromUtf8(captions[i]));
        buttons->addWidget(button);
        connect(button, &QPushButton::clicked, this, [this, i] {
            if (i == 0)
                showYearTable();
            else if (i == 1)
                for (QComboBox* box : cmbHz_)
                    box->setEditText(QString());
            else
                printYearTable();
        });
    }
    auto* fields = new QGridLayout(frame);
    fields->addWidget(new QLabel(QStringLiteral("工地名称")), 0, 0);
    fields->addWidget(cmbHz_[0], 0, 1);
    fields->addWidget(new QLabel(QStringLiteral("部门")), 0, 2);
    fields->addWidget(cmbHz_[1], 0, 3);
    fields->addWidget(new QLabel(QStringLiteral("汇总时间：")), 1, 0);
    fields->addWidget(cmbHz_[2], 1, 1);
    fields->addWidget(new QLabel(QStringLiteral("年")), 1, 2);
    fields->addLayout(buttons, 1, 3);
    fields->addWidget(new QLabel(QStringLiteral("说明：查询汇总出来的每天考勤包括正常出勤加上加班")), 2, 0, 1, 4);

    labHz_ = new QLabel(QStringLiteral("工地名称"));
    labHz_->setObjectName(QStringLiteral("LabHz"));
    labHz_->setAlignment(Qt::AlignCenter);
    QFont font = labHz_->font();
    font.setBold(true);
    labHz_->setFont(font);
    msfHz_ = makeAttendanceTableView();

    // The frame, caption and table were made without a parent; adding them to this layout hands
    // them to the dialog, which deletes them.
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(frame);
    layout->addWidget(labHz_);
    layout->addWidget(msfHz_, 1);
    resize(1000, 600);
    common::keepCentredOnScreen(*this);
}

// Only shades the box that gains or loses focus; the event is passed on, so the box still handles
// it.
bool AttendanceYearWindow::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::FocusIn || event->type() == QEvent::FocusOut) {
        common::shadeForFocus(qobject_cast<QWidget*>(watched), event->type() == QEvent::FocusIn);
    }
    return QDialog::eventFilter(watched, event);
}

void AttendanceYearWindow::showYearTable()
{
    // Emptied before any check, so a blank box, a failed read or a refusal leaves no earlier rows
    // to be taken for the new conditions or printed.
    showAttendanceTable(*msfHz_, {}, 12);
    const QString site = platform::trimmedText(cmbHz_[0]->currentText());
    if (common::isBlank(cmbHz_[0]->currentText())) {
        prompter_.tell(AttendanceStore::kEmptySite);
        cmbHz_[0]->setFocus(Qt::OtherFocusReason);
        return;
    }
    if (common::isBlank(cmbHz_[2]->currentText())) {
        prompter_.tell(AttendanceStore::kEmptyYear);
        cmbHz_[2]->setFocus(Qt::OtherFocusReason);
        return;
    }
    const int year = int(common::leadingNumber(cmbHz_[2]->currentText()));
    // A year of a large site takes a second or two: the busy cursor until
    // the table stands, ended before any message.
    std::optional<common::WaitCursor> waiting;
    waiting.emplace();
    AttendanceTableAnswer answer;
    // The department goes to the store unchecked, since unlike site and year it may be blank here.
    // False means the read itself failed; a refusal comes back inside the answer.
    if (!common::tryDb([&] { answer = store_.yearTable(site, cmbHz_[1]->currentText(), year); })) {
        waiting.reset();
        prompter_.tell(common::kReadFailed);
        return;
    }
    if (!answer.refusal.isEmpty()) {
        waiting.reset();
        common::tellRefusal(prompter_, answer.refusal);
        return;
    }
    // Set only once rows have arrived, because it also becomes the printed title: site 甲 and year
    // 2024 give 甲2024年考勤汇总.
    labHz_->setText(site + platform::trimmedText(cmbHz_[2]->currentText()) + QStringLiteral("年考勤汇总"));
    showAttendanceTable(*msfHz_, std::move(answer.rows), 12);
}

// Takes title and rows from the screen, so boxes edited since the last 确定 change nothing on paper.
// The 12 must match the slots the table was filled with. The result is ignored because the callee
// has already told the user of a failure.
void AttendanceYearWindow::printYearTable()
{
    printAttendanceTable(db_, prompter_, session_, *msfHz_, {QStringLiteral("kqndhz"), labHz_->text(), 12},
                         printOutput_, this);
}

} // namespace employees
