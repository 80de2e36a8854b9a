#pragma once

#include "common/import_store.h"

#include <QDialog>
#include <functional>
#include <vector>

class QComboBox;
class QTableWidget;

namespace platform {
class Db;
class Prompter;
}

namespace common {

// 导入: copies lines of a saved material budget or purchase plan of one site
// into the entry grid of the document being edited. The user queries one
// source document; each line he double-clicks goes at once into the
// destination. The dialog only reads the database.
//
// Opening: construct with the mode and the destination, call prepare() with
// the opening window's site (and category for a plan), then show it modally.
class ImportDialog : public QDialog {
    Q_OBJECT
public:
    // Shows the site pick list; returns the chosen site, or empty when the
    // user chose none.
    using SitePicker = std::function<QString()>;

    ImportDialog(platform::Db& db, platform::Prompter& prompter, ImportMode mode, ImportDestination& destination,
                 SitePicker pickSite, QWidget* parent = nullptr);

    // Writes the site and (mode 1) the category and lists the numbers of the
    // site's source documents. A failing read is shown to the user.
    void prepare(const QString& site, const QString& category = {});

    ImportMode mode() const { return mode_; }
    // Lines the last query found.
    int lineCount() const { return int(lines_.size()); }

    // Toolbar buttons, also reachable by their actions "查询", "重置", "退出".
    void query();
    void reset();

private:
    void buildLayout();
    void showLines();
    void pickSite();
    void copyLine(int row);

    platform::Db& db_;
    platform::Prompter& prompter_;
    ImportMode mode_;
    ImportDestination& destination_;
    SitePicker pickSite_;
    ImportStore store_;
    std::vector<ImportLine> lines_;

    QComboBox* site_ = nullptr;      // Cmb element 0
    QComboBox* number_ = nullptr;    // Cmb element 1
    QComboBox* category_ = nullptr;  // Cmb element 2
    QTableWidget* grid_ = nullptr;   // MSF
};

} // namespace common
