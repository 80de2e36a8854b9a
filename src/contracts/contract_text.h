#pragma once

// The Word text of a main contract or sub-contract: a .docx named after its
// number in Contract of the data root, sent to and fetched from the FTP
// host's Contract folder (fetched copies go to ContractDown). A
// sub-contract's text is made from our template 合同.docx: the fields at
// its bookmarks, the work items as a table at FbMx. The template is used
// from Module of the data root, copied there from the installation on first
// use; 模板修复 removes that copy, so the next use takes the installed one.
// A main contract's text starts as an empty document the user fills.

#include "admin/contract_text_transfer.h"

#include <QList>
#include <QString>
#include <QStringList>

namespace common { class Session; }
namespace platform {
class Db;
class Prompter;
}

namespace contracts {

// The values a sub-contract's text takes, as the window shows them.
struct ContractTextFields {
    QString number, partyA, partyAAddress, partyAPostcode, partyAPhone, partyALegal, partyALegalTitle;
    QString partyB, partyBAddress, partyBPostcode, partyBPhone, partyBLegal, partyBLegalTitle;
    QString site, address, start, end, retention, remark, signedOn;
    // The work-item grid: its titles, then every line; the table stops
    // writing at the first line without a name and keeps the grid's height.
    QStringList titles = {};
    QList<QStringList> lines = {};
};

class ContractText {
public:
    // Empty roots stand for the program's own.
    ContractText(platform::Db& db, platform::Prompter& prompter, const common::Session& session,
                 QString dataRoot = {}, QString shareRoot = {});

    // The local text's path; empty when the number cannot name a file.
    QString localPath(const QString& number) const;
    bool exists(const QString& number) const;

    // Makes the sub-contract's text from the template into a file of its own
    // and puts it in place of the local text only once it is whole: a
    // failure keeps the previous text. False, with the reason, on failure.
    bool generate(const ContractTextFields& fields, QString* error = nullptr);
    // Makes an empty text when there is none. False when it cannot.
    bool makeEmpty(const QString& number);
    // Opens the local text with the desktop's program for it.
    bool open(const QString& number);

    // 上传合同文本: only the contract's stored maker (the one on screen for
    // an unsaved contract) or the superuser, only a text that exists.
    bool upload(const QString& number, const QString& makerOnScreen);
    // 下载合同文本: fetches the host's text and opens it.
    bool download(const QString& number);
    // 查看合同文本: the copy fetched earlier, offered to be fetched again;
    // without one, the host's text fetched first.
    bool openFetched(const QString& number);

    // Where the transfers tell their stages.
    void setStatus(admin::TransferStatus status) { status_ = std::move(status); }

    // Where the template is used from, copied from the installation when
    // missing; empty when neither exists.
    QString templatePath();
    // 模板修复: the data root's copy goes. True when none is left.
    bool repairTemplate();

    static inline const QString kTemplateName = QStringLiteral("合同.docx");
    static inline const QString kTableBookmark = QStringLiteral("FbMx");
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
    QString dataRoot() const;

    platform::Db& db_;
    platform::Prompter& prompter_;
    const common::Session& session_;
    QString dataRoot_;
    QString shareRoot_;
    admin::TransferStatus status_;
};

} // namespace contracts
