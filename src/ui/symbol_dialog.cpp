#include "ui/symbol_dialog.h"

#include "common/names.h"

#include <QGridLayout>
#include <QLineEdit>
#include <QToolButton>
#include <QVBoxLayout>

namespace common {

namespace {

// One row of ten a line. The first of row 6 is the compatibility ideograph
// U+FA0C, written as an escape so that no editor folds it into U+5140.
const char16_t* const kRows[] = {
    u"㈠㈡㈢㈣㈤㈥㈦㈧㈨㈩",
    u"①②③④⑤⑥⑦⑧⑨⑩",
    u"ⅠⅡⅢⅣⅤⅥⅦⅧⅨⅩ",
    u"±×÷∈√∝∞∠∥∧",
    u"∨∩∪∫∮￥§μξπ",
    u"\uFA0CρΣτυΥφκωΩ",
    u"бιЛФЭγ∏㎡㎝㎜",
    u"㏕㎎㎏㎞㏎㏑▼▽◆◇",
    u"○●⊙◎⊕⊿◢◣◤◥",
    u"★☆▲△≒≡〓〒㏒※",
};

// 375 twips square at 15 twips a pixel.
constexpr int kButtonSide = 25;

} // namespace

QStringList SymbolDialog::symbols()
{
    QStringList all;
    for (const char16_t* row : kRows) {
        const QString text = QString::fromUtf16(row);
        for (const QChar c : text)
            all << QString(c);
    }
    return all;
}

void SymbolDialog::appendSymbol(QLineEdit& box, const QString& symbol)
{
    box.setText(box.text() + symbol);
}

SymbolDialog::SymbolDialog(QWidget* parent)
    : QDialog(parent)
{
    setObjectName(names::window::kSymbols);
    setWindowTitle(QStringLiteral("特殊符号"));
    auto* panel = new QWidget;
    panel->setObjectName(QStringLiteral("Picture1"));
    auto* grid = new QGridLayout(panel);
    grid->setContentsMargins(0, 0, 0, 0);
    grid->setHorizontalSpacing(0);
    grid->setVerticalSpacing(2);
    const QStringList all = symbols();
    for (int i = 0; i < all.size(); ++i) {
        auto* button = new QToolButton;
        button->setObjectName(QStringLiteral("Cmd%1").arg(i));
        button->setText(all.at(i));
        button->setFixedSize(kButtonSide, kButtonSide);
        button->setFocusPolicy(Qt::NoFocus);
        const QString symbol = all.at(i);
        connect(button, &QToolButton::clicked, this, [this, symbol] { Q_EMIT symbolClicked(symbol); });
        grid->addWidget(button, i / 10, i % 10);
    }
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(panel);
    // Beside the catalogue window's spec box (10025, 3675 twips).
    move(10025 / 15, 3675 / 15);
}

} // namespace common
