/*
 * Checks which folder a file chooser opens in. One table-driven test passes paths inside and
 * outside a temporary data root to dialogStart() and compares the results. The other clicks a real
 * dialog button and calls the export chooser, with a prompter that records the start path it is
 * handed. Both make their DataRoot before asking for a path, because the root is set through an
 * environment variable.
 */
#include "admin/file_chooser_dialog.h"
#include "ui/grid_helper.h"
#include "platform/paths.h"
#include "scripted_prompter.h"
#include "test_registry.h"

#include <QDir>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>

namespace {

// Notes where each file chooser was asked to start.
class StartRecorder : public ScriptedPrompter {
public:
    QStringList starts;
    QString chooseSaveFile(const QString& caption, const QString& path, const QString& filter) override
    {
        // Recorded before the scripted answer is given, so starts lists save and folder choosers
        // together in call order.
        starts << path;
        return ScriptedPrompter::chooseSaveFile(caption, path, filter);
    }
    QString chooseFolder(const QString& caption, const QString& folder) override
    {
        starts << folder;
        return ScriptedPrompter::chooseFolder(caption, folder);
    }
};

class DataRoot {
public:
    DataRoot() : old_(qgetenv("QUARROW_DATA_ROOT")) { qputenv("QUARROW_DATA_ROOT", dir_.path().toUtf8()); }
    // This body runs before the members are destroyed, so the variable is restored before
    // QTemporaryDir removes the folder.
    ~DataRoot() { qputenv("QUARROW_DATA_ROOT", old_); }
    QString path() const { return dir_.path(); }

private:
    QTemporaryDir dir_;
    QByteArray old_;
};

} // namespace

// A file chooser lists a folder by opening and closing its files; in the
// data root that would drop the locks this process holds on the database.
class DialogStartTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void choosersNeverStartInTheDataRoot_data();
    void choosersNeverStartInTheDataRoot();
    void folderButtonAndExportStartInTheDocuments();
};

void DialogStartTest::choosersNeverStartInTheDataRoot_data()
{
    QTest::addColumn<QString>("wanted");     // {root} and {elsewhere} are replaced
    QTest::addColumn<QString>("expected");   // {documents} too
    QTest::newRow("nothing asked") << "" << "{documents}";
    QTest::newRow("the data root") << "{root}" << "{documents}";
    // Names the same folder, but a plain string comparison with the root would miss it.
    QTest::newRow("the data root spelt otherwise") << "{root}/./" << "{documents}";
    // The folder part is replaced while the proposed file name is kept.
    QTest::newRow("a file name proposed in the data root") << "{root}/库存.xlsx" << "{documents}/库存.xlsx";
    QTest::newRow("the backups under the data root") << "{root}/BackUpDb" << "{root}/BackUpDb";
    QTest::newRow("any other folder") << "{elsewhere}" << "{elsewhere}";
}

void DialogStartTest::choosersNeverStartInTheDataRoot()
{
    QFETCH(QString, wanted);
    QFETCH(QString, expected);
    DataRoot root;
    QDir(root.path()).mkpath("BackUpDb");
    QTemporaryDir elsewhere;
    // Filled in here because the temporary folders do not exist yet when the rows are built.
    const auto fill = [&](QString text) {
        return text.replace("{root}", root.path())
            .replace("{elsewhere}", elsewhere.path())
            .replace("{documents}", platform::AppPaths::documentsFolder());
    };
    QCOMPARE(platform::AppPaths::dialogStart(fill(wanted)), fill(expected));
}

void DialogStartTest::folderButtonAndExportStartInTheDocuments()
{
    DataRoot root;
    QTemporaryDir backups;
    StartRecorder prompter;
    prompter.expectFolder(backups.path()).expectSaveFile(QString());
    admin::FileChooserDialog chooser(prompter, admin::FileChooserDialog::Role::Restore);
    QTest::mouseClick(chooser.findChild<QPushButton*>("Command1"), Qt::LeftButton);
    common::ChooseExportFile(prompter, QStringLiteral("保存文件的路径及文件名..."));

    const QString documents = platform::AppPaths::documentsFolder();
    QCOMPARE(prompter.starts, (QStringList{documents, documents}));
    // If the two folders were the same, the comparison above would prove nothing.
    QVERIFY(documents != root.path());
    QVERIFY2(prompter.done(), qPrintable(prompter.pending()));
}

QUARROW_TEST(DialogStartTest)
#include "dialog_start_test.moc"
