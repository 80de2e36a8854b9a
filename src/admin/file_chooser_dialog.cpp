#include "admin/file_chooser_dialog.h"
#include "common/names.h"
#include "ui/widgets.h"

#include "ui/grid_helper.h"
#include "platform/paths.h"
#include "platform/prompter.h"

#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QFileInfo>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QLocale>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace admin {

namespace {

const QStringList kEverything = {QStringLiteral("*")};
const QStringList kExcelFiles = {QStringLiteral("*.xls"), QStringLiteral("*.xlsx")};

} // namespace

FileChooserDialog::FileChooserDialog(platform::Prompter& prompter, Role role, QWidget* parent)
    : QDialog(parent)
    , prompter_(prompter)
{
    setObjectName(names::window::kFileChooser);
    explanation_ = new QLabel(QStringLiteral(
        "说明：系统是打开默认数据库备份目录，如果您是自定义备份的目录则请点击打开备份目录，打开数据库备份目录后，然后在列表中"
        "选择要恢复的数据库，点击确定"));
    explanation_->setObjectName(QStringLiteral("Label1"));
    explanation_->setWordWrap(true);
    sheetHint_ = new QLabel;
    sheetHint_->setObjectName(QStringLiteral("Label4"));
    sheetHint_->setWordWrap(true);
    sheetHint_->hide();
    listLabel_ = new QLabel;
    listLabel_->setObjectName(QStringLiteral("Label2"));
    pattern_ = new QComboBox;
    pattern_->setObjectName(QStringLiteral("Combo1"));
    pattern_->setEditable(true);
    list_ = new QListWidget;
    list_->setObjectName(QStringLiteral("List1"));
    auto* statusLabel = new QLabel(QStringLiteral("列表情况："));
    statusLabel->setObjectName(QStringLiteral("Label3"));
    status_ = new QPlainTextEdit;
    status_->setObjectName(QStringLiteral("Text1"));
    status_->setReadOnly(true);
    status_->setMaximumHeight(70);
    auto* ok = common::makeButton(QStringLiteral("cmdok"), QStringLiteral("确定"));
    folderButton_ = common::makeButton(QStringLiteral("Command1"), QStringLiteral("打开文件目录"));

    const bool restore = role == Role::Restore;
    setWindowTitle(restore ? QStringLiteral("请选择要备份的数据库") : QStringLiteral("请选择要导入的数据文件"));
    listLabel_->setText(restore ? QStringLiteral("备份数据库列表") : QStringLiteral("导入Excel数据列表"));
    // Both kinds of workbook are listed, and the box says so.
    pattern_->setEditText(restore ? QStringLiteral("*.bak") : QStringLiteral("*.xls;*.xlsx"));

    connect(list_, &QListWidget::itemClicked, this, [this](QListWidgetItem* item) { chosen_ = item->text(); });
    // A template is opened in Excel to be filled before it is imported.
    connect(list_, &QListWidget::itemDoubleClicked, this,
            [this](QListWidgetItem* item) { common::OpenWorkbookInExcel(item->text(), prompter_); });
    connect(ok, &QPushButton::clicked, this, &FileChooserDialog::confirm);
    connect(folderButton_, &QPushButton::clicked, this, &FileChooserDialog::chooseFolder);

    auto* top = new QHBoxLayout;
    top->addWidget(listLabel_);
    top->addStretch();
    top->addWidget(pattern_);
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(folderButton_);
    buttons->addStretch();
    buttons->addWidget(ok);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(explanation_);
    layout->addWidget(sheetHint_);
    layout->addLayout(top);
    layout->addWidget(list_, 1);
    layout->addWidget(statusLabel);
    layout->addWidget(status_);
    layout->addLayout(buttons);
    resize(560, 460);
}

void FileChooserDialog::setExplanation(const QString& text)
{
    explanation_->setText(text);
}

void FileChooserDialog::setSheetHint(const QString& sheet, const QStringList& columns)
{
    sheetHint_->setText(QStringLiteral("导入的工作表：%1；各列依次为：%2").arg(sheet, columns.join(QStringLiteral("、"))));
    sheetHint_->setVisible(!sheet.isEmpty());
}

void FileChooserDialog::LoadMoren(const QString& subFolderName)
{
    QStringList found;
    FindFilesAPI(platform::AppPaths::shareFile(subFolderName), kExcelFiles, found);
    list_->addItems(found);
}

void FileChooserDialog::searchFolder(const QString& folder)
{
    QApplication::setOverrideCursor(Qt::WaitCursor);
    list_->clear();
    QStringList found;
    const SearchCount count = FindFilesAPI(folder, kEverything, found);
    list_->addItems(found);
    status_->setPlainText(statusText(count));
    QApplication::restoreOverrideCursor();
}

FileChooserDialog::SearchCount FileChooserDialog::FindFilesAPI(const QString& folder, const QStringList& patterns,
                                                               QStringList& found)
{
    SearchCount count;
    const QDir dir(folder);
    if (!dir.exists())
        return count;
    const QFileInfoList matching = dir.entryInfoList(patterns, QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden
                                                                   | QDir::System,
                                                     QDir::Name);
    for (const QFileInfo& entry : matching) {
        found << QDir::cleanPath(entry.absoluteFilePath());
        ++count.files;
        if (entry.isFile())
            count.bytes += entry.size();
    }
    const QFileInfoList folders =
        dir.entryInfoList(QDir::Dirs | QDir::NoDotAndDotDot | QDir::Hidden | QDir::NoSymLinks, QDir::Name);
    for (const QFileInfo& sub : folders) {
        ++count.folders;
        const SearchCount inner = FindFilesAPI(sub.absoluteFilePath(), patterns, found);
        count.files += inner.files;
        count.folders += inner.folders;
        count.bytes += inner.bytes;
    }
    return count;
}

QString FileChooserDialog::statusText(const SearchCount& count)
{
    return QStringLiteral("查找到的文件数：%1个  \n查找的目录数：%2个  \n文件大小总共为：%3字节")
        .arg(count.files)
        .arg(count.folders + 1)
        .arg(QLocale(QLocale::English).toString(count.bytes));
}

void FileChooserDialog::chooseFolder()
{
    const QString folder = prompter_.chooseFolder(QString(), platform::AppPaths::documentsFolder());
    if (folder.isEmpty())
        return;
    searchFolder(folder);
}

void FileChooserDialog::confirm()
{
    if (chosen_.isEmpty()) {
        prompter_.inform(QGuiApplication::applicationDisplayName(), QStringLiteral("请在列表中选择数据！"),
                         platform::MessageIcon::None);
        return;
    }
    accept();
}

QString FileChooserDialog::chooseBackupFile(platform::Prompter& prompter, const QString& defaultFolder, QWidget* parent)
{
    FileChooserDialog dialog(prompter, Role::Restore, parent);
    // The folder the backups go to by default is listed at once.
    if (!defaultFolder.isEmpty() && QFileInfo(defaultFolder).isDir())
        dialog.searchFolder(defaultFolder);
    return prompter.runDialog(dialog) == QDialog::Accepted ? dialog.chosenFilePath() : QString();
}

QString FileChooserDialog::chooseImportFile(platform::Prompter& prompter, const QString& explanation, QWidget* parent,
                                            const QString& sheet, const QStringList& columns)
{
    FileChooserDialog dialog(prompter, Role::Import, parent);
    dialog.setExplanation(explanation);
    dialog.setSheetHint(sheet, columns);
    dialog.LoadMoren(QStringLiteral("Module"));
    return prompter.runDialog(dialog) == QDialog::Accepted ? dialog.chosenFilePath() : QString();
}

} // namespace admin
