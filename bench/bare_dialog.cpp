// The yardstick of the start-up measurement: a bare Qt dialog, shown the way
// the program shows its login window, and nothing else.
//
// With --widgets it holds, and sizes, what the login window is made of (a
// Chinese label, an editable combo box, a list, buttons) and still reads no
// database: the part of the login window's start-up that any window of such
// widgets pays, told apart from the program's own.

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

} // namespace

int main(int argc, char** argv)
{
    QApplication application(argc, argv);
    QDialog dialog;
    dialog.setWindowTitle(QStringLiteral("bare"));
    if (QApplication::arguments().contains(QStringLiteral("--widgets")))
        addLoginWidgets(dialog);
    return dialog.exec();
}
