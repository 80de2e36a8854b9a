/*
 * Builds the query panel in its constructor and turns what the user enters into a ContractQuery.
 * The pick buttons go through pick, which overwrites one of three text boxes. The query is read
 * afresh from the radio buttons and boxes when the find button is clicked, and the callback
 * receives it before the dialog accepts.
 */
#include "contracts/contract_query_dialog.h"

#include "ui/enter_walk.h"
#include "ui/widgets.h"

#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>

namespace contracts {

ContractQueryDialog::ContractQueryDialog(ContractQueryPickers pickers, std::function<void(const ContractQuery&)> run,
                                         QWidget* parent)
    : QDialog(parent), pickers_(std::move(pickers)), run_(std::move(run))
{
    setObjectName(kName);
    setWindowTitle(QStringLiteral("工程合同查询"));
    auto* kinds = new QGroupBox(QStringLiteral("合同类型"));
    kinds->setObjectName(QStringLiteral("Frm"));
    auto* kindRow = new QHBoxLayout(kinds);
    const QString captions[3] = {kMainContract, kSubcontract, QStringLiteral("所有合同")};
    // No button is checked here, so the panel opens with no contract type chosen.
    for (int i = 0; i < 3; ++i) {
        kinds_[i] = new QRadioButton(captions[i]);
        kinds_[i]->setObjectName(QStringLiteral("Opt%1").arg(i));
        kindRow->addWidget(kinds_[i]);
    }
    number_ = common::makeTextBox(QStringLiteral("TxtBh"));
    auto* grid = new QGridLayout;
    grid->addWidget(kinds, 0, 0, 1, 3);
    grid->addWidget(new QLabel(QStringLiteral("合同编号")), 0, 3);
    grid->addWidget(number_, 0, 4);
    // This order is shared with pick and query: index 1 is the site in the labels, in
    // pickers_.site and in q.site. Change all three together.
    const QString labels[3] = {QStringLiteral("工程项目名称"), QStringLiteral("工地名称"), QStringLiteral("合同乙方")};
    for (int i = 0; i < 3; ++i) {
        finds_[i] = common::makeTextBox(QStringLiteral("Txtfind%1").arg(i));
        QPushButton* button = common::makeButton(QStringLiteral("CmdLoad%1").arg(i), QStringLiteral("…"));
        // The index is captured by value because the loop variable is gone when the click arrives.
        connect(button, &QPushButton::clicked, this, [this, i] { pick(i); });
        grid->addWidget(new QLabel(labels[i]), 1 + i, 0);
        grid->addWidget(finds_[i], 1 + i, 1, 1, 3);
        grid->addWidget(button, 1 + i, 4);
    }
    QPushButton* find = common::makeButton(QStringLiteral("Button1"), QStringLiteral("查询"));
    find->setDefault(true);
    connect(find, &QPushButton::clicked, this, [this] {
        run_(query());
        accept();
    });
    grid->addWidget(find, 4, 4);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(grid);
    layout->addWidget(new QLabel(QStringLiteral("注意：用鼠标双击想要查看的单据，系统将自动显示单据的明细")));
    common::installEnterWalk(this);
}

// A pick list closed without a choice empties its field.
void ContractQueryDialog::pick(int field)
{
    const NamePicker& picker = field == 0 ? pickers_.project : field == 1 ? pickers_.site : pickers_.party;
    // Without a picker the typed text stays, unlike a list closed without a choice.
    if (!picker)
        return;
    finds_[field]->setText(picker(*this).value_or(QString()));
}

ContractQuery ContractQueryDialog::query() const
{
    ContractQuery q;
    // With 所有合同 or no button checked, kind keeps the value ContractQuery starts with.
    if (kinds_[0]->isChecked())
        q.kind = kMainContract;
    else if (kinds_[1]->isChecked())
        q.kind = kSubcontract;
    q.number = number_->text();
    q.project = finds_[0]->text();
    q.site = finds_[1]->text();
    q.partyB = finds_[2]->text();
    return q;
}

} // namespace contracts
