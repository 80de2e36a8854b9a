#pragma once

// One window for every register and archive of site records: the safety
// and quality inspections (FrmAQ, FrmZL, FrmAqGd, FrmZLGd) and the meeting
// minutes (FrmAZHY, FrmAZHyGd). Each is a declaration of its sheet: the
// fields in their rows, the profile of its store, register or archive, its
// report. Two tabs list the unarchived and the archived records; a click
// shows one on the sheet; the toolbar adds, saves, deletes and prints in a
// register, archives and undoes in an archive. Every write goes through
// the store, which checks the fields, the rights, the user's sites and a
// record changed since it was shown.

#include "common/save_protocol.h"
#include "siterecords/site_record_store.h"
#include "ui/printing.h"

#include <QDialog>
#include <QStringList>
#include <functional>
#include <map>
#include <vector>

class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QTabWidget;
class QTableWidget;
class QToolBar;

namespace common { class Session; }
namespace platform {
class Db;
class Prompter;
}

namespace siterecords {

enum class FieldKind { Line, Lines, Choice, Date };

// One field of the sheet. Fields of one `row` stand side by side; a field
// of several lines takes its row alone.
struct RecordField {
    QString column;        // the store's column
    QString caption;
    QString objectName;
    FieldKind kind = FieldKind::Line;
    int row = 0;
    QStringList items{};   // a choice's items
    int maxLength = 0;     // 0: no limit
};

struct RecordWindowDeclaration {
    QString name;                   // objectName: the registry and tests find it so
    QString caption;
    QString title;                  // the sheet's title
    const RecordProfile* profile = nullptr;
    RecordWindow window = RecordWindow::Register;
    std::vector<RecordField> fields{};
    QString numberColumn = QStringLiteral("编号");
    QString fillerField;            // the field 添加 fills with the user's name
    QString dayField;               // the field 添加 fills with today
    QString reportFile;             // register: the template 打印 runs
    QString nothingToPrint;         // register: 打印 without a record
    // Archive: every field but number, site and filler takes typed text
    // (nothing of it is stored but the profile's archive columns).
    bool archiveSheetOpen = false;
};

// The bold heading of a sheet drawn like its paper form.
QLabel* makeSheetTitle(const QString& text);

const RecordWindowDeclaration& safetyRegister();
const RecordWindowDeclaration& qualityRegister();
const RecordWindowDeclaration& safetyArchive();
const RecordWindowDeclaration& qualityArchive();
const RecordWindowDeclaration& minutesRegister();
const RecordWindowDeclaration& minutesArchive();

class SiteRecordWindow : public QDialog {
    Q_OBJECT
public:
    static inline const QString kChooseRecord = QStringLiteral("请在左边的信息列表中选择要操作的信息！");
    static inline const QString kSaved = common::kSaved;
    static inline const QString kNothingPending =
        QStringLiteral("请先添加记录或在左边的信息列表中选择要修改的记录！");
    static inline const QString kNotStored = QStringLiteral("该记录尚未保存，请保存后再打印！");

    // `pickSite` shows the site list over the window; it writes the site
    // into TxtAq1.
    SiteRecordWindow(platform::Db& db, platform::Prompter& prompter, const common::Session& session,
                     const RecordWindowDeclaration& declaration, std::function<void(QWidget&)> pickSite,
                     QWidget* parent = nullptr);

    void setPrintOutput(const common::ReportOutput& output) { printOutput_ = output; }
    void setPrinterProbe(common::PrinterProbe probe) { printerProbe_ = std::move(probe); }

private:
    enum class Pending { Nothing, New, Shown };

    QWidget* buildSheet();
    QWidget* fieldControl(const RecordField& field);
    void onTool(const QString& caption);
    void loadLists();
    void showListed(int tab, int row);
    void clearSheet();
    void setShownState(const QString& state, const QString& archivist);
    SiteRecord sheetRecord() const;
    QString fieldText(const QString& column) const;
    void setFieldText(const QString& column, const QString& text);
    void focusColumn(const QString& column);
    void refuse(const common::Refusal& refusal);
    void tools(const QStringList& on, const QStringList& off);
    void afterStored(const QStringList& on, const QStringList& off);
    void openEntry(bool open);

    void add();
    void save();
    void remove();
    void print();
    void refresh();
    void archive(bool undo);

    platform::Db& db_;
    platform::Prompter& prompter_;
    const common::Session& session_;
    const RecordWindowDeclaration& declaration_;
    SiteRecordStore store_;
    std::function<void(QWidget&)> pickSite_;
    common::ReportOutput printOutput_;
    common::PrinterProbe printerProbe_ = common::systemHasPrinter;

    Pending pending_ = Pending::Nothing;
    QString shownVersion_;
    QToolBar* toolbar_ = nullptr;
    QTabWidget* tabs_ = nullptr;
    QWidget* sheet_ = nullptr;
    QTableWidget* lists_[2] = {};
    QGroupBox* statePanel_ = nullptr;
    QLineEdit* stateBoxes_[2] = {};
    std::map<QString, QWidget*> controls_;   // by column
};

} // namespace siterecords
