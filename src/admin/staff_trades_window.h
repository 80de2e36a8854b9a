/*
 * Declares a dialog made of a table, two line edits and six buttons, working on a database,
 * prompter and session it only borrows.
 */
#pragma once

#include "common/save_protocol.h"

#include <QDialog>
#include <QString>

class QLineEdit;
class QPushButton;
class QTableWidget;

namespace common { class Session; }
namespace platform {
class Db;
class Prompter;
}

namespace admin {

// 职务设置 (captioned "部门设置"): the list of staff trades.
class StaffTradesWindow : public QDialog {
    Q_OBJECT
public:
    StaffTradesWindow(platform::Db& db, platform::Prompter& prompter, const common::Session& session,
                      QWidget* parent = nullptr);

    int editMode() const { return editMode_; }

    // Said once a trade is written.
    static inline const QString kSaved = common::kSaved;

protected:
    // Overridden so that the window can react to its own size changes.
    void resizeEvent(QResizeEvent* event) override;

private:
    enum Button { Add, Delete, Modify, Save, Quit, Cancel };

    void buildLayout();
    void centre();
    void reload();
    void openFields(bool open);
    void rowChosen(int row);
    void add();
    void remove();
    void modify();
    void save();

    // Held by reference with the session and prompter, so the three must outlive the window.
    platform::Db& db_;
    platform::Prompter& prompter_;
    const common::Session& session_;
    int editMode_ = 0;
    bool loading_ = false;

    QTableWidget* grid_ = nullptr;
    QLineEdit* number_ = nullptr;
    QLineEdit* name_ = nullptr;
    // Indexed by Button: a new enumerator needs a larger array, and reordering them changes which
    // slot each name reaches.
    QPushButton* buttons_[6] = {};
};

} // namespace admin
