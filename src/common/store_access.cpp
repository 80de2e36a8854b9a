#include "common/store_access.h"

#include "common/messages.h"
#include "common/session.h"

namespace common {

std::optional<Refusal> writeRefusal(const Session& session, int function, StoreAccess access)
{
    if (access == StoreAccess::LookOnly)
        return Refusal(kLookOnly);
    if (session.isSuperuser() || session.hasFunction(function))
        return std::nullopt;
    return Refusal(kNotPermitted);
}

} // namespace common
