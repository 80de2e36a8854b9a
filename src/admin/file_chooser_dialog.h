#pragma once

#include <QDialog>
#include <QStringList>

class QComboBox;
class QLabel;
class QListWidget;
class QPlainTextEdit;
class QPushButton;

namespace platform { class Prompter; }

namespace admin {

// The explanations the Excel import windows show in the chooser.
// 采购计划管理, 材料预算管理 and 原材料参数设置:
inline const QString kImportExplanation = QStringLiteral(
    "说明：鼠标双击列表中导入数据模板文件，打开后将要导入的数据输入或复制到模板中点击保存退出模板文件（或者点击打开导入文件"
    "目录，打开目录后，然后在列表中选择要导入的Excel文件），点击确定。");
// 员工登记: the same without the closing "。".
inline const QString kStaffImportExplanation = kImportExplanation.chopped(1);
// 员工考勤管理:
inline const QString kAttendanceImportExplanation = QStringLiteral(
    "说明：鼠标双击列表中导入数据模板文件：员工考勤导入数据模板，打开后将要导入的数据输入或复制到模板中点击保存退出模板文件"
    "（或者点击打开导入文件目录，打开目录后，然后在列表中选择要导入的Excel文件），点击确定。");

// 数据库恢复: lists the files under a folder and its sub-folders and lets
// the user pick one, for a restore (backup files) or an Excel import (the
// templates under Module). The chosen path is the dialog's result: only an
// entry clicked in this opening and confirmed with 确定 counts; closing the
// dialog picks nothing.
class FileChooserDialog : public QDialog {
    Q_OBJECT
public:
    enum class Role { Restore, Import };

    FileChooserDialog(platform::Prompter& prompter, Role role, QWidget* parent = nullptr);

    // The import windows' explanation (Label1).
    void setExplanation(const QString& text);
    // What the workbook must hold (Label4): the sheet read and its columns
    // in order; hidden when empty.
    void setSheetHint(const QString& sheet, const QStringList& columns);
    // Adds every Excel file under the share folder's sub-folder, searching
    // its sub-folders too; neither clears the list nor writes the status.
    void LoadMoren(const QString& subFolderName);
    // What the folder button does once a folder is chosen: the list becomes
    // every entry under it, and the status box counts them.
    void searchFolder(const QString& folder);
    QString chosenFilePath() const { return chosen_; }

    // The whole protocol of each role; the empty text when nothing was confirmed.
    static QString chooseBackupFile(platform::Prompter& prompter, const QString& defaultFolder,
                                    QWidget* parent = nullptr);
    static QString chooseImportFile(platform::Prompter& prompter, const QString& explanation,
                                    QWidget* parent = nullptr, const QString& sheet = {},
                                    const QStringList& columns = {});

    struct SearchCount {
        int files = 0;
        int folders = 0;
        qint64 bytes = 0;
    };
    // Every entry of `folder` matching the patterns (folders too), then each
    // sub-folder's, depth first; symbolic links to folders are not followed.
    static SearchCount FindFilesAPI(const QString& folder, const QStringList& patterns, QStringList& found);
    static QString statusText(const SearchCount& count);

private:
    void chooseFolder();
    void confirm();

    platform::Prompter& prompter_;
    QString chosen_;
    QLabel* explanation_;
    QLabel* sheetHint_;
    QLabel* listLabel_;
    QComboBox* pattern_;
    QListWidget* list_;
    QPlainTextEdit* status_;
    QPushButton* folderButton_;
};

} // namespace admin
