#pragma once

#include "common/session.h"
#include "dialogs/caller_window.h"
#include "platform/db/db.h"

#include <QDate>
#include <QDateTime>
#include <QMap>
#include <QStringList>

// Small fixtures shared by the pick-dialog tests: a user of two sites and
// two stores, records inside and outside his scope, and a caller window
// that records what a dialog hands back.
namespace fixtures {

inline const QString kSiteOne = QStringLiteral("一号工地");
inline const QString kSiteTwo = QStringLiteral("二号工地");
inline const QString kOtherSite = QStringLiteral("外地工地");

inline common::Session userOfTwoSites()
{
    common::Session session;
    session.personId = QStringLiteral("0001");
    session.personName = QStringLiteral("张三");
    session.sites = QStringList{kSiteOne, kSiteTwo};
    session.stores = QList<int>{1, 2};
    return session;
}

inline QVariant nullText()
{
    return QVariant(QMetaType(QMetaType::QString));
}

// Three sites (the third outside the user's scope) and three stores (the
// third not his).
inline void addSitesAndStores(platform::Db& db)
{
    const QString site = QStringLiteral("INSERT INTO 工地名称 (工地编号, 工地名称) VALUES (?, ?)");
    db.exec(site, {1, kSiteOne});
    db.exec(site, {2, kSiteTwo});
    db.exec(site, {3, kOtherSite});
    const QString store = QStringLiteral("INSERT INTO 库房信息表 (编号, 名称) VALUES (?, ?)");
    db.exec(store, {1, QStringLiteral("一号库房")});
    db.exec(store, {2, QStringLiteral("二号库房")});
    db.exec(store, {3, QStringLiteral("外地库房")});
}

// Records what a dialog writes into the window that opened it.
class RecordingCaller : public dialogs::CallerWindow {
public:
    explicit RecordingCaller(QString name = QStringLiteral("测试窗口")) : name_(std::move(name)) {}

    QString windowName() const override { return name_; }
    bool setText(const QString& control, const QString& text) override
    {
        if (control == failOn)
            return false;
        writes << control + QStringLiteral("=") + text;
        return true;
    }
    bool canSetText(const QString& control) const override { return control != failOn; }
    bool clearGrid(const QString& grid) override
    {
        writes << QStringLiteral("clear ") + grid;
        return true;
    }
    bool appendGridRow(const QString& grid, const QStringList& cells) override
    {
        writes << grid + QStringLiteral("+") + cells.join(u'|');
        return true;
    }
    bool showControl(const QString& control) override
    {
        writes << QStringLiteral("show ") + control;
        return true;
    }

    QStringList writes;
    QString failOn;

private:
    QString name_;
};

} // namespace fixtures
