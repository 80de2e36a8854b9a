#pragma once

#include "common/names.h"
#include "ui/printing.h"

#include <QDialog>

class QPushButton;
class QRadioButton;

namespace platform {
class Prompter;
}

namespace common {

// 打印纸张选择: plain A4 or 241-series continuous paper for a dot-matrix
// printer, asked before a document prints. Each opening starts on A4.
class PaperChoiceDialog : public QDialog {
    Q_OBJECT
public:
    explicit PaperChoiceDialog(platform::Prompter& prompter, QWidget* parent = nullptr);

    PaperChoice choice() const;

    static inline const QString kName = names::window::kPaperChoice;
    // Our own page on setting up the continuous paper; skipped when absent.
    static QString helpFile();

private:
    void showHelp();

    platform::Prompter& prompter_;
    QRadioButton* standard_;
    QRadioButton* dotMatrix_;
    QPushButton* setupHelp_;
};

// Shows the dialog and returns the paper to print on. Closing it with the
// close box keeps the paper chosen last: the caller still prints with it.
PaperChoice ChoosePaper(platform::Prompter& prompter, PaperChoice last, QWidget* parent = nullptr);

} // namespace common
