/*
 * Shows a dialog holding a line edit, an editable combo box, a second line edit and a default
 * button, then presses Return and Enter in the fields and checks that the focus moves on one field
 * per key while the button stays unclicked.
 */
#include "ui/enter_walk.h"
#include "test_registry.h"

#include <QComboBox>
#include <QDialog>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QVBoxLayout>

class EnterWalkTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void enterMovesToTheNextField();
};

void EnterWalkTest::enterMovesToTheNextField()
{
    QDialog dialog;
    auto* layout = new QVBoxLayout(&dialog);
    auto* first = new QLineEdit;
    auto* combo = new QComboBox;
    combo->setEditable(true);
    auto* last = new QLineEdit;
    auto* ok = new QPushButton("OK");
    // QDialog clicks its default button on Return or Enter, so a key the walk fails to take would
    // set clicked.
    ok->setDefault(true);
    layout->addWidget(first);
    layout->addWidget(combo);
    layout->addWidget(last);
    layout->addWidget(ok);
    bool clicked = false;
    connect(ok, &QPushButton::clicked, [&] { clicked = true; });
    common::installEnterWalk(&dialog);
    common::installEnterWalk(&dialog);  // a second call must not walk twice
    dialog.show();
    QVERIFY(QTest::qWaitForWindowActive(&dialog));
    first->setFocus();

    QTest::keyClick(first, Qt::Key_Return);
    QVERIFY(combo->hasFocus());
    // An editable combo box takes its typing in an inner line edit, so the key goes there.
    QTest::keyClick(combo->lineEdit(), Qt::Key_Enter);
    QVERIFY(last->hasFocus());
    // Enter in a field never fires the default button.
    QVERIFY(!clicked);
}

QUARROW_TEST(EnterWalkTest)
#include "enter_walk_test.moc"
