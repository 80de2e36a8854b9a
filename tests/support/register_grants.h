#pragma once

// A permission string for test users who register documents but decide
// none: every register and delete function a store declares, and no review
// function, so a test of the review rights still finds them missing.

#include "common/store_rights.h"

#include <QString>

inline QString registerGrants(QString functionList = QString(200, u'0'))
{
    for (const common::StoreRights* rights : common::storeRightsCatalogue())
        for (const common::StoreAction action : {common::StoreAction::Register, common::StoreAction::Delete})
            if (const int function = common::functionOf(*rights, action); function > 0 && function <= functionList.size())
                functionList[function - 1] = u'1';
    return functionList;
}
