#pragma once

// The Word text of one kind of contract, by its number: the local .docx,
// the copy fetched from the FTP host, and the rule that only the
// contract's maker sends it. A contract register declares its kind and
// the table its makers are stored in; the paths and the transfers are the
// ones of contract_text_transfer.h.

#include "admin/contract_text_transfer.h"

#include <QString>

namespace common { class Session; }
namespace platform {
class Db;
class Prompter;
}

namespace admin {

struct ContractTextDeclaration {
    ContractKind kind;
    QString table;                 // holds 编号 and 制单人 of the contracts
    bool madeWhenOpened = false;   // 本地合同文本 makes an empty text first
};

class ContractTextFiles {
public:
    // An empty data root stands for the program's own.
    ContractTextFiles(platform::Db& db, platform::Prompter& prompter, const common::Session& session,
                      ContractTextDeclaration declaration, QString dataRoot = {});

    // The local text's path; empty when the number cannot name a file.
    QString localPath(const QString& number) const;
    // Where a fetched copy is kept; empty when the number cannot name a file.
    QString fetchedPath(const QString& number) const;
    bool exists(const QString& number) const;

    // Makes an empty text when there is none. False when it cannot.
    bool makeEmpty(const QString& number);
    // 本地合同文本: opens the local text with the desktop's program for it.
    // A kind whose texts are made when opened tells an empty number and
    // makes the text first; the others open only a text that exists.
    bool open(const QString& number);

    // 上传合同文本: only the contract's maker (the stored one once the
    // contract is saved; the one on screen for a new contract) or the
    // superuser, and only a text that exists locally.
    bool upload(const QString& number, const QString& makerOnScreen);
    // 下载合同文本: fetches the host's text over the earlier copy and opens
    // it; the copy is replaced only once the whole text has arrived.
    bool download(const QString& number);
    // 查看合同文本: a copy fetched earlier is offered to be fetched again;
    // kept, it opens untouched without asking the host. Without one, the
    // host's text is fetched first.
    bool openFetched(const QString& number);

    // Where the transfers tell their stages.
    void setStatus(TransferStatus status) { status_ = std::move(status); }

    static inline const QString kNoContract = QStringLiteral("请添加或查询合同后在使用该功能！");
    static inline const QString kNotMaker = QStringLiteral("必须是合同填写人或超级用户才可使用该功能！");
    static inline const QString kNoLocalText =
        QStringLiteral("本地文件不存在，请点击本地合同文本(新建)后再上传！");
    static inline const QString kNoFtpHost =
        QStringLiteral("ftp主机信息未设置请检查，如果是刚刚设置请重启软件！");
    static inline const QString kRemoteMissing =
        QStringLiteral("服务器上该合同文件不存在，请联系改合同填写人重新上传！");

protected:
    // The data root, the program's own when none was given.
    QString dataRoot() const;

private:
    QString storedMaker(const QString& number);

    platform::Db& db_;
    platform::Prompter& prompter_;
    const common::Session& session_;
    ContractTextDeclaration declaration_;
    QString dataRoot_;
    TransferStatus status_;
};

} // namespace admin
