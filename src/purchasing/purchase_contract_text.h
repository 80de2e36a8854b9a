#pragma once

// The Word text of a purchase contract: a .docx named after its number in
// CGContract of the data root, sent to and fetched from the FTP host's
// CGContract folder (fetched copies go to CGContractDown). A new text is an
// empty document of our own, made when it is first opened; the users write
// it in their word processor.

#include "admin/contract_text_files.h"

namespace purchasing {

class PurchaseContractText : public admin::ContractTextFiles {
public:
    // An empty data root stands for the program's own.
    PurchaseContractText(platform::Db& db, platform::Prompter& prompter, const common::Session& session,
                         QString dataRoot = {})
        : ContractTextFiles(db, prompter, session,
                            {.kind = admin::ContractKind::Purchase, .table = QStringLiteral("供销合同表"),
                             .madeWhenOpened = true},
                            std::move(dataRoot))
    {
    }
};

} // namespace purchasing
