#pragma once

// Who draws or brings back material at a site: the lists the material
// document windows offer for the department (领料部门 / 退库部门), the
// progress stage and the person, read the same way by every window.

#include <QString>
#include <QStringList>

namespace platform { class Db; }

namespace common {

class Session;

// The site's requisition units, then every staff trade. A site outside the
// user's scope has no units.
QStringList siteDepartments(platform::Db& db, const Session& session, const QString& site);
// The progress stages of the site.
QStringList siteStages(platform::Db& db, const QString& site);
// The pickers of the department at the site, then the employees of a trade of
// that name (and those bound to no site).
QStringList departmentPeople(platform::Db& db, const Session& session, const QString& site, const QString& department);

} // namespace common
