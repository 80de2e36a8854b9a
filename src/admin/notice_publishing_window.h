#pragma once

#include <QDialog>

class QAction;
class QComboBox;
class QDateEdit;
class QLineEdit;
class QListWidget;
class QPlainTextEdit;
class QTableWidget;
class QTabWidget;

namespace common { class Session; }
namespace platform {
class Db;
class Prompter;
}

namespace admin {

struct NoticeEntry;

// FrmNews (信息发布管理): the user writes notices, picks their recipients
// and publishes them or keeps them pending. He sees and changes only his own.
class NoticePublishingWindow : public QDialog {
    Q_OBJECT
public:
    NoticePublishingWindow(platform::Db& db, platform::Prompter& prompter, const common::Session& session,
                           QWidget* parent = nullptr);

    int editMode() const { return editMode_; }

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    enum Button { Add, Save, Delete, Refresh, Quit };

    void buildLayout();
    QTableWidget* makeGrid(int index);
    void setButtons(bool add, bool save, bool remove);
    void clearFields();
    void fillRecipients();
    void loadNoticeLists();
    NoticeEntry entry() const;
    void rowClicked(int grid);
    // An earlier save of the notice entered here was stored after all: the
    // window shows that notice from its list, open for a change
    // (common/unsettled_write.h).
    void showStored(const QString& number);
    void holdStoredAsSaved();
    bool mayLeaveEntry(const QString& step);
    void add();
    void save();
    void remove();
    void refresh();

    platform::Db& db_;
    platform::Prompter& prompter_;
    const common::Session& session_;
    int editMode_ = 0;

    QTabWidget* tabs_ = nullptr;
    QTableWidget* grids_[2] = {};
    QLineEdit* number_ = nullptr;
    QLineEdit* title_ = nullptr;
    QPlainTextEdit* content_ = nullptr;
    QComboBox* state_ = nullptr;
    QListWidget* recipients_ = nullptr;
    QLineEdit* publisher_ = nullptr;
    QLineEdit* date_ = nullptr;
    QDateEdit* picker_ = nullptr;
    QWidget* fields_ = nullptr;   // the boxes above, open while a notice is added or shown for a change
    QAction* buttons_[5] = {};
};

} // namespace admin
