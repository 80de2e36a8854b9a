/*
 * Splits a grid's header string at the bars and turns each part into a title with its alignment.
 */
#include "common/header_format.h"

namespace common {

QList<HeaderColumn> parseHeaderFormat(const QString& format)
{
    QList<HeaderColumn> columns;
    // Empty parts are kept, so later columns hold their positions: "^编号||>金额" gives three, the
    // middle one untitled.
    for (const QString& part : format.split(u'|')) {
        HeaderColumn column;
        column.title = part;
        if (part.startsWith(u'^')) {
            column.alignment = Qt::AlignHCenter;
            column.title = part.mid(1);
        } else if (part.startsWith(u'<')) {
            column.title = part.mid(1);
        } else if (part.startsWith(u'>')) {
            column.alignment = Qt::AlignRight;
            column.title = part.mid(1);
        }
        columns << column;
    }
    return columns;
}

} // namespace common
