#pragma once

// The conditions of a query page as SQL: a condition left blank narrows
// nothing, a filled one adds " AND ..." to the WHERE text and binds its value.

#include <QDate>
#include <QString>
#include <QVariantList>

namespace common {

// " AND column = ?" with the trimmed value, unless it is blank.
void addEqual(QString& where, QVariantList& params, const char* column, const QString& value);

// 日期 from `from` through the whole day `to`; an invalid date leaves that
// end open.
void addDateRange(QString& where, QVariantList& params, const QDate& from, const QDate& to);

} // namespace common
