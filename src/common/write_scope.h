#pragma once

// Where a document writes: its site and the stores of its lines. Every
// document store states them and the shared document skeleton
// (FlatDocuments::open, or ensureWriteScope for a store of its own shape)
// checks them inside the save's transaction, against the logged-in user:
//   - the site must be one of the sites he chose at login (the superuser:
//     one of those or any registered site); an empty site is refused
//     wherever a review level could apply (a document with no site has no
//     level and no list);
//   - each line's store must be one of his stores (the superuser: any
//     registered store); an unknown store is refused naming its line.
// A refusal throws common::Refused naming the field (and line), so the
// caller's transaction rolls back and nothing is written.

#include "common/known_stores.h"
#include "common/outcome.h"

#include <QString>
#include <optional>
#include <vector>

namespace platform { class Db; }

namespace common {

class Session;

// One store a document line writes to.
struct ScopedStore {
    QString name;                                   // 库房信息表.名称 as entered
    int line = 0;                                   // 1-based line; 0: a header field
    QString field = QStringLiteral("store");        // the document member that holds it
};

struct WriteScope {
    QString site;
    QString siteField = QStringLiteral("site");
    // A document that may be kept without a site (none of its kinds is reviewed).
    bool siteMayBeEmpty = false;
    std::vector<ScopedStore> stores{};
};

// The stores of a document's lines (each line's `storeName`), numbered from 1
// and named as the grid's field "lines".
template <class Line>
std::vector<ScopedStore> lineStores(const std::vector<Line>& lines)
{
    std::vector<ScopedStore> stores;
    for (size_t i = 0; i < lines.size(); ++i)
        stores.push_back({lines[i].storeName, int(i) + 1, QStringLiteral("lines")});
    return stores;
}

inline const QString kEmptySite = QStringLiteral("工地名称不能为空，请选择工地名称！");
inline const QString kSiteOutOfScope = QStringLiteral("该工地不在您登录时选择的工地中，不能保存！");
inline const QString kUnknownStore = QStringLiteral("该库房名称不存在,请检查！");
inline const QString kStoreOutOfScope = QStringLiteral("该库房不是您管理的库房，不能保存！");
inline const QString kUnknownSite = QStringLiteral("该工地名称不存在,请检查！");

// Throws Refused for the first problem, in the order site, then stores in
// line order. Empty store names are left to the document's own checks.
// What it read of the stores comes back, for the save's stock posting.
KnownStores ensureWriteScope(platform::Db& db, const Session& session, const WriteScope& scope);

// The scopes of several documents saved together (a grid whose lines are
// documents of their own), checked in their order with the stores of all
// of them read at once.
void ensureWriteScopes(platform::Db& db, const Session& session, const std::vector<WriteScope>& scopes);

// The same, a refusal naming the grid line (1-based, `lines` in the order of
// `scopes`) of the scope it is about: found lines saved together.
void ensureWriteScopes(platform::Db& db, const Session& session, const std::vector<WriteScope>& scopes,
                       const std::vector<int>& lines);

// The same question without throwing, for a store that answers a Refusal.
std::optional<Refusal> writeScopeProblem(platform::Db& db, const Session& session, const WriteScope& scope);

} // namespace common
