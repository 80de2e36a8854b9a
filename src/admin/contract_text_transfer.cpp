/*
 * Moves contract texts between the local data folders and an FTP host. A contract number becomes a
 * set of local and remote paths, the stored settings become a checked connection target, and the
 * transfer then runs on a worker thread while the caller waits in an event loop that holds back
 * user input. The flag transferRunning is shared by uploads and downloads, so one started during
 * another returns false at once. Failures are logged in detail and told to the user in short form.
 */
#include "admin/contract_text_transfer.h"

#include "common/ftp_settings.h"
#include "platform/paths.h"
#include "platform/prompter.h"
#include "platform/db/db.h"

#include <QDir>
#include <QEventLoop>
#include <QFileInfo>
#include <QThread>
#include <QUrl>

#include <functional>
#include <memory>

namespace admin {

namespace {

// An empty root stands for the program's own data folder.
QString rootOr(const QString& dataRoot)
{
    return dataRoot.isEmpty() ? platform::AppPaths::dataRoot() : dataRoot;
}

// Set while a transfer runs: a second one asked for meanwhile (by no user:
// his keys and clicks wait) does not start inside it.
bool transferRunning = false;

// A transfer runs on a thread of its own. The windows keep painting
// meanwhile but take no key or click until it ends, so no second command
// starts over a running one; what the user did meanwhile comes after.
platform::FtpResult runAside(platform::FtpClient& client, const TransferStatus& status,
                             const std::function<platform::FtpResult()>& transfer)
{
    // Raised before the waiting loop starts, because events handled inside that loop could ask for
    // another transfer. The worker does not touch the flag.
    transferRunning = true;
    platform::FtpResult result;
    QEventLoop waiting;
    // Each stage reaches the window on its own thread, in order, before the
    // loop below ends.
    if (status)
        client.setStageHandler([&waiting, status](platform::FtpStage stage) {
            // The handler is called during the transfer, so the call is posted to the waiting
            // loop's thread, where the status function may touch widgets. Status and stage are
            // captured by value, since the handler returns before the posted call runs.
            QMetaObject::invokeMethod(&waiting, [status, stage] { status(stage); }, Qt::QueuedConnection);
        });
    std::unique_ptr<QThread> worker(QThread::create([&] { result = transfer(); }));
    // Queued explicitly: the quit lines up behind the stage calls already posted to the same
    // object, and it is not lost when the worker ends before exec() begins.
    QObject::connect(worker.get(), &QThread::finished, &waiting, &QEventLoop::quit, Qt::QueuedConnection);
    worker->start();
    waiting.exec(QEventLoop::ExcludeUserInputEvents);
    // The finished signal precedes the real end of the thread. After this wait the result can be
    // read without a lock and the QThread can be destroyed.
    worker->wait();
    transferRunning = false;
    if (!result.ok)
        qWarning("FTP: %s (%s)", qPrintable(result.error), qPrintable(result.detail));
    return result;
}

// Accepts a number only as one plain name: HT-2024.01 passes, while 2024/01, C:1, an empty number,
// the two dot names and control characters are refused. The number is not altered to fit, so two
// different numbers cannot end up sharing a file through replaced characters.
bool namesAFileInItsFolder(const QString& number)
{
    if (number.isEmpty() || number == u"." || number == u"..")
        return false;
    for (QChar c : number) {
        if (c == u'/' || c == u'\\' || c == u':' || c.unicode() < 0x20 || c.unicode() == 0x7f)
            return false;
    }
    return true;
}

// The file path inside the folder, or empty when it would lie elsewhere.
QString fileInside(const QString& folder, const QString& name)
{
    // The path is cleaned first, then its parent is compared with the folder. In /data/Contract
    // the name A1.docx has the parent /data/Contract and passes; ../A1.docx becomes /data/A1.docx
    // with the parent /data and gives an empty string. The slash added to the folder makes
    // QFileInfo take its last part as a directory, not as a file name.
    const QString path = QDir::cleanPath(folder + u'/' + name);
    return QFileInfo(path).absolutePath() == QFileInfo(QDir::cleanPath(folder) + u'/').absolutePath() ? path
                                                                                                       : QString();
}

} // namespace

QString transferStageCaption(platform::FtpStage stage)
{
    switch (stage) {
    case platform::FtpStage::LookingUp:
        return QStringLiteral("正在查找");
    case platform::FtpStage::HostFound:
        return QStringLiteral("已找到IP地址");
    case platform::FtpStage::Connecting:
        return QStringLiteral("正在连接。。。。");
    case platform::FtpStage::Connected:
        return QStringLiteral("连接成功");
    case platform::FtpStage::SendingRequest:
        return QStringLiteral("正在发送请求。。。。");
    case platform::FtpStage::RequestSent:
        return QStringLiteral("发送请求成功");
    case platform::FtpStage::ReceivingResponse:
        return QStringLiteral("正在接受 主机的响应");
    case platform::FtpStage::ResponseReceived:
        return QStringLiteral("已经接受主机的响应");
    case platform::FtpStage::Disconnecting:
        return QStringLiteral("正在解除与主机的连接。。。");
    case platform::FtpStage::Disconnected:
        return QStringLiteral("已解除与主机的连接。");
    // The end of a transfer has no caption of its own and leaves the empty string below.
    case platform::FtpStage::Completed:
        break;
    }
    return {};
}

// The purchase number HT001 under the root /data gives /data/CGContract/HT001.docx for sending,
// /data/CGContractDown/HT001.docx for the fetched copy and CGContract/HT001.docx on the host. The
// separate Down folder keeps a download from overwriting the local text.
std::optional<ContractTextPaths> contractTextPaths(ContractKind kind, const QString& contractNumber,
                                                   const QString& dataRoot)
{
    const QString number = platform::trimmedText(contractNumber);
    if (!namesAFileInItsFolder(number))
        return std::nullopt;
    const QString root = rootOr(dataRoot);
    const QString folder = kind == ContractKind::Purchase ? QStringLiteral("CGContract") : QStringLiteral("Contract");
    const QString name = number + QStringLiteral(".docx");
    ContractTextPaths paths{fileInside(root + u'/' + folder, name),
                            fileInside(root + u'/' + folder + QStringLiteral("Down"), name), folder,
                            folder + u'/' + name};
    if (paths.uploadFile.isEmpty() || paths.downloadFile.isEmpty())
        return std::nullopt;
    return paths;
}

// Turns the stored text settings into a target, or answers nullopt at the first one that does not
// fit. The reason may be null when the caller does not want it.
std::optional<platform::FtpTarget> ftpTarget(const common::FtpSettings& settings, const QString& dataRoot,
                                             QString* reason)
{
    platform::FtpTarget target;
    target.host = platform::trimmedText(settings.host);
    if (target.host.isEmpty()) {
        if (reason)
            *reason = kFtpNoHost;
        return std::nullopt;
    }
    bool isNumber = false;
    const uint port = platform::trimmedText(settings.port).toUInt(&isNumber);
    // The port 21 passes; an empty text, -1, 0 and 65536 are refused. The range test also makes
    // the later conversion to int lossless.
    if (!isNumber || port < 1 || port > 65535) {
        if (reason)
            *reason = kFtpBadPort;
        return std::nullopt;
    }
    target.port = int(port);
    target.user = platform::trimmedText(settings.name);
    target.password = settings.password.trimmed();
    // Unless plain connections are allowed in the settings, the target requires TLS.
    target.tls = settings.allowPlain ? platform::FtpTarget::Tls::Try : platform::FtpTarget::Tls::Required;
    const QString caFile = rootOr(dataRoot) + u'/' + kFtpCaFile;
    // The certificate file is optional: it is set only when it exists under the data root,
    // otherwise the target keeps its default.
    if (QFileInfo::exists(caFile))
        target.caFile = caFile;
    return target;
}

bool FtpUpload(const common::FtpSettings& settings, platform::Prompter& prompter, const QString& localFile,
               const QString& remoteFolder, const QString& remoteFile, const QString& dataRoot,
               const TransferStatus& status)
{
    // Returns without a message, as the transfer already running reports its own result.
    if (transferRunning)
        return false;
    QString reason;
    const std::optional<platform::FtpTarget> target = ftpTarget(settings, dataRoot, &reason);
    if (!target) {
        prompter.tell(reason, platform::MessageIcon::Warning);
        return false;
    }
    platform::FtpClient client(*target);
    // Both commands run in one worker call on the same client, so the folder is asked for before
    // the file is sent. The captured references stay valid because runAside returns only after the
    // worker has ended.
    const platform::FtpResult result = runAside(client, status, [&] {
        // A folder that cannot be made shows in the upload's own result.
        client.makeDirectory(remoteFolder);
        return client.upload(localFile, remoteFile);
    });
    if (!result.ok)
        prompter.tell(kUploadFailed.arg(result.error), platform::MessageIcon::Warning);
    return result.ok;
}

bool FtpDownload(const common::FtpSettings& settings, platform::Prompter& prompter, const QString& localFile,
                 const QString& remoteFile, const QString& dataRoot, const QString& missingMessage,
                 const TransferStatus& status)
{
    if (transferRunning)
        return false;
    QString reason;
    const std::optional<platform::FtpTarget> target = ftpTarget(settings, dataRoot, &reason);
    if (!target) {
        prompter.tell(reason, platform::MessageIcon::Warning);
        return false;
    }
    // The local folder may not exist before the first download, so it is made before the client
    // writes there.
    platform::AppPaths::makeDataFolder(QFileInfo(localFile).absolutePath());
    platform::FtpClient client(*target);
    const platform::FtpResult result =
        runAside(client, status, [&] { return client.download(remoteFile, localFile); });
    if (!result.ok) {
        // A file missing on the host gets the caller's own message; when that is empty, the
        // general failure text is used instead.
        if (result.remoteMissing && !missingMessage.isEmpty())
            prompter.tell(missingMessage);
        else
            prompter.tell(kDownloadFailed.arg(result.error), platform::MessageIcon::Warning);
        return false;
    }
    prompter.openUrl(QUrl::fromLocalFile(localFile));
    // The answer concerns the transfer alone: it is true even if no program opened the file.
    return true;
}

bool uploadContractText(const common::FtpSettings& settings, platform::Prompter& prompter, ContractKind kind,
                        const QString& contractNumber, const QString& dataRoot, const TransferStatus& status)
{
    const std::optional<ContractTextPaths> paths = contractTextPaths(kind, contractNumber, dataRoot);
    if (!paths) {
        prompter.tell(kBadContractNumber.arg(contractNumber), platform::MessageIcon::Warning);
        return false;
    }
    // Sends the local text, not the fetched copy, and passes the remote folder along so that it
    // can be made first.
    return FtpUpload(settings, prompter, paths->uploadFile, paths->remoteFolder, paths->remoteFile, dataRoot, status);
}

bool downloadContractText(const common::FtpSettings& settings, platform::Prompter& prompter, ContractKind kind,
                          const QString& contractNumber, const QString& dataRoot, const QString& missingMessage,
                          const TransferStatus& status)
{
    const std::optional<ContractTextPaths> paths = contractTextPaths(kind, contractNumber, dataRoot);
    if (!paths) {
        prompter.tell(kBadContractNumber.arg(contractNumber), platform::MessageIcon::Warning);
        return false;
    }
    // Writes to the fetched copy's path, so a local text with the same number stays as it is.
    return FtpDownload(settings, prompter, paths->downloadFile, paths->remoteFile, dataRoot, missingMessage, status);
}

bool viewContractText(const common::FtpSettings& settings, platform::Prompter& prompter, ContractKind kind,
                      const QString& contractNumber, const QString& dataRoot, const QString& missingMessage,
                      const TransferStatus& status)
{
    const std::optional<ContractTextPaths> paths = contractTextPaths(kind, contractNumber, dataRoot);
    if (!paths) {
        prompter.tell(kBadContractNumber.arg(platform::trimmedText(contractNumber)), platform::MessageIcon::Warning);
        return false;
    }
    // The question appears only when a copy exists. Declining it opens that copy and returns
    // whether it could be opened; agreeing, or having no copy, leads to the download below.
    if (QFileInfo::exists(paths->downloadFile) && !prompter.confirm(kFetchAgain))
        return prompter.openUrl(QUrl::fromLocalFile(paths->downloadFile));
    // A fetch replaces the earlier copy only once the whole text has arrived.
    return FtpDownload(settings, prompter, paths->downloadFile, paths->remoteFile, dataRoot, missingMessage, status);
}

// Reads the settings without a fallback, so an error thrown by the read reaches the caller; the
// checks are those of the overload above.
std::optional<platform::FtpTarget> ftpTarget(platform::Db& db, const QString& dataRoot, QString* reason)
{
    return ftpTarget(common::ReadFtpSettings(db), dataRoot, reason);
}

} // namespace admin
