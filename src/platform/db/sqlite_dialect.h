/*
 * Gives SqlDialect's callers the SQL text and yes-or-no answers that fit SQLite, so they can build
 * statements without naming the engine. The class holds no state, and statements run only in
 * methods handed a Db. An empty string means SQLite needs no such clause or query. The lock
 * answers rest on beginStatement(), which takes the write lock before anything else runs.
 */
#pragma once

#include "platform/db/sql_dialect.h"

namespace platform {

// SQLite, embedded: one file, one writer at a time, the local clock.
class SqliteDialect final : public SqlDialect {
public:
    QSqlDatabase addConnection(const QString& name, const DbTarget& target) const override;
    QStringList sessionSetup() const override;
    QStringList sessionClosing() const override;
    QVariant installPinyinCollation(Db& db, const QString& probe) const override;
    QString versionProbe() const override;
    std::optional<qint64> serverClockOffsetMs(Db& db) const override;

    QString beginStatement() const override;
    QString transactionIdQuery() const override;
    bool writeLockTakenAtBegin() const override;
    bool readsForwardOnly() const override;
    bool sortsInProcessMemory() const override;
    bool sortsNullsFirst() const override;
    QString nullsFirst() const override;
    bool readsEitherRangeAlongAnIndex() const override;
    QString sortedAfterReading(const QString& column) const override;
    bool writesInWith() const override;
    // OR FAIL keeps the rows inserted before a conflict, so undoing them takes a rollback.
    QString insertOfManyRows() const override;
    QString jsonRowsSelect(const QStringList& types) const override;
    QString forUpdateClause() const override;
    QString namedLockQuery() const override;
    QString namedLocksQuery(int count) const override;
    QString typedParameter(const QString& type) const override;
    QString numberedLockQuery(int key) const override;

    QString identityColumn() const override;
    QString tempSchema() const override;
    bool tableExists(Db& db, const QString& table) const override;
    bool tempTableExists(Db& db, const QString& table) const override;
    QString textColumnsQuery() const override;
    QString untrimmedText(const QString& column) const override;
    QString updateOfEachRowItCan(const QString& table, const QString& set, const QString& where) const override;
    bool bindsValuesInCreateAsSelect() const override;

    QString codePointCollation() const override;
    QString rowLocator() const override;
    QString rowLocatorColumn() const override;
    qint64 rowLocatorOf(const QVariant& column) const override;
    // Binds one parameter, the JSON text of rowLocatorList(): 3 and 7 give [3,7], and no locators
    // give [], which matches no row.
    QString rowLocatorCondition() const override;
    QVariant rowLocatorList(const std::vector<qint64>& locators) const override;
    QString rowLocatorRangeCondition() const override;
    QString plannedApart(const QString& select) const override;
    QVariant rowLocatorValue(qint64 locator) const override;
    // Works on the trimmed text: ' 12 ' gets kind 1 and number 12.0, '2026-01-05' kind 2, and a
    // blank text kind 0 like NULL.
    SortKeyTerms sortKeyTerms(const QString& value) const override;
    // In kind, number and rank a %1 stays open for the key table's name.
    SortKeyPlan sortKeyPlan(const QString& column, int valueType) const override;
    QString wrappableLength(const QString& column, int valueType) const override;
};

} // namespace platform
