#include "platform/user_files.h"

#include "platform/docx.h"
#include "platform/report/report.h"
#include "platform/xlsx.h"

#include "disk_without_modes.h"
#include "file_mode.h"
#include "other_account.h"
#include "program_share.h"
#include "small_disk.h"
#include "test_registry.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QTest>

#include <QScopeGuard>
#include <QSet>

#include <optional>

#include <cstring>
#include <grp.h>
#include <pwd.h>
#include <sys/inotify.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

enum class Writer { Workbook, StreamedWorkbook, Pdf, TemplateFill, EmptyDocument };
// Why a write cannot be made.
enum class Obstacle { FullDisk, FolderNotWritable, PathTooLong };

} // namespace

Q_DECLARE_METATYPE(Writer)
Q_DECLARE_METATYPE(Obstacle)
Q_DECLARE_METATYPE(DiskWithoutModes::Change)
Q_DECLARE_METATYPE(DiskWithoutModes::Fuse)

namespace {

// Whom a share's group (gid=) lets write beside the user.
enum class ShareGroup { None, UsersOwn, Others };

// The user's own group: named as he is, no one else in it.
bool hasGroupOfHisOwn()
{
    const passwd* user = ::getpwuid(::geteuid());
    const group* own = user ? ::getgrgid(user->pw_gid) : nullptr;
    return own && std::strcmp(own->gr_name, user->pw_name) == 0 && !own->gr_mem[0];
}

} // namespace

Q_DECLARE_METATYPE(ShareGroup)

namespace {

const QByteArray kVictim = "the user's own key";

bool write(Writer writer, const QString& path, QString* error, const std::function<void()>& afterFirstRow = {})
{
    switch (writer) {
    case Writer::Workbook:
        return platform::xlsx::writeWorkbook(path, "结果", {{"品名", "数量"}, {"水泥", 3}}, error);
    case Writer::StreamedWorkbook: {
        int rows = 0;
        return platform::xlsx::writeStreamedWorkbook(
            path, "明细账", {"日期", "数量"},
            [&](QVariantList& row, QString&) {
                if (rows == 1 && afterFirstRow)
                    afterFirstRow();
                row = {QDate(2026, 12, 1).addDays(rows % 28), rows};
                return ++rows <= 5000;
            },
            error);
    }
    case Writer::Pdf: {
        const auto layout = platform::report::Template::parse(
            R"({"title": "清单", "columns": [{"field": "品名", "caption": "品名", "width": 40}]})", "test");
        const platform::report::Report report(layout, platform::Rows({"品名"}, {{"水泥"}, {"砂"}}));
        return platform::report::writePdf(report, path, error);
    }
    case Writer::TemplateFill:
        return platform::fillTemplate(checkoutFile(QStringLiteral("Module/施工日志.docx")), path, {}, {}, {}, error);
    case Writer::EmptyDocument:
        return platform::writeEmptyDocument(path, error);
    }
    return false;
}

// Each writer, and whether it replaces a file at the chosen name (renamed
// from the program's own folder) or must make a new one (linked straight
// under the name).
struct WriterCase {
    const char* name;
    Writer writer;
    bool replaces;
};
constexpr WriterCase kWriters[] = {{"grid export", Writer::Workbook, true},
                                   {"streamed ledger export", Writer::StreamedWorkbook, true},
                                   {"PDF", Writer::Pdf, true},
                                   {"filled template", Writer::TemplateFill, false},
                                   {"empty document", Writer::EmptyDocument, false}};

QStringList entriesIn(const QString& folder)
{
    QStringList entries = QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
                                                 QDir::Name);
    entries.removeAll(".filler");
    return entries;
}

