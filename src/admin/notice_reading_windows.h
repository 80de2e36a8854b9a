#pragma once

#include "admin/notice_store.h"
#include "ui/printing.h"

#include <QDialog>

class QComboBox;
class QDateEdit;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QTableWidget;
class QHBoxLayout;
class QVBoxLayout;

namespace common { class Session; }
namespace platform {
class Db;
class Prompter;
}

namespace admin {

// What both reading windows share: the list on the left, one notice at a
// time in the panel on the right, "上一条" and "下一条". Showing a notice
// marks it read for the user.
class NoticeViewer : public QDialog {
    Q_OBJECT
public:
    // The list row shown, from 1; 0 before any.
    int currentRow() const { return currentRow_; }

protected:
    NoticeViewer(platform::Db& db, platform::Prompter& prompter, const common::Session& session,
                 bool keepFirstReadingDay, QWidget* parent);

    void resizeEvent(QResizeEvent* event) override;
    void fillList(const QList<ReceivedNotice>& notices);
    void clearBoxes();
    void showRow(int row);
    // The notice the panel shows, as it is to be printed.
    ReceivedNotice shownNotice() const;

    platform::Db& db_;
    platform::Prompter& prompter_;
    const common::Session& session_;
    QTableWidget* grid_ = nullptr;
    QVBoxLayout* leftColumn_ = nullptr;
    QHBoxLayout* panelButtons_ = nullptr;

private:
    void centre();

    bool keepFirstReadingDay_;
    int currentRow_ = 0;
    QLineEdit* boxes_[5] = {};  // number, title, -, publisher, date
    QPlainTextEdit* content_ = nullptr;
};

// FrmNewsShow (信息): the user's unread notices; opening it shows and marks
// the first one.
class UnreadNoticesWindow : public NoticeViewer {
    Q_OBJECT
public:
    UnreadNoticesWindow(platform::Db& db, platform::Prompter& prompter, const common::Session& session,
                        QWidget* parent = nullptr);
};

// FrmNewsShow2 (我的消息): all the user's published notices, read or not,
// narrowed by publisher and dates, with a printout of the one shown.
class MyMessagesWindow : public NoticeViewer {
    Q_OBJECT
public:
    MyMessagesWindow(platform::Db& db, platform::Prompter& prompter, const common::Session& session,
                     QWidget* parent = nullptr);

    // How the printout goes out: the preview (with the printer check) by
    // default.
    void setPrintOutput(const common::ReportOutput& output) { printOutput_ = output; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void search();
    void print();

    QComboBox* publisher_ = nullptr;
    QLineEdit* dates_[2] = {};
    QDateEdit* pickers_[2] = {};
    common::ReportOutput printOutput_;
};

} // namespace admin
