#pragma once

// Whose an employee is: the site 员工表.工地名称 names, or, registered at no
// site (empty or NULL), every site's. Every list, check and account that
// finds people by site asks it here, so that a man of no site is offered,
// counted and held to his debt alike everywhere.

#include "common/session.h"

#include <QString>

namespace common {

// The employees of `alias` (a table's name or alias in the statement; none
// for an unqualified column) whose site `ofSite` accepts, and those of no
// site whatever it says. `ofSite` is asked of a site's own people only: a
// trade put in it leaves the men of no site every trade's too. A condition
// to append after "where" or "and".
SqlFragment EmployeesOf(const SqlFragment& ofSite, const QString& alias = {});
// Those the user may see: the employees of his sites and those of none.
SqlFragment EmployeesOfUser(const Session& session, const QString& alias = {});
// The employees of one site and those of none.
SqlFragment EmployeesOfSite(const QString& site, const QString& alias = {});
// The same of one employee read already: registered at `employeeSite`, is
// he one of `site`'s?
bool IsEmployeeOfSite(const QString& employeeSite, const QString& site);

} // namespace common
