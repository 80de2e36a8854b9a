/*
 * Swaps a table's horizontal header for one of double height, whose upper half carries captions
 * spanning runs of columns. Painting and groupCaption both look a column up through groupOf, so
 * what is drawn and what is reported agree. The groups are fixed once the header is made.
 */
#include "ui/grouped_header.h"

#include <QHeaderView>
#include <QPainter>
#include <QStyleOptionHeader>
#include <QTableView>

namespace common {

namespace {

class GroupedHeaderView : public QHeaderView {
public:
    GroupedHeaderView(std::vector<HeaderGroup> groups, QWidget* parent)
        : QHeaderView(Qt::Horizontal, parent), groups_(std::move(groups))
    {
        // A QHeaderView made by hand ignores clicks, unlike the one a QTableView makes for itself;
        // without this no sectionClicked would arrive.
        setSectionsClickable(true);
        setDefaultAlignment(Qt::AlignCenter);
    }

    const HeaderGroup* groupOf(int column) const
    {
        // The range is half open: first 2 with count 3 takes columns 2, 3 and 4. Where groups
        // overlap, the earlier one wins.
        for (const HeaderGroup& g : groups_)
            if (column >= g.first && column < g.first + g.count)
                return &g;
        return nullptr;
    }

protected:
    QSize sizeHint() const override
    {
        QSize size = QHeaderView::sizeHint();
        size.setHeight(size.height() * 2);
        return size;
    }

    void paintSection(QPainter* painter, const QRect& rect, int column) const override
    {
        const HeaderGroup* group = groupOf(column);
        if (!group) {
            QHeaderView::paintSection(painter, rect, column);
            return;
        }
        const int half = rect.height() / 2;
        painter->save();
        QHeaderView::paintSection(painter, rect.adjusted(0, half, 0, 0), column);
        painter->restore();
        // Each column paints its slice of the group's caption; together they
        // show one caption centred over the run.
        int left = sectionViewportPosition(group->first);
        int width = 0;
        for (int c = group->first; c < group->first + group->count; ++c)
            width += sectionSize(c);
        QStyleOptionHeader option;
        initStyleOption(&option);
        // The rectangle is the whole run's, not this column's: widths 60, 80 and 100 give 240, so
        // the caption is centred at 120, inside the second column, and the clip below lets each
        // column draw only its part.
        option.rect = QRect(left, rect.top(), width, half);
        option.text = group->caption;
        option.textAlignment = Qt::AlignCenter;
        option.section = column;
        painter->save();
        painter->setClipRect(QRect(rect.left(), rect.top(), rect.width(), half));
        style()->drawControl(QStyle::CE_Header, &option, painter, this);
        painter->restore();
    }

private:
    std::vector<HeaderGroup> groups_;
};

} // namespace

void setGroupedHeader(QTableView* grid, std::vector<HeaderGroup> groups)
{
    auto* header = new GroupedHeaderView(std::move(groups), grid);
    const QHeaderView* old = grid->horizontalHeader();
    // Read before the switch, because setHorizontalHeader deletes the old header, and written back
    // after it, because the new one has no sections until it has the model.
    QList<int> widths;
    for (int c = 0; c < old->count(); ++c)
        widths << old->sectionSize(c);
    grid->setHorizontalHeader(header);
    for (int c = 0; c < widths.size(); ++c)
        header->resizeSection(c, widths[c]);
}

QString groupCaption(const QTableView* grid, int column)
{
    const auto* header = dynamic_cast<const GroupedHeaderView*>(grid->horizontalHeader());
    const HeaderGroup* group = header ? header->groupOf(column) : nullptr;
    return group ? group->caption : QString();
}

} // namespace common
