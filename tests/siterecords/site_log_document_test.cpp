#include "siterecords/site_log_document.h"

#include "platform/docx.h"
#include "file_mode.h"
#include "program_share.h"
#include "test_registry.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QUrl>
#include <QRegularExpression>
#include <QScopeGuard>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

using siterecords::SiteLog;
using siterecords::SiteLogDocument;

namespace {

QByteArray digestOf(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return QCryptographicHash::hash(file.readAll(), QCryptographicHash::Sha256);
}

// Every field with blanks around it and a value of its own.
SiteLog paddedLog()
{
    SiteLog log;
    int n = 0;
    for (QString* field : {&log.site, &log.year, &log.month, &log.day, &log.weekday, &log.dayWeather,
                           &log.nightWeather, &log.dayWind, &log.nightWind, &log.dayHigh, &log.dayLow, &log.nightHigh,
                           &log.nightLow, &log.dayRemark, &log.nightRemark, &log.production, &log.safety,
                           &log.materials, &log.engineer, &log.recorder})
        *field = QStringLiteral("  值%1<&>  ").arg(++n, 2, 10, QLatin1Char('0'));
    return log;
}

// The text typed right after a bookmark's start.
QString textAtBookmark(const QString& xml, const QString& bookmark)
{
    const QRegularExpression at(
        QStringLiteral("<w:bookmarkStart[^>]*w:name=\"%1\"[^>]*/><w:r><w:t[^>]*>([^<]*)</w:t>").arg(bookmark));
    return at.match(xml).captured(1);
}

} // namespace

class SiteLogDocumentTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void fillsTheTrimmedTextsAtTheirBookmarks();
    void officeReadsTheSheet();
    void aMissingBookmarkIsNamedAndLeavesNoFile();
    void repairRestoresFromTheBackupOnly();
    void emptySheetIsAFreshCopy();
    void filesFollowTheUmaskInPrivateFolders_data();
    void filesFollowTheUmaskInPrivateFolders();
};

void SiteLogDocumentTest::fillsTheTrimmedTextsAtTheirBookmarks()
{
    QTemporaryDir data;
    const SiteLogDocument document(data.path(), checkoutFolder());
    const SiteLog log = paddedLog();
    QString error;
    QVERIFY2(document.fill(log, &error), qPrintable(error));
    const QString xml = platform::documentXml(document.workingCopy());
    const QList<platform::BookmarkText> texts = siterecords::siteLogBookmarks(log);
    QCOMPARE(texts.size(), 20);
    for (const platform::BookmarkText& text : texts) {
        QVERIFY(!text.text.startsWith(u' ') && !text.text.endsWith(u' '));
        QCOMPARE(textAtBookmark(xml, text.bookmark), text.text.toHtmlEscaped());
    }
    // The template used is the data root's copy; the installed one stays as it was.
    QVERIFY(QFileInfo::exists(data.filePath(QStringLiteral("Module/施工日志.docx"))));
}

void SiteLogDocumentTest::officeReadsTheSheet()
{
    const QString office = QStandardPaths::findExecutable(QStringLiteral("soffice"));
    if (office.isEmpty())
        QSKIP("LibreOffice is not installed");
    QTemporaryDir data;
    const SiteLogDocument document(data.path(), checkoutFolder());
    QVERIFY(document.fill(paddedLog()));
    QProcess convert;
    // A profile of its own: the test neither reads nor leaves one in the home folder.
    const QString profile = QUrl::fromLocalFile(data.filePath(QStringLiteral("office-profile"))).toString();
    convert.start(office, {QStringLiteral("-env:UserInstallation=") + profile, QStringLiteral("--headless"),
                           QStringLiteral("--convert-to"), QStringLiteral("txt:Text"), QStringLiteral("--outdir"),
                           data.path(), document.workingCopy()});
    QVERIFY(convert.waitForFinished(120000));
    QFile text(data.filePath(QStringLiteral("施工日志.txt")));
    QVERIFY(text.open(QIODevice::ReadOnly));
    const QString converted = QString::fromUtf8(text.readAll());
    QVERIFY(converted.contains(QStringLiteral("值01<&>")));
    QVERIFY(converted.contains(QStringLiteral("值20<&>")));
}

void SiteLogDocumentTest::aMissingBookmarkIsNamedAndLeavesNoFile()
{
    QTemporaryDir data;
    const SiteLogDocument document(data.path(), checkoutFolder());
    QVERIFY(document.fill(paddedLog()));
    // A template without bookmarks in place of the data root's copy.
    const QString used = data.filePath(QStringLiteral("Module/施工日志.docx"));
    QVERIFY(QFile::remove(used));
    QVERIFY(platform::writeEmptyDocument(used));
    QString error;
    QVERIFY(!document.fill(paddedLog(), &error));
    QVERIFY2(error.contains(QStringLiteral("Gcmc")), qPrintable(error));
    QVERIFY(!QFileInfo::exists(document.workingCopy()));
    QVERIFY(!QFileInfo::exists(document.workingCopy() + QStringLiteral(".new")));
}

