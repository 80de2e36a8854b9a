#pragma once

// The query panel of 工程合同: the contract type (Opt0..2), the number
// (TxtBh) and the project, site and party B (Txtfind0..2, each with its pick
// list CmdLoad0..2). 查询 (Button1) hands the conditions to the window, which
// lists what its store finds, and closes the panel.

#include "contracts/contract_seam.h"
#include "contracts/contract_store.h"

#include <QDialog>
#include <functional>
#include <optional>

class QLineEdit;
class QRadioButton;

namespace contracts {

// A pick list over the panel: the chosen name, nothing when closed.
using NamePicker = std::function<std::optional<QString>(QWidget& window)>;

struct ContractQueryPickers {
    NamePicker project;   // mode 14
    NamePicker site;      // mode 4
    NamePicker party;     // mode 15
};

class ContractQueryDialog : public QDialog {
    Q_OBJECT
public:
    ContractQueryDialog(ContractQueryPickers pickers, std::function<void(const ContractQuery&)> run,
                        QWidget* parent = nullptr);

    static inline const QString kName = QStringLiteral("Picture2");
    ContractQuery query() const;

private:
    void pick(int field);

    ContractQueryPickers pickers_;
    std::function<void(const ContractQuery&)> run_;
    QRadioButton* kinds_[3] = {};
    QLineEdit* number_ = nullptr;
    QLineEdit* finds_[3] = {};
};

} // namespace contracts
