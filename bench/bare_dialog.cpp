// The yardstick of the start-up measurement: a bare Qt dialog, shown the way
// the program shows its login window, and nothing else.
//
// With --widgets it holds, and sizes, what the login window is made of (a
// Chinese label, an editable combo box, a list, buttons) and still reads no
// database: the part of the login window's start-up that any window of such
// widgets pays, told apart from the program's own. With --label it holds one
// Chinese label alone: the least any window that shows text pays, since the
// first text reads the machine's font configuration and loads its first
// fonts, which the bare dialog never does.

#include <QApplication>
#include <QComboBox>
#include <QDialog>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

void addLoginWidgets(QDialog& dialog)
{
    auto* layout = new QVBoxLayout(&dialog);
    layout->addWidget(new QLabel(QStringLiteral("请选择管理的项目工地")));
    auto* combo = new QComboBox;
    combo->setEditable(true);
    layout->addWidget(combo);
    layout->addWidget(new QListWidget);
    layout->addWidget(new QPushButton(QStringLiteral("进入")));
    dialog.adjustSize();
}

void addLabel(QDialog& dialog)
{
    auto* layout = new QVBoxLayout(&dialog);
    layout->addWidget(new QLabel(QStringLiteral("请选择管理的项目工地")));
    dialog.adjustSize();
}

} // namespace

int main(int argc, char** argv)
{
    QApplication application(argc, argv);
    QDialog dialog;
    dialog.setWindowTitle(QStringLiteral("bare"));
    const QStringList arguments = QApplication::arguments();
    if (arguments.contains(QStringLiteral("--widgets")))
        addLoginWidgets(dialog);
    else if (arguments.contains(QStringLiteral("--label")))
        addLabel(dialog);
    return dialog.exec();
}
