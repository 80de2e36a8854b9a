#pragma once

// A grid header of two rows: a group's caption over the run of columns it
// heads, each column's own caption under it. A column outside every group
// shows its caption over both rows. The model's header texts stay the
// columns' own captions.

#include <QString>
#include <vector>

class QTableView;

namespace common {

struct HeaderGroup {
    int first = 0;    // the first column it heads
    int count = 1;    // how many columns it heads
    QString caption;
};

void setGroupedHeader(QTableView* grid, std::vector<HeaderGroup> groups);

// The group caption over a column; empty when the column heads itself.
QString groupCaption(const QTableView* grid, int column);

} // namespace common
