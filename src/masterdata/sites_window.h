#pragma once

#include "masterdata/site_fields.h"
#include "masterdata/site_units_store.h"
#include "masterdata/sites_store.h"

#include <QDialog>
#include <functional>
#include <vector>

class QComboBox;
class QDateEdit;
class QLayout;
class QLineEdit;
class QPushButton;
class QTabWidget;
class QTableWidget;
class QTreeWidget;
class QTreeWidgetItem;

namespace common { class Session; }
namespace platform {
class Db;
class Prompter;
}

namespace masterdata {

// gdcs, "工地参数设置": projects and their sites as a tree, a page for one
// project and one for one site, and the chosen site's requisition units,
// pickers and progress stages. All seventeen buttons are members of
// `Command1` (objectName "Command1" + index) and run through runCommand().
class SitesWindow : public QDialog {
    Q_OBJECT
public:
    // Opens another business window by its name (the review levels).
    using WindowOpener = std::function<void(const QString& name)>;

    SitesWindow(platform::Db& db, platform::Prompter& prompter, common::Session& session, WindowOpener openWindow,
                QWidget* parent = nullptr);

    void setWindowOpener(WindowOpener openWindow) { openWindow_ = std::move(openWindow); }
    EditMode editMode() const { return mode_; }
    // The click of Command1(index).
    void runCommand(int index);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QWidget* buildProjectPage();
    QWidget* buildSitePage();
    QWidget* buildPanels();
    QPushButton* commandButton(int index, const QString& caption);
    QLineEdit* lineEdit(const QString& name);
    // The form's fields in one widget, opened and closed with the entry.
    QWidget* entryFields(QLayout* form);
    void setMode(EditMode mode, const QWidget* onlyFields = nullptr);

    // Tree and pages.
    void refreshProjectTree();
    void settle(QWidget* field);
    void nodeClicked(QTreeWidgetItem* item);
    void loadProjectPage(const QString& number, const QString& text);
    void loadSitePage(const QString& number, const QString& text);
    void clearSiteFields();
    void refillProjectList();
    void setStartToday();
    ProjectForm projectForm() const;
    SiteForm siteForm() const;
    // True for a saved outcome; else tells the refusal (focusing the widget
    // of its field) or the failure.
    bool saved(const common::SaveOutcome& outcome, const std::function<QWidget*(const QString&)>& fieldWidget);
    // True for a done write; else tells why not.
    bool written(const common::WriteOutcome& outcome);
    bool askToContinue(const QString& title);

    // The three panels.
    void loadSiteUnitsAndStages();
    void loadUnitPickers();
    void showPickerRow();
    void showStageRow();
    void clearGrid(QTableWidget* grid);
    void fillGrid(QTableWidget* grid, const QStringList& headers, const std::vector<NumberedName>& rows);

    // The branches of Command1.
    void newSite();
    void saveSite();
    void newProject();
    void saveProject();
    void deleteProject();
    void deleteSite();
    void refreshSitePage();
    void refreshProjectPage();
    void newUnit();
    void saveUnit();
    void deleteUnit();
    void newPicker();
    void savePicker();
    void deletePicker();
    void newStage();
    void saveStage();
    void deleteStage();
    void openReviewLevels();

    void enable(std::initializer_list<int> buttons, bool on);
    void pickDate(int index);

    platform::Db& db_;
    platform::Prompter& prompter_;
    common::Session& session_;
    SitesStore store_;
    SiteUnitsStore units_;
    WindowOpener openWindow_;

    EditMode mode_ = EditMode::None;
    QString currentProjectNo_;
    int currentSiteNo_ = 0;
    int currentUnitNo_ = 0;

    QTabWidget* tabs_ = nullptr;
    QTreeWidget* tree_ = nullptr;
    QLineEdit* txtxm_[17] = {};
    QLineEdit* text1_[13] = {};
    QLineEdit* txtRq_[2] = {};
    QDateEdit* dtp_[2] = {};
    QComboBox* cmbdw_ = nullptr;
    QComboBox* cmbRkLc_ = nullptr;
    QComboBox* cmbSsXm_ = nullptr;
    QComboBox* cmbShLc_ = nullptr;
    QLineEdit* txtssXm_ = nullptr;
    QPushButton* command1_[17] = {};
    QPushButton* cmdSh_ = nullptr;
    QTableWidget* fgd1_[4] = {};
    std::vector<QWidget*> entryFields_;
    QWidget* projectFields_ = nullptr;
};

} // namespace masterdata
