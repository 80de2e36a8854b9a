#pragma once

// What the material lines of a plan, budget or purchase contract offer and
// fill in from the catalogue: names by category, 规格, units and
// average prices of the stock rows in the user's stores. Values are always
// bound; a failing query throws platform::DbError to the caller.

#include <QString>
#include <QStringList>
#include <QVariant>
#include <optional>
#include <vector>

namespace platform { class Db; }

namespace common {

class Session;

// The units every unit list offers after the catalogue's own, in this order.
extern const QStringList kStandardUnits;
// The sundry materials' units: the same without 千块.
extern const QStringList kSundryUnits;

// The sites within the user's scope, by name.
QStringList userSites(platform::Db& db, const Session& session);

// The names of a category (材料品名表); a sub-class given narrows them.
QStringList catalogueNames(platform::Db& db, const QString& category, const QString& subclass);

// A sub-class as 材料品名表 stores it: NULL when empty.
QVariant storedSubclass(const QString& subclass);

// Lists a name under its category (and sub-class) in 材料品名表 unless a
// row lists it already: under the same sub-class, or under any when
// `anySubclass`. An empty sub-class is one value, stored as NULL as the
// seeded names are, so a name never gets a second row that differs only
// by NULL and ''. Runs inside the caller's transaction.
void listMaterialName(platform::Db& db, const QString& category, const QString& subclass, const QString& name,
                      bool anySubclass = false);
// The same for several names at once (the stock rows one save creates): one
// read of those listed, then the others in one insert.
struct ListedName {
    QString category, subclass, name;
    bool anySubclass = false;
};
void listMaterialNames(platform::Db& db, const std::vector<ListedName>& names);

// The 规格 of a name in the user's stores, once per stock row that
// holds it. A sub-class given (even the empty one) must match as well.
QStringList stockSpecs(platform::Db& db, const Session& session, const QString& category, const QString& name,
                       const std::optional<QString>& subclass = std::nullopt);

// The sub-classes of the category's stock rows in the user's stores; a name
// given narrows them.
QStringList stockSubclasses(platform::Db& db, const Session& session, const QString& category, const QString& name);

// The units of a material in the user's stores.
QStringList stockUnits(platform::Db& db, const Session& session, const QString& name, const QString& spec);

// The units the catalogue holds for a material in any store, once per stock row.
QStringList catalogueUnits(platform::Db& db, const QString& category, const QString& name, const QString& spec);

// The average price of a material in the user's stores (the first store's);
// nothing when none of them holds one.
std::optional<double> stockAveragePrice(platform::Db& db, const Session& session, const QString& name,
                                        const QString& spec);

// The average price of the material's first stock row in any store.
std::optional<double> anyStoreAveragePrice(platform::Db& db, const QString& name, const QString& spec);

} // namespace common
