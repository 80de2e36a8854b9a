#pragma once

#include <QDate>
#include <QString>

// How the sites and projects window reads what was typed into its fields.
namespace masterdata {

// True when the whole text, blanks around it aside, is a number: digits
// with an optional sign, decimal point, thousands separators and exponent.
// The empty text is not a number. Project numbers must never pass, since
// the tree tells projects from sites by it.
bool isNumericText(const QString& text);

// A typed date: year, month and day separated by '-', '/' or '.'
// ("2024/1/5", "2024-01-05"). An invalid QDate when the text is no real day.
QDate parseDateText(const QString& text);

// How dates and numbers show in the fields: ISO dates, plain numbers.
QString dateText(const QVariant& value);
QString numberText(const QVariant& value);

// Which edit the window is in: nothing chosen, a new row after 添加, or a
// row chosen in the tree or a grid. One value for the whole window.
enum class EditMode { None = 0, New = 1, Edit = 2 };

// A save with nothing pending (no 添加, no row chosen) says so.
inline const QString kNothingToSave =
    QStringLiteral("没有需要保存的内容：请先点击“添加”，或在目录树中选择要修改的记录！");

// Texts are stored trimmed and within their column's width; the check says
// which field is too long.
bool tooLong(const QString& text, int width);
QString tooLongMessage(const QString& caption, int width);

} // namespace masterdata