QByteArray contents(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// The entries of a folder that are not the other account's own, but for
// an empty folder: where the other account renamed the program's folder
// before the program could open it, that stays behind (holding nothing).
QStringList oursIn(const QString& folder)
{
    QStringList ours;
    for (const QFileInfo& entry : QDir(folder).entryInfoList(QDir::AllEntries | QDir::Hidden | QDir::System
                                                              | QDir::NoDotAndDotDot, QDir::Name)) {
        struct stat info {};
        if (::lstat(QFile::encodeName(entry.absoluteFilePath()).constData(), &info) != 0
            || info.st_uid == OtherAccount::kUid)
            continue;
        if (S_ISDIR(info.st_mode) && QDir(entry.absoluteFilePath()).isEmpty(QDir::AllEntries | QDir::Hidden
                                                                             | QDir::System | QDir::NoDotAndDotDot))
            continue;
        ours << entry.fileName();
    }
    return ours;
}

} // namespace

// Every file the program writes where the user chose goes through one
// helper; these drive each writer in a folder another account may write.
class UserFilesTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void initTestCase() { mask_ = ::umask(022); }
    void cleanupTestCase() { ::umask(mask_); }
    void swappedInLinkGetsNothing_data();
    void swappedInLinkGetsNothing();
    void linkAtTheChosenNameIsReplacedNotFollowed_data();
    void linkAtTheChosenNameIsReplacedNotFollowed();
    void nothingBearsANameWhileAnExportRuns();
    void modeIsGivenThroughTheHandle_data();
    void modeIsGivenThroughTheHandle();
    void diskWithoutModesTakesTheFile_data();
    void diskWithoutModesTakesTheFile();
    void fileThatMustBeNewNeverReplacesThroughFuse_data();
    void fileThatMustBeNewNeverReplacesThroughFuse();
    void failureSaysWhyAndLeavesNothing_data();
    void failureSaysWhyAndLeavesNothing();

private:
    mode_t mask_ = 0;
};

void UserFilesTest::swappedInLinkGetsNothing_data()
{
    QTest::addColumn<Writer>("writer");
    // Whether the writer makes a name of its own there to swap: a file
    // that replaces another is renamed from the program's own folder; one
    // that must be new is linked straight under the chosen name.
    QTest::addColumn<bool>("namesItsOwn");
    QTest::newRow("grid export") << Writer::Workbook << true;
    QTest::newRow("streamed ledger export") << Writer::StreamedWorkbook << true;
    QTest::newRow("PDF") << Writer::Pdf << true;
    QTest::newRow("filled template") << Writer::TemplateFill << false;
    QTest::newRow("empty document") << Writer::EmptyDocument << false;
}

// The other account puts a link to the user's key under every name the
// export makes in the shared folder: the key keeps its bytes and its mode,
// and the export lands where asked, as a file of its own, or says the
// folder is not safe. Nothing of the user's is left beside it.
void UserFilesTest::swappedInLinkGetsNothing()
{
    QFETCH(Writer, writer);
    QFETCH(bool, namesItsOwn);
    QTemporaryDir shared(QStringLiteral("/tmp/quarrow-shared-XXXXXX"));
    QTemporaryDir own;
    QVERIFY(QFile::setPermissions(shared.path(), QFile::Permissions(0x7777)));
    const QString key = own.filePath("installation.key");
    QVERIFY(platform::writeUserFile(key, kVictim, platform::FileAccess::OwnerOnly, platform::ExistingFile::Refuse));
    const QString target = shared.filePath("导出");
    OtherAccount other(shared.path(), key, {"导出"});
    if (!other.watching())
        QSKIP("needs root to run another account");

    QString error;
    const bool written = write(writer, target, &error);
    QCOMPARE(contents(key), kVictim);
    QCOMPARE(modeOf(key), 0600);
    if (written) {
        QVERIFY(!QFileInfo(target).isSymLink());
        QVERIFY(QFileInfo(target).size() > 0);
        QCOMPARE(modeOf(target), 0644);
    } else {
        QCOMPARE(error, platform::kUnsafeFolder.arg(shared.path()));
    }
    QCOMPARE(oursIn(shared.path()), written ? QStringList{"导出"} : QStringList());
    QCOMPARE(other.swaps() > 0, namesItsOwn);
}

