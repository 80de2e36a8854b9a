// The yardstick of the start-up measurement: a bare Qt dialog, shown the way
// the program shows its login window, and nothing else.

#include <QApplication>
#include <QDialog>

int main(int argc, char** argv)
{
    QApplication application(argc, argv);
    QDialog dialog;
    dialog.setWindowTitle(QStringLiteral("bare"));
    return dialog.exec();
}
