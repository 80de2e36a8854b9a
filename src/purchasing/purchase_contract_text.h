#pragma once

// The Word text of a purchase contract: a .docx named after its number in
// CGContract of the data root, sent to and fetched from the FTP host's
// CGContract folder (fetched copies go to CGContractDown). A new text is an
// empty document of our own; the users write it in their word processor.

#include "admin/contract_text_transfer.h"

#include <QString>

namespace common { class Session; }
namespace platform {
class Db;
class Prompter;
}

namespace purchasing {

class PurchaseContractText {
public:
    // An empty data root stands for the program's own.
    PurchaseContractText(platform::Db& db, platform::Prompter& prompter, const common::Session& session,
                         QString dataRoot = {});

    // 本地合同文本: opens the local text, made first when there is none.
    // False when the number names no file or the text cannot be made.
    bool open(const QString& number);
    // 上传合同文本: only the contract's maker (the stored one once the
    // contract is saved; the one on screen for a new contract) or the
    // superuser, and only a text that exists locally.
    bool upload(const QString& number, const QString& makerOnScreen);
    // 下载合同文本: fetches the host's text over the earlier copy and opens it.
    bool download(const QString& number);

    // 查看合同文本: a copy fetched earlier is offered to be fetched again;
    // kept, it opens untouched without asking the host. Without one, the
    // host's text is fetched first. A fetch writes a temporary file and
    // gives it the copy's name only once the whole text has arrived, so a
    // broken transfer leaves no copy.
    bool openFetched(const QString& number);

    // Where the transfers tell their stages.
    void setStatus(admin::TransferStatus status) { status_ = std::move(status); }

    // The local text's path; empty when the number cannot name a file.
    QString localPath(const QString& number) const;
    // Where a fetched copy is kept; empty when the number cannot name a file.
    QString fetchedPath(const QString& number) const;

    static inline const QString kNoContract = QStringLiteral("请添加或查询合同后在使用该功能！");
    static inline const QString kNotMaker = QStringLiteral("必须是合同填写人或超级用户才可使用该功能！");
    static inline const QString kNoLocalText =
        QStringLiteral("本地文件不存在，请点击本地合同文本(新建)后再上传！");
    static inline const QString kNoFtpHost =
        QStringLiteral("ftp主机信息未设置请检查，如果是刚刚设置请重启软件！");
    static inline const QString kRemoteMissing =
        QStringLiteral("服务器上该合同文件不存在，请联系改合同填写人重新上传！");

private:
    QString storedMaker(const QString& number);

    platform::Db& db_;
    platform::Prompter& prompter_;
    const common::Session& session_;
    QString dataRoot_;
    admin::TransferStatus status_;
};

} // namespace purchasing
