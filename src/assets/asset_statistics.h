#pragma once

// The statistics of fixed assets (the statistics page of 固定资产管理): every
// stay counted by the one depreciation rule (assets/depreciation.h) on the
// server's date.

#include "common/outcome.h"
#include "common/session.h"
#include "platform/db/db.h"

#include <QDate>
#include <QString>
#include <vector>

namespace assets {

// One asset of the upper list: the purchase and what all its stays, at
// every site, have cost so far.
struct AssetFigures {
    QString number, name, spec, unit;
    QDate date;
    double quantity = 0, amount = 0;
    double accumulated = 0;    // 累计折旧额
};

// One stay of the lower list with its depreciation.
struct StayLine {
    QString number, site, asset, name;
    QDate entry, exit;
    double quantity = 0, dailyRate = 0;
    double depreciation = 0;
};

struct AssetStatistics {
    common::Refusal refusal;   // not empty: nothing was read
    std::vector<AssetFigures> assets{};
    std::vector<StayLine> stays{};
    // The "合计:" row of each list: the upper one totals 采购金额 and
    // 累计折旧额, the lower one 折旧额.
    double purchaseTotal = 0;
    double assetTotal = 0;
    double stayTotal = 0;
};

class AssetStatisticsStore {
public:
    AssetStatisticsStore(platform::Db& db, const common::Session& session) : db_(db), session_(session) {}

    static inline const QString kNoRight = QStringLiteral("您没有固定资产使用统计的权限！");
    static inline const QString kNothingToPrint = QStringLiteral("列表里没有要打印的固定资产折旧明细！");

    // The stays at `site` (empty: every site of the user's) of `asset`
    // (empty: every asset) and the assets they belong to.
    AssetStatistics statistics(const QString& site, const QString& asset);
    // The lower list as shown into the user's work table (序号 from 1); the
    // work table's name.
    QString fillStatisticsTable(const std::vector<StayLine>& stays);

private:
    platform::Db& db_;
    const common::Session& session_;
};

} // namespace assets
