#pragma once

#include "dialogs/material_pick_table.h"

#include <QString>
#include <QStringList>
#include <QVariantList>
#include <memory>
#include <vector>

namespace common {
class Session;
}
namespace platform {
class Db;
}

// What the material pickers read: the tree of the user's stores with their
// classes and sub-classes, the stock rows of a tree node, and the rows of a
// caller's own statement, each narrowed by a keyword taken literally. Rows
// come back as the list shows them: nine cells at the list positions of the
// code (material_pick_table.h), a NULL text as the empty text, a NULL price
// or quantity as "0". A failing statement throws platform::DbError.
namespace dialogs {

// The material classes a tree offers.
enum class MaterialClasses { Bulk = 1, Sundry = 2, Rented = 3, All = 4 };

struct MaterialTreeClass {
    QString category;
    QStringList subclasses;   // neither NULL nor empty
};
struct MaterialTreeStore {
    int id = 0;
    QString name;
    std::vector<MaterialTreeClass> classes;
};

// What a tree node selects, as the node carries it: a store, within it one
// class (empty: every class the tree offers), within that one sub-class
// (empty: all of them).
struct MaterialNode {
    int storeId = 0;
    QString category;
    QString subclass;
};

// A caller's statement for 批量选取: its columns and tables, its conditions
// with their bound values, its order, and the columns the keyword box
// searches. The statement must return 编号 and the fields its code shows.
struct PickerQuery {
    QString select;             // "SELECT 编号, 品名 FROM 材料规格表"
    QString where = {};         // conditions with ? placeholders; empty: none
    QVariantList params = {};
    QString orderBy = {};
    QStringList keywordColumns = {QStringLiteral("品名"), QStringLiteral("编号"), QStringLiteral("类别2")};
};

class MaterialPickerStore {
public:
    // The store names come from the local copy when there is one, else from
    // the database; the rows always from the database.
    MaterialPickerStore(platform::Db& db, const common::Session& session, platform::Db* localCopy = nullptr)
        : db_(db), session_(session), localCopy_(localCopy)
    {
    }

    // The user's stores (or the one store named, when it is one of his) with
    // the classes and sub-classes of their stock rows within `classes`.
    std::vector<MaterialTreeStore> tree(MaterialClasses classes, const QString& onlyStore = {});
    // The stock rows of a node, with the store of each row.
    std::vector<QStringList> nodeRows(const MaterialHandBack& code, MaterialClasses classes, const MaterialNode& node,
                                      const QString& keyword = {});
    // The rows of a caller's statement.
    std::vector<QStringList> queryRows(const MaterialHandBack& code, const PickerQuery& query,
                                       const QString& keyword = {});

private:
    platform::Db& db_;
    const common::Session& session_;
    platform::Db* localCopy_;
};

// The callers' statements. Stock rows in the user's stores, narrowed to a
// class, a sub-class and one store (by name), each when given.
PickerQuery stockRowsQuery(const common::Session& session, const QString& category, const QString& subclass = {},
                           const QString& storeName = {});
// Every material name of the catalogue.
PickerQuery materialNamesQuery();

// The local copy of this workstation, open; null when it is missing or
// cannot be opened (the pickers then read the stores from the database).
std::unique_ptr<platform::Db> openLocalCopy();

} // namespace dialogs
