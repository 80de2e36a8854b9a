/*
 * Installs the application's Qt translations, opens a file dialog and compares the caption of its
 * Cancel button with the Chinese word.
 */
#include "app/application.h"
#include "test_registry.h"

#include <QDialogButtonBox>
#include <QFileDialog>
#include <QPushButton>
#include <QTest>

class TranslationsTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void qtDialogsSpeakChinese();
};

void TranslationsTest::qtDialogsSpeakChinese()
{
    QVERIFY(app::installQtTranslations());
    QFileDialog dialog(nullptr, QString(), QDir::tempPath());
    // The button box is a child widget only in the dialog Qt draws itself.
    dialog.setOption(QFileDialog::DontUseNativeDialog);
    auto* buttons = dialog.findChild<QDialogButtonBox*>();
    QVERIFY(buttons);
    QCOMPARE(buttons->button(QDialogButtonBox::Cancel)->text(), QString("取消"));
}

QUARROW_TEST(TranslationsTest)
#include "translations_test.moc"
