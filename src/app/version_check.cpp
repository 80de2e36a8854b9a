/*
 * Decides whether this build may work on a database, and tells the user when a newer one is
 * published. CheckBuildMayMigrate is the gate before the schema is touched and turns away only a
 * build older than the recorded one; CheckClientVersion demands the very same number. Only such a
 * mismatch ends the program. The published number is looked up after the match, and a lookup that
 * fails counts as 0, so the user simply goes on.
 */
#include "app/version_check.h"

#include "common/read_or.h"
#include "platform/db/db.h"
#include "platform/paths.h"
#include "platform/prompter.h"

#include "platform/ftp.h"

#include <QEventLoop>
#include <QSettings>
#include <QThread>
#include <memory>
#include <optional>

namespace app {

namespace {

const QString kMismatch = QStringLiteral("系统检测到您的软件版本与服务器版本不一致,请通知管理员！");
const QString kAskAdmin = QStringLiteral("未连接到Internet,请向管理员索取最新的升级包");
const QString kInstallByHand = QStringLiteral("下载完成后，请退出软件，手工安装您下载的升级包！");
const QString kNewerOffered = QStringLiteral(
    "系统检测到有最新版本，系统将下载最新的升级包(请确保您的电脑连接到互联网)您确定要下载吗？");

// A version file holds one number; anything longer is not one.
constexpr qint64 kMaxVersionFileBytes = 64;

QUrl urlSetting(const QSettings& settings, const QString& key)
{
    // A missing or blank setting gives an empty address. Strict parsing leaves a malformed one
    // invalid instead of repairing it, so usable() turns both away.
    const QString text = platform::trimmedText(settings.value(key).toString());
    return text.isEmpty() ? QUrl() : QUrl(text, QUrl::StrictMode);
}

bool usable(const QUrl& url)
{
    // The scheme is asked for separately because a relative path such as "updates/version.txt" is
    // a valid QUrl too.
    return url.isValid() && !url.isEmpty() && !url.scheme().isEmpty();
}

// Only a web page is handed to the desktop: anything else (a local file, an
// installer) could be started by it.
bool webPage(const QUrl& url)
{
    return usable(url) && (url.scheme() == u"https" || url.scheme() == u"http");
}

// The version the maker announces, or 0 when it cannot be read in time. The
// interface keeps repainting while the file is fetched.
int publishedVersion(const UpdateSettings& settings)
{
    if (!usable(settings.versionFileUrl))
        return 0;
    // Written by the fetching thread and read here only after wait(), so it needs no lock. The
    // thread also refers to `settings`, another reason not to return before it has ended.
    std::optional<QByteArray> body;
    QEventLoop loop;
    std::unique_ptr<QThread> fetch(QThread::create([&] {
        body = platform::fetchSmallFile(settings.versionFileUrl, kMaxVersionFileBytes, settings.timeoutMs);
    }));
    // Connected before the start so that the signal cannot be missed. It comes from the other
    // thread and is therefore queued: even a fetch that ends before exec() begins still stops the
    // loop.
    QObject::connect(fetch.get(), &QThread::finished, &loop, &QEventLoop::quit);
    fetch->start();
    loop.exec(QEventLoop::ExcludeUserInputEvents);
    // finished() is emitted while the thread is still winding down, and a QThread must not be
    // destroyed before it has stopped.
    fetch->wait();
    if (!body)
        return 0;
    bool ok = false;
    // The whole text must be a number: "20160301" with a line end gives 20160301, "v20160301"
    // gives 0.
    const int version = platform::trimmedText(QString::fromUtf8(*body)).toInt(&ok);
    return ok ? version : 0;
}

QString whereToGetIt(const QUrl& downloadUrl)
{
    return QStringLiteral("最新的升级包请从以下地址下载：\n%1\n").arg(downloadUrl.toString()) + kInstallByHand;
}

VersionVerdict refuseThisBuild(platform::Prompter& prompter, const UpdateSettings& settings)
{
    prompter.inform(platform::kPromptTitle, kMismatch, platform::MessageIcon::None);
    // Nothing is downloaded or started: the user is told where the
    // update is, and the administrator installs it.
    prompter.inform(platform::kPromptTitle,
                    usable(settings.downloadUrl) ? whereToGetIt(settings.downloadUrl) : kAskAdmin,
                    platform::MessageIcon::None);
    return VersionVerdict::EndProgram;
}

} // namespace

int recordedBuildNumber(platform::Db& db)
{
    return common::readOr(
        [&] {
            db.ensureConnection();
            // Should the table hold several rows, the highest number counts: 20150901 and 20160201
            // give 20160201.
            return db.scalar(QStringLiteral("SELECT Version FROM MyVersion ORDER BY Version DESC LIMIT 1")).toInt();
        },
        0);
}

int recordedBuildNumber(platform::Db& db, const QSet<QString>& appliedSchema)
{
    return appliedSchema.isEmpty() ? 0 : recordedBuildNumber(db);
}

VersionVerdict CheckBuildMayMigrate(int recorded, platform::Prompter& prompter, const UpdateSettings& settings,
                                    int buildNumber)
{
    // For build 20160201, a recorded 20160301 is refused, while 20150901, an equal number or the 0
    // of a new database goes on to the migration.
    return recorded > buildNumber ? refuseThisBuild(prompter, settings) : VersionVerdict::Continue;
}

UpdateSettings UpdateSettings::load()
{
    const QSettings file(platform::AppPaths::dataFile(QStringLiteral("settings.ini")), QSettings::IniFormat);
    UpdateSettings settings;
    settings.versionFileUrl = urlSetting(file, QStringLiteral("update/versionFileUrl"));
    settings.downloadUrl = urlSetting(file, QStringLiteral("update/downloadUrl"));
    bool ok = false;
    const int timeout = file.value(QStringLiteral("update/timeoutMs")).toInt(&ok);
    // A timeout that is absent, no number or not positive keeps the default of 5000 ms; 90000 is
    // cut to 60000, which bounds the wait in publishedVersion().
    if (ok && timeout > 0)
        settings.timeoutMs = qMin(timeout, 60000);
    return settings;
}

VersionVerdict CheckClientVersion(platform::Db& db, platform::Prompter& prompter, const UpdateSettings& settings,
                                  int buildNumber)
{
    const int recorded = recordedBuildNumber(db);
    // A lower number is refused here as well, and so is the 0 of a table that is empty or could
    // not be read.
    if (recorded != buildNumber)
        return refuseThisBuild(prompter, settings);
    // From here on recorded equals buildNumber, so this asks whether the published build is newer
    // than the running one.
    if (publishedVersion(settings) <= recorded)
        return VersionVerdict::Continue;
    if (!prompter.ask(platform::kPromptTitle, kNewerOffered, platform::MessageIcon::None))
        return VersionVerdict::Continue;
    if (!usable(settings.downloadUrl)) {
        prompter.inform(platform::kPromptTitle, kAskAdmin + QStringLiteral("！"), platform::MessageIcon::None);
        return VersionVerdict::Continue;
    }
    prompter.inform(platform::kPromptTitle, whereToGetIt(settings.downloadUrl), platform::MessageIcon::None);
    // An address with another scheme has been shown in the message above but is not opened.
    if (webPage(settings.downloadUrl))
        prompter.openUrl(settings.downloadUrl);
    return VersionVerdict::Continue;
}

} // namespace app
