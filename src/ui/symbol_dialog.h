#pragma once

#include <QDialog>
#include <QStringList>

class QLineEdit;

namespace common {

// 特殊符号: a panel of 100 symbol buttons for texts that the keyboard cannot
// type (specs such as "Φ12", "㎡"). Every click reports its symbol;
// the panel stays open for more until it is closed.
class SymbolDialog : public QDialog {
    Q_OBJECT
public:
    explicit SymbolDialog(QWidget* parent = nullptr);

    // The 100 symbols, row by row (10 rows of 10).
    static QStringList symbols();
    // Adds the symbol at the end of the box's text, wherever its caret is.
    static void appendSymbol(QLineEdit& box, const QString& symbol);

Q_SIGNALS:
    void symbolClicked(const QString& symbol);
};

} // namespace common