void SiteLogDocumentTest::repairRestoresFromTheBackupOnly()
{
    QTemporaryDir data;
    const SiteLogDocument document(data.path(), checkoutFolder());
    const QString used = data.filePath(QStringLiteral("Module/施工日志.docx"));
    QDir().mkpath(QFileInfo(used).absolutePath());
    QVERIFY(platform::writeEmptyDocument(used));
    QVERIFY(!document.fill(paddedLog()));
    const QByteArray installed = digestOf(checkoutFolder() + QStringLiteral("/Module/施工日志.docx"));
    const QByteArray backup = digestOf(checkoutFolder() + QStringLiteral("/BackUpMB/施工日志.docx"));

    QString error;
    QVERIFY2(document.repairTemplate(&error), qPrintable(error));
    QCOMPARE(digestOf(used), backup);
    QVERIFY(document.fill(paddedLog()));
    QCOMPARE(digestOf(checkoutFolder() + QStringLiteral("/Module/施工日志.docx")), installed);
    QCOMPARE(digestOf(checkoutFolder() + QStringLiteral("/BackUpMB/施工日志.docx")), backup);

    // Without a backup nothing changes and the user is told why.
    QTemporaryDir bare;
    const SiteLogDocument unbacked(data.path(), bare.path());
    QVERIFY(!unbacked.repairTemplate(&error));
    QCOMPARE(error, siterecords::kSheetMissing);
    QCOMPARE(digestOf(used), backup);
}

void SiteLogDocumentTest::emptySheetIsAFreshCopy()
{
    QTemporaryDir data;
    const SiteLogDocument document(data.path(), checkoutFolder());
    const QString installed = checkoutFolder() + QStringLiteral("/Module/空施工日志.docx");
    const QByteArray before = digestOf(installed);
    const QString sheet = document.freshEmptySheet();
    QVERIFY(sheet.startsWith(data.path()));
    QCOMPARE(digestOf(sheet), before);
    // The user's writing on the copy never reaches the installed sheet.
    QFile written(sheet);
    QVERIFY(written.open(QIODevice::Append));
    written.write("x");
    written.close();
    QCOMPARE(document.freshEmptySheet(), sheet);
    QCOMPARE(digestOf(sheet), before);
    QCOMPARE(digestOf(installed), before);

    QTemporaryDir bare;
    QVERIFY(SiteLogDocument(data.path(), bare.path()).freshEmptySheet().isEmpty());
}

void SiteLogDocumentTest::filesFollowTheUmaskInPrivateFolders_data()
{
    QTest::addColumn<int>("mask");
    QTest::addColumn<int>("mode");

    QTest::newRow("owner only") << 077 << 0600;
    QTest::newRow("the usual") << 022 << 0644;
}

// The sheets and the copied templates are the user's files, made as his
// umask says; the folders of the data root that hold them are its owner's
// alone, as the root is, and one an older version left open is closed.
void SiteLogDocumentTest::filesFollowTheUmaskInPrivateFolders()
{
    QFETCH(int, mask);
    QFETCH(int, mode);
    QTemporaryDir data;
    QVERIFY(QDir().mkdir(data.filePath(QStringLiteral("Contract"))));
    QVERIFY(QFile::setPermissions(data.filePath(QStringLiteral("Contract")),
                                  QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner | QFile::ReadGroup
                                      | QFile::ExeGroup | QFile::ReadOther | QFile::ExeOther));
    const mode_t before = ::umask(mode_t(mask));
    const auto restore = qScopeGuard([&] { ::umask(before); });
    const SiteLogDocument document(data.path(), checkoutFolder());
    QString error;
    QVERIFY2(document.fill(paddedLog(), &error), qPrintable(error));
    QVERIFY(!document.freshEmptySheet().isEmpty());

    for (const char* name : {"Module/施工日志.docx", "Contract/施工日志.docx", "Contract/空施工日志.docx"})
        QCOMPARE(QString::number(modeOf(data.filePath(QString::fromUtf8(name))), 8), QString::number(mode, 8));
    for (const char* folder : {"Module", "Contract"})
        QCOMPARE(QString::number(modeOf(data.filePath(QString::fromUtf8(folder))), 8), QStringLiteral("700"));
}

QUARROW_TEST(SiteLogDocumentTest)
#include "site_log_document_test.moc"
