#pragma once

// What a stay of fixed-asset units at a site costs the site. The one rule:
// the stay window proposes it, the statistics count it, and the cost
// statistics of a site read it from here.

#include <QDate>

namespace assets {

// One stay as stored in 固定资产折旧表.
struct StayFigures {
    double quantity = 0;      // 数量
    double dailyRate = 0;     // 日折旧额, per unit and day
    QDate entry;              // 进场日期
    QDate exit;               // 出场日期; invalid while the units are at the site
    double stored = 0;        // 折旧额 as saved
    bool isOpen() const { return !exit.isValid(); }
};

// 数量 × 日折旧额 × the plain days from entry to exit (leaving on the day
// of arrival is 0 days), to 15 significant digits. Negative when the exit
// comes first: the caller refuses such a stay.
double closedStayDepreciation(double quantity, double dailyRate, const QDate& entry, const QDate& exit);

// The depreciation of a stay on `today` (the server's date): a closed stay
// counts what was saved with it; an open one runs from its entry to today
// and never below 0 (an entry still to come has cost nothing yet).
double stayDepreciation(const StayFigures& stay, const QDate& today);

} // namespace assets
