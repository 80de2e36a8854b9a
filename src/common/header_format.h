#pragma once

#include <QList>
#include <QString>

// A grid's header string, as list and query grids are declared:
// "^编号|<名称|>金额" gives the titles separated by "|", each led by "^"
// (centred), "<" (left) or ">" (right); any other first character belongs to
// the title, which is then left-aligned. Blanks belong to the title.
namespace common {

struct HeaderColumn {
    QString title;
    Qt::Alignment alignment = Qt::AlignLeft;
};

QList<HeaderColumn> parseHeaderFormat(const QString& format);

} // namespace common
