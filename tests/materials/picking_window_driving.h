#pragma once

// Driving a 出库 register offscreen: its line editors, its grid, its stock
// and its printed voucher.

#include "materials/issue_window.h"
#include "platform/db/db.h"
#include "window_driving.h"

#include <QByteArray>
#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QLineEdit>
#include <QProcess>
#include <QRegularExpression>
#include <QTableWidget>
#include <QTest>

namespace picking_window {

using namespace driving;

// Types into the open number editor (its text is selected), then Enter.
inline void typeAndEnter(materials::IssueRegister& window, const QString& keys)
{
    auto* edit = qobject_cast<QLineEdit*>(window.lineEditor());
    QVERIFY2(edit, "no number editor open");
    if (!keys.isEmpty())
        QTest::keyClicks(edit, keys);
    QTest::keyClick(edit, Qt::Key_Return);
    QCoreApplication::processEvents();
}

inline QStringList line(const QTableWidget* grid, int row)
{
    QStringList cells;
    for (int c = 0; c < materials::IssueRegister::kColumnCount; ++c)
        cells << cell(grid, row, c);
    return cells;
}

// 数量/金额 of a stock row.
inline QString stockOf(platform::Db& db, int id)
{
    const platform::Rows rows = db.query("SELECT 数量, 金额 FROM 材料规格表 WHERE 编号 = ?", {id});
    return QStringLiteral("%1/%2").arg(rows.at(0, 0).toDouble()).arg(rows.at(0, 1).toDouble());
}

// Templates are read from the program's share folder: the sources. The
// voucher template named finds it.
class ProgramShare {
public:
    explicit ProgramShare(const char* voucherTemplate) : previous_(qgetenv("QUARROW_SHARE_ROOT"))
    {
        QDir root = QFileInfo(QFINDTESTDATA(QStringLiteral("../../report/") + QString::fromUtf8(voucherTemplate))).dir();
        root.cdUp();
        qputenv("QUARROW_SHARE_ROOT", root.absolutePath().toUtf8());
    }
    ~ProgramShare() { qputenv("QUARROW_SHARE_ROOT", previous_); }

private:
    QByteArray previous_;
};

// pdftotext drops the narrow blanks between Chinese and digits.
inline QString pdfText(const QString& path)
{
    QProcess process;
    process.start("pdftotext", {"-layout", path, "-"});
    if (!process.waitForFinished(30000) || process.exitCode() != 0)
        qFatal("pdftotext failed on %s", qPrintable(path));
    return QString::fromUtf8(process.readAllStandardOutput()).remove(QRegularExpression("\\s"));
}

} // namespace picking_window
