#pragma once

// FrmBzkq (班组考勤管理): the work teams' head counts, entered one record at
// a time into the list and saved together, or found, changed and deleted.
// The store numbers, checks and writes; a record changes only by its maker.

#include "common/names.h"
#include "employees/team_attendance_store.h"

#include <QDialog>
#include <array>
#include <functional>
#include <optional>

class QComboBox;
class QLineEdit;
class QPushButton;
class QTableWidget;
class QToolBar;

namespace platform {
class Prompter;
}

namespace common {
class EntryGuard;
class UnsettledWrite;
}

namespace employees {

struct TeamAttendanceWindowLinks {
    // 批量选取Person (code 125): the chosen site into 工地名称.
    std::function<void(QWidget& window)> pickSite;
    // 银行帐号查询 as 分包商选取: the chosen sub-contractor, nothing when closed.
    std::function<std::optional<QString>(QWidget& window)> pickContractor;
    // 工资表查询 as 班组查询: the records found into the list MSH; true
    // when a query ran.
    std::function<bool(QWidget& window)> query;
};

class TeamAttendanceWindow : public QDialog {
    Q_OBJECT
public:
    TeamAttendanceWindow(platform::Db& db, platform::Prompter& prompter, const common::Session& session,
                         TeamAttendanceWindowLinks links, QWidget* parent = nullptr);

    static inline const QString kName = names::window::kTeamAttendance;
    static inline const QString kAskContinue = QStringLiteral("是否继续添加?");
    static inline const QString kChooseRecord =
        QStringLiteral("请在列表中选择您要删除的记录，如果没有请先查询出要删除的记录再进行删除操作！");
    static inline const QString kAskDelete = QStringLiteral("您确认要删除该条记录吗！");
    static inline const QString kAskDiscard = QStringLiteral("您添加或修改的数据未保存，确认放弃保存吗?");
    static inline const QString kDigitsOnly = QStringLiteral("必须为数字");

    // The seven teams the query offers; the other two may be typed.
    static QStringList queriedTeams();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void reject() override;

private:
    void entrySettled();
    // The fields one row is typed in (a listed row is chosen into them).
    QList<QWidget*> rowFields() const;
    enum class EntryMode { Idle, Adding, Editing };
    enum Column { ColRow = 0, ColNumber, ColContractor, ColTeam, ColDate, ColSkilled, ColHelpers, ColSite, ColMaker,
                  ColRemark, ColumnCount };

    void command(const QString& caption);
    void load();
    void find();
    void add();
    void confirm();
    void continueAdding();
    void clearRow();
    void cancel();
    void save();
    void showSaved(const QStringList& numbers);
    void removeChosen();
    void choose(int row);
    void setEntryButtons(bool clearOn, bool confirmOn, bool cancelOn);
    TeamAttendanceRecord panelRecord() const;
    TeamAttendanceRecord listedRecord(int row) const;
    void writeRow(int row, const TeamAttendanceRecord& record);
    void refreshVersions();
    bool mayChange(const QString& maker) const;
    void focusField(const QString& field);

    platform::Db& db_;
    platform::Prompter& prompter_;
    const common::Session& session_;
    TeamAttendanceWindowLinks links_;
    TeamAttendanceStore store_;

    QToolBar* toolbar_ = nullptr;
    std::array<QLineEdit*, 8> txt_{};
    QComboBox* team_ = nullptr;
    QWidget* fields_ = nullptr;   // the row's fields, open while a row is added or chosen for a change
    std::array<QPushButton*, 5> cmd_{};
    QTableWidget* list_ = nullptr;

    EntryMode mode_ = EntryMode::Idle;
    bool newBatch_ = false;
    common::EntryGuard* guard_ = nullptr;   // owned by the window
    common::UnsettledWrite* unsettled_ = nullptr;   // a save whose outcome is not known yet; owned by the window
    QStringList unsettledNumbers_;                  // the numbers that save drew for a new batch
};

} // namespace employees
