#pragma once

// What a review window reads of one review kind at one level: the documents
// waiting for its reviewer, those he decided, the stored columns of one
// document and its decision at that level. The state lives in columns of the
// kind's own flat table (header repeated on every line, 级别 copied at save),
// or, for plans and budgets, in their row of 采购计划审核表; the document is
// named by the kind's first key column.
//
//   pending   level 1: 审核状态 未审核 at a level above 0; level 2: passed at
//             the first level, 审核状态2 未审核 at a level above 1; always
//             within the user's sites;
//   reviewed  passed at this level by this user (the superuser: by anyone),
//             within the user's sites; rejected documents are in neither list.
//   filtered  a typed text or search narrows either list and never widens
//             it: the reviewed list keeps its sites and its reviewer rule
//             whether the page was just loaded or searched.
//
// A kind keyed on two columns (a contract's claims: 合同编号, 机器编号)
// lists one row per document by both, and each row carries its whole key.

#include "review/review_kinds.h"

#include <QList>
#include <QPair>
#include <QString>
#include <QStringList>
#include <QVariantList>
#include <vector>

namespace common { class Session; }
namespace platform { class Db; }

namespace review {

// One row of a review window's lists; extra holds the asked further columns.
struct ReviewListRow {
    QString number;
    QString site;
    QStringList extra = {};
    DocumentKey key = {};    // the values of every key column of the kind
};

// Which lists a window shows: its level and the columns after the site.
struct ReviewListShape {
    int step = 1;
    QStringList extraColumns = {};
    QString rowFilter = {};   // SQL from code, e.g. the rows without contract; empty: all
    // A fuzzy filter: rows where one of these columns contains the text
    // (bound); no columns or an empty text filter nothing.
    QStringList filterColumns = {};
    QString filterText = {};
    // An exact search: each column equal to its value, trimmed; an empty
    // value adds nothing.
    QList<QPair<QString, QString>> equals = {};
    // The same with conditions from code, each with one bound value (a
    // name looked up in another table: "乙方编号 IN (SELECT 编号 FROM 分包商
    // WHERE 分包商名称 = ?)").
    QList<QPair<QString, QString>> conditions = {};
    // The first level's pending list also holds the documents rejected
    // there (a search of a kind whose rejected documents are decided again).
    bool findsRejected = false;
};

std::vector<ReviewListRow> pendingList(platform::Db& db, const common::Session& session, const ReviewKind& kind,
                                       const ReviewListShape& shape = {});
std::vector<ReviewListRow> reviewedList(platform::Db& db, const common::Session& session, const ReviewKind& kind,
                                        const ReviewListShape& shape = {});

// The stored rows of one document by its whole key, each with the asked
// columns in the asked order, in the order the lines were entered. Empty
// when it is gone.
std::vector<QVariantList> documentRows(platform::Db& db, const ReviewKind& kind, const DocumentKey& key,
                                       const QStringList& columns);
// The lines of a document kept in a table of their own, found by the
// document's number in keyColumn, in the order they were entered.
std::vector<QVariantList> lineRows(platform::Db& db, const QString& table, const QString& keyColumn,
                                   const QString& number, const QStringList& columns);

// A document's decision at one level as stored; not found when its review
// state is gone.
struct StoredDecision {
    bool found = false;
    QString state;
    QString reviewer;
    QString date;      // yyyy-MM-dd, empty when none
    QString opinion;
};
StoredDecision storedDecision(platform::Db& db, const ReviewKind& kind, const DocumentKey& key, int step);

// The key as bound: texts trimmed, as they were written.
DocumentKey trimmedKey(const DocumentKey& key);

} // namespace review
