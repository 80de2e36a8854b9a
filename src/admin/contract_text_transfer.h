#pragma once

#include "platform/ftp.h"

#include <QString>
#include <functional>
#include <optional>

namespace common { struct FtpSettings; }
namespace platform {
class Db;
class Prompter;
}

namespace admin {

// Contract texts are Word files named after their contract number: purchase
// contracts under "CGContract", main and sub-contracts under "Contract",
// both on the FTP host and in the data root; fetched copies go to
// "CGContractDown" and "ContractDown".
enum class ContractKind { Purchase, Main };

struct ContractTextPaths {
    QString uploadFile;    // the local file that is sent
    QString downloadFile;  // where a fetched copy goes
    QString remoteFolder;
    QString remoteFile;    // folder/name on the host
};

// The paths of one contract's text, or nothing when the number cannot name
// a file inside those folders (a separator, "..", a control character).
// An empty data root stands for the program's own (AppPaths::dataRoot()).
std::optional<ContractTextPaths> contractTextPaths(ContractKind kind, const QString& contractNumber,
                                                   const QString& dataRoot = {});

// The FTP host of the settings, each value trimmed; nothing, with the
// reason, when the host is empty or the port no number from 1 to 65535.
// TLS always when the host offers it; a host that offers none is reached
// only when the settings allow a plain connection.
// The host's certificate is checked against the CA file "ftp-ca.pem" in the
// data root when there is one, else against the system's CAs.
std::optional<platform::FtpTarget> ftpTarget(const common::FtpSettings& settings, const QString& dataRoot = {},
                                             QString* reason = nullptr);

// Told, on the interface thread, each stage a transfer reaches; a window's
// status strip shows `transferStageCaption` of it.
using TransferStatus = std::function<void(platform::FtpStage)>;
// The strip's caption for a stage; empty for Completed, which hides it.
QString transferStageCaption(platform::FtpStage stage);

// Makes the remote folder and sends the file, off the interface thread: the
// windows paint meanwhile and take no command until it ends. A failure is
// told to the user in our words (the transfer library's go to the log);
// true only when the file arrived.
bool FtpUpload(const common::FtpSettings& settings, platform::Prompter& prompter, const QString& localFile,
               const QString& remoteFolder, const QString& remoteFile, const QString& dataRoot = {},
               const TransferStatus& status = {});
// Fetches the file, the same way, and opens it with the desktop's program
// for it. A failure is told to the user (a file the host lacks with
// `missingMessage` when one is given) and nothing is opened.
bool FtpDownload(const common::FtpSettings& settings, platform::Prompter& prompter, const QString& localFile,
                 const QString& remoteFile, const QString& dataRoot = {}, const QString& missingMessage = {},
                 const TransferStatus& status = {});

// The same for one contract's text, by its number.
bool uploadContractText(const common::FtpSettings& settings, platform::Prompter& prompter, ContractKind kind,
                        const QString& contractNumber, const QString& dataRoot = {},
                        const TransferStatus& status = {});
bool downloadContractText(const common::FtpSettings& settings, platform::Prompter& prompter, ContractKind kind,
                          const QString& contractNumber, const QString& dataRoot = {},
                          const QString& missingMessage = {}, const TransferStatus& status = {});

// 查看合同文本: a copy fetched earlier is offered to be fetched again, since
// the host may hold a newer text; kept, it opens as it is, without asking
// the host. Without a copy, the host's text is fetched and opened.
bool viewContractText(const common::FtpSettings& settings, platform::Prompter& prompter, ContractKind kind,
                      const QString& contractNumber, const QString& dataRoot = {},
                      const QString& missingMessage = {}, const TransferStatus& status = {});

// The FTP host of the settings stored in the database at this moment: a
// transfer never uses a copy read earlier, so settings saved in FrmFTP (on
// this or another workstation) take effect at the next transfer.
std::optional<platform::FtpTarget> ftpTarget(platform::Db& db, const QString& dataRoot = {}, QString* reason = nullptr);

inline const QString kFtpNoHost = QStringLiteral("FTP主机地址为空，请先设置FTP主机参数！");
inline const QString kFtpBadPort = QStringLiteral("FTP主机端口号不正确，请检查FTP主机参数！");
inline const QString kBadContractNumber = QStringLiteral("合同编号不能用作文件名：%1");
inline const QString kUploadFailed = QStringLiteral("合同文本上传失败：%1");
inline const QString kDownloadFailed = QStringLiteral("合同文本下载失败：%1");
inline const QString kFetchAgain = QStringLiteral("本机已有该合同文本，是否从服务器重新下载？");
inline const QString kFtpCaFile = QStringLiteral("ftp-ca.pem");

} // namespace admin
