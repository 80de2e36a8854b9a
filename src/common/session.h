#pragma once

#include <QList>
#include <QString>
#include <QStringList>
#include <QVariantList>

namespace common {

// A condition to append after "where" or "and", with its bound values.
// It begins with a blank, as the list queries expect.
struct SqlFragment {
    QString sql;
    QVariantList params;
};

// The logged-in state: who works, what he may do, which sites and stores he
// sees. One object, fixed by a successful login and handed to every store and
// window; a new login (also an unlock) replaces it whole.
class Session {
public:
    // Lists show this site alone when the user ticked none at login.
    static inline const QString kFallbackSite = QStringLiteral("测试工地");
    static inline const QString kSuperuserName = QStringLiteral("Velkan");

    QString personId;
    QString personName;
    QString groupId;
    QString functionList;   // '1' at position i grants function id i
    QString queryList;      // '1' at position m grants query item 1100 + m
    QStringList sites;      // ticked at login, in list order
    QList<int> stores;      // the user's store numbers
    // The page grants of multi-page windows (entries 1..31 of
    // app::GrantedPages) the login found in his functions: a store whose
    // right is a page grant reads it here.
    QList<int> grantedPages;

    bool isLoggedIn() const { return !personId.isEmpty(); }
    bool isSuperuser() const { return personName == kSuperuserName; }
    bool hasFunction(int functionId) const;
    bool hasQuery(int position) const;
    // The name of the user's print work table.
    QString userTempTable() const { return QStringLiteral("find") + personId; }

    // Site names of the scope: the ticked sites, or the fallback site.
    QStringList scopeSites() const;
    // " <column> IN (?,...)" over the scope's sites; never empty. The column
    // may be a table's ("e.工地名称"). Employees are scoped by
    // common/employee_sites.h: one of no site is every site's.
    SqlFragment siteScope(const QString& column = QStringLiteral("工地名称")) const;
    SqlFragment projectScope() const { return siteScope(QStringLiteral("工程名称")); }
    // " <column> IN (?,...)" over the user's stores; a condition that matches
    // no row when he has none.
    SqlFragment storeScope(const QString& column = QStringLiteral("编号")) const;
    SqlFragment storeNoScope() const { return storeScope(QStringLiteral("库房编号")); }

    // A site or store the user takes into his care joins the running scope.
    void addSite(const QString& site);
    void addStore(int store);
};

// Splits a stored comma list ("a,b,") into its entries; one trailing comma
// is dropped, entries keep their inner blanks.
QStringList splitStoredList(const QString& text);
// The whole-number entries of a stored store list; others are left out.
QList<int> storeNumbers(const QString& text);

} // namespace common