void UserFilesTest::linkAtTheChosenNameIsReplacedNotFollowed_data()
{
    QTest::addColumn<Writer>("writer");
    QTest::newRow("grid export") << Writer::Workbook;
    QTest::newRow("streamed ledger export") << Writer::StreamedWorkbook;
    QTest::newRow("PDF") << Writer::Pdf;
}

// A link already at the chosen name (put there by anyone) is replaced by
// the export, never written through.
void UserFilesTest::linkAtTheChosenNameIsReplacedNotFollowed()
{
    QFETCH(Writer, writer);
    QTemporaryDir dir;
    const QString key = dir.filePath("installation.key");
    QVERIFY(platform::writeUserFile(key, kVictim, platform::FileAccess::OwnerOnly, platform::ExistingFile::Refuse));
    const QString target = dir.filePath("导出");
    QVERIFY(QFile::link(key, target));
    QString error;
    QVERIFY2(write(writer, target, &error), qPrintable(error));
    QCOMPARE(contents(key), kVictim);
    QCOMPARE(modeOf(key), 0600);
    QVERIFY(!QFileInfo(target).isSymLink());
    QCOMPARE(modeOf(target), 0644);
}

// While the rows are written the export has no name at all: one killed
// half-way leaves nothing in the folder, and there is no name to swap.
void UserFilesTest::nothingBearsANameWhileAnExportRuns()
{
    QTemporaryDir dir;
    const QString target = dir.filePath("明细账.xlsx");
    QStringList whileWriting{"not looked at"};
    QString error;
    QVERIFY2(write(Writer::StreamedWorkbook, target, &error,
                   [&] { whileWriting = QDir(dir.path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot); }),
             qPrintable(error));
    QCOMPARE(whileWriting, QStringList());
    QCOMPARE(QDir(dir.path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
             QStringList{"明细账.xlsx"});
    QVERIFY(platform::xlsx::readSheet(target, "明细账"));
}

void UserFilesTest::modeIsGivenThroughTheHandle_data()
{
    swappedInLinkGetsNothing_data();
}

// No name in the folder has its mode changed: the file bears its mode
// before it bears a name there, so no moment exists in which a name of the
// folder leads to it at the wrong mode, nor one that another account could
// have pointed at a file of the user's for the change.
void UserFilesTest::modeIsGivenThroughTheHandle()
{
    QFETCH(Writer, writer);
    QTemporaryDir dir;
    const int watch = ::inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
    QVERIFY(watch >= 0);
    const auto closeWatch = qScopeGuard([&] { ::close(watch); });
    QVERIFY(::inotify_add_watch(watch, QFile::encodeName(dir.path()).constData(), IN_ATTRIB | IN_CREATE | IN_MOVED_TO)
            >= 0);
    QString error;
    QVERIFY2(write(writer, dir.filePath("导出"), &error), qPrintable(error));
    QCOMPARE(modeOf(dir.filePath("导出")), 0644);
    QSet<QString> named;
    QSet<QString> changed;
    alignas(inotify_event) char buffer[4096];
    for (ssize_t got = 0; (got = ::read(watch, buffer, sizeof buffer)) > 0;) {
        for (ssize_t at = 0; at < got;) {
            const auto* event = reinterpret_cast<const inotify_event*>(buffer + at);
            const QString name = QFile::decodeName(event->len ? event->name : "");
            (event->mask & IN_ATTRIB ? changed : named) << name;
            at += ssize_t(sizeof(inotify_event) + event->len);
        }
    }
    QVERIFY(named.contains("导出"));
    QCOMPARE(changed.intersect(named), QSet<QString>());
}

void UserFilesTest::diskWithoutModesTakesTheFile_data()
{
    QTest::addColumn<Writer>("writer");
    QTest::addColumn<int>("folderMode");
    QTest::addColumn<DiskWithoutModes::Change>("change");
    QTest::addColumn<ShareGroup>("group");
    QTest::addColumn<DiskWithoutModes::Fuse>("fuse");
    QTest::addColumn<bool>("written");
    using Change = DiskWithoutModes::Change;
    using Fuse = DiskWithoutModes::Fuse;
    for (const WriterCase& w : kWriters) {
        QTest::addRow("%s on NTFS (0755, changes ignored)", w.name)
            << w.writer << 0755 << Change::Ignored << ShareGroup::None << Fuse::No << true;
        QTest::addRow("%s on FAT through FUSE (0755, changes refused)", w.name)
            << w.writer << 0755 << Change::Refused << ShareGroup::None << Fuse::No << true;
        QTest::addRow("%s on a share of the user's own group (0775)", w.name)
            << w.writer << 0775 << Change::Refused << ShareGroup::UsersOwn << Fuse::No << true;
        // Neither a link nor a rename that refuses to replace; open files'
        // removed names kept hidden.
        QTest::addRow("%s on NTFS through ntfs-3g", w.name)
            << w.writer << 0755 << Change::Ignored << ShareGroup::None << Fuse::Linking << true;
        QTest::addRow("%s on exFAT through FUSE", w.name)
            << w.writer << 0755 << Change::Refused << ShareGroup::None << Fuse::NotLinking << true;
        // Mounted without a mask, or for a group of several: other
        // accounts may write there. A file that must be new never needs
        // the program's own folder.
        QTest::addRow("%s on a disk anyone may write (0777)", w.name)
            << w.writer << 0777 << Change::Ignored << ShareGroup::None << Fuse::No << !w.replaces;
        QTest::addRow("%s on a share of a group of others (0775)", w.name)
            << w.writer << 0775 << Change::Ignored << ShareGroup::Others << Fuse::No << !w.replaces;
    }
}

// The user's own USB disk or share, which shows every folder as its mount
// says and keeps no mode it is given, takes his files; one that lets every
// account write is refused, and the refusal leaves nothing in the folder.
void UserFilesTest::diskWithoutModesTakesTheFile()
{
    QFETCH(Writer, writer);
    QFETCH(int, folderMode);
    QFETCH(DiskWithoutModes::Change, change);
    QFETCH(ShareGroup, group);
    QFETCH(DiskWithoutModes::Fuse, fuse);
    QFETCH(bool, written);
    if (group == ShareGroup::UsersOwn && !hasGroupOfHisOwn())
        QSKIP("the account has no group of its own");
    const gid_t gid = group == ShareGroup::UsersOwn ? ::getegid() : group == ShareGroup::Others ? 65534 : gid_t(-1);
    QTemporaryDir dir;
    const QString target = dir.filePath("导出");
    QString error;
    bool wrote = false;
    {
        const DiskWithoutModes disk(mode_t(folderMode), change, gid, fuse);
        wrote = write(writer, target, &error);
    }
    QVERIFY2(wrote == written, qPrintable(error));
    if (written) {
        QVERIFY(QFileInfo(target).size() > 0);
        QCOMPARE(entriesIn(dir.path()), QStringList{"导出"});
    } else {
        QCOMPARE(error, platform::kUnsafeFolder.arg(dir.path()));
        QCOMPARE(entriesIn(dir.path()), QStringList());
    }
}

void UserFilesTest::fileThatMustBeNewNeverReplacesThroughFuse_data()
{
    QTest::addColumn<DiskWithoutModes::Fuse>("fuse");
    QTest::newRow("ntfs-3g") << DiskWithoutModes::Fuse::Linking;
    QTest::newRow("exFAT") << DiskWithoutModes::Fuse::NotLinking;
}

// A file that appears under the chosen name while a file that must be new
// is written (another program's, saved meanwhile) is kept as it is, where
// the disk can neither link nor rename without replacing.
void UserFilesTest::fileThatMustBeNewNeverReplacesThroughFuse()
{
    QFETCH(DiskWithoutModes::Fuse, fuse);
    QTemporaryDir dir;
    const QString target = dir.filePath("合同.docx");
    const DiskWithoutModes disk(0755, DiskWithoutModes::Change::Ignored, gid_t(-1), fuse);
    platform::UserFile file(target, platform::FileAccess::User, platform::ExistingFile::Refuse);
    QVERIFY(file.isOpen());
    QVERIFY(file.write("ours"));
    {
        QFile meanwhile(target);
        QVERIFY(meanwhile.open(QIODevice::NewOnly));
        meanwhile.write(kVictim);
    }
    QVERIFY(!file.commit());
    QCOMPARE(file.problem(), QString("文件已经存在：%1").arg(target));
    QCOMPARE(contents(target), kVictim);
    QCOMPARE(entriesIn(dir.path()), QStringList{"合同.docx"});
}

void UserFilesTest::failureSaysWhyAndLeavesNothing_data()
{
    QTest::addColumn<Writer>("writer");
    QTest::addColumn<bool>("replaces");
    QTest::addColumn<Obstacle>("obstacle");
    for (const WriterCase& w : kWriters) {
        QTest::addRow("%s, disk full", w.name) << w.writer << w.replaces << Obstacle::FullDisk;
        QTest::addRow("%s, folder not writable", w.name) << w.writer << w.replaces << Obstacle::FolderNotWritable;
        QTest::addRow("%s, path too long", w.name) << w.writer << w.replaces << Obstacle::PathTooLong;
    }
}

// A write that cannot be made says why in the program's words, naming the
// file, never in a library's; it leaves nothing in the folder, and a file
// it was to replace stays whole.
void UserFilesTest::failureSaysWhyAndLeavesNothing()
{
    QFETCH(Writer, writer);
    QFETCH(bool, replaces);
    QFETCH(Obstacle, obstacle);
    QTemporaryDir dir;
    std::optional<SmallDisk> disk;
    QString folder = dir.path();
    QString name = "导出";
    int cause = ENOSPC;
    const QByteArray earlier = "the earlier export";
    bool keepsEarlier = replaces;
    switch (obstacle) {
    case Obstacle::FullDisk:
        disk.emplace();
        if (!disk->mounted())
            QSKIP(SmallDisk::why());
        folder = disk->path();
        break;
    case Obstacle::FolderNotWritable:
        keepsEarlier = false;
        // Root writes into any folder: its disk is mounted read-only.
        if (::geteuid() == 0) {
            disk.emplace(256 * 1024, SmallDisk::Access::ReadOnly);
            if (!disk->mounted())
                QSKIP(SmallDisk::why());
            folder = disk->path();
            cause = EROFS;
        } else {
            QVERIFY(QFile::setPermissions(folder, QFile::ReadOwner | QFile::ExeOwner));
            cause = EACCES;
        }
        break;
    case Obstacle::PathTooLong:
        keepsEarlier = false;
        name = QString(300, u'账');
        cause = ENAMETOOLONG;
        break;
    }
    const QString target = folder + u'/' + name;
    if (keepsEarlier)
        QVERIFY(platform::writeUserFile(target, earlier, platform::FileAccess::User, platform::ExistingFile::Refuse));
    if (disk && obstacle == Obstacle::FullDisk)
        QVERIFY(disk->fill());
    QString error;
    const bool written = write(writer, target, &error);
    QFile::setPermissions(folder, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    QVERIFY(!written);
    QCOMPARE(error, platform::writeFailureText(target, cause));
    QCOMPARE(entriesIn(folder), keepsEarlier ? QStringList{name} : QStringList());
    if (keepsEarlier)
        QCOMPARE(contents(target), earlier);
}

QUARROW_TEST(UserFilesTest)
#include "user_files_test.moc"
