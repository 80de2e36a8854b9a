/*
 * Look-only is settled first, in both overloads, so it refuses the superuser too and costs no
 * query; for StoreAccess::Write the answer of functionRefusal or rightRefusal is passed on
 * unchanged.
 */
#include "common/store_access.h"

#include "common/store_rights.h"
#include "common/messages.h"
#include "common/session.h"

namespace common {

std::optional<Refusal> writeRefusal(platform::Db& db, const Session& session, int function, StoreAccess access)
{
    if (access == StoreAccess::LookOnly)
        return Refusal(kLookOnly);
    return functionRefusal(db, session, function);
}

std::optional<Refusal> writeRefusal(platform::Db& db, const Session& session, const StoreRights& rights,
                                    StoreAction action, StoreAccess access)
{
    if (access == StoreAccess::LookOnly)
        return Refusal(kLookOnly);
    return rightRefusal(db, session, rights, action);
}

} // namespace common
