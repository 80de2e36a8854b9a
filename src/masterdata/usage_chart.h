#pragma once

#include <QString>
#include <QStringList>

#include <optional>
#include <vector>

namespace common {
class Session;
}
namespace platform {
class Db;
}

namespace masterdata {

// The usage of each chosen material at each chosen stage of a site: one row
// per stage in the order chosen, one value per material in the order chosen.
struct UsageTable {
    QStringList stages;
    QStringList materials;
    std::vector<std::vector<qint64>> values;   // [stage][material]
};

// 原材料使用直观图: what went out of store for a stage, issues plus direct
// deliveries minus returns, summed over every 规格 of a name,
// whatever the lines' review state and date, cut to a whole number. Returns
// are counted only for names issued or delivered at that stage. Each build is
// computed in memory from one grouped statement per table, so two users
// building at once never meet. Rented materials have no usage source and
// show 0.
class UsageChart {
public:
    UsageChart(platform::Db& db, const common::Session& session);

    static constexpr int kMaxStages = 30;
    static constexpr int kMaxMaterials = 100;

    // The sites of the user's scope.
    QStringList sites();
    // The stages of a site, in their order.
    QStringList stages(const QString& site);
    // The names of a category as the catalogue holds them (a name held twice is listed twice).
    QStringList materials(const QString& category);

    // nullopt when more stages or materials are chosen than one build takes.
    // Throws platform::DbError when a statement fails.
    std::optional<UsageTable> build(const QString& site, const QString& category, const QStringList& stages,
                                    const QStringList& materials);

private:
    platform::Db& db_;
    const common::Session& session_;
};

} // namespace masterdata
