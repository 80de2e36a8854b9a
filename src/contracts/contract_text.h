#pragma once

// The Word text of a main contract or sub-contract: a .docx named after its
// number in Contract of the data root, sent to and fetched from the FTP
// host's Contract folder (fetched copies go to ContractDown). A
// sub-contract's text is made from our template 合同.docx: the fields at
// its bookmarks, the work items as a table at FbMx. The template is used
// from Module of the data root, copied there from the installation on first
// use; 模板修复 removes that copy, so the next use takes the installed one.
// A main contract's text starts as an empty document the user fills.

#include "admin/contract_text_files.h"

#include <QList>
#include <QString>
#include <QStringList>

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

class ContractText : public admin::ContractTextFiles {
public:
    // Empty roots stand for the program's own.
    ContractText(platform::Db& db, platform::Prompter& prompter, const common::Session& session,
                 QString dataRoot = {}, QString shareRoot = {});

    // Makes the sub-contract's text from the template into a file of its own
    // and puts it in place of the local text only once it is whole: a
    // failure keeps the previous text. False, with the reason, on failure.
    bool generate(const ContractTextFields& fields, QString* error = nullptr);

    // Where the template is used from, copied from the installation when
    // missing; empty when neither exists.
    QString templatePath();
    // 模板修复: the data root's copy goes. True when none is left.
    bool repairTemplate();

    static inline const QString kTemplateName = QStringLiteral("合同.docx");
    static inline const QString kTableBookmark = QStringLiteral("FbMx");

private:
    QString shareRoot_;
};

} // namespace contracts
