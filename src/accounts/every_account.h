#pragma once

// Every account of the program (common/accounts.h) in one list, so that
// what each rule reads is declared to every connection before the first
// write: main calls declareEveryAccount at start, and so does each test
// executable's main. A new account joins the list here; none registers
// itself (the linker would drop an object nothing refers to).

#include "common/accounts.h"

#include <vector>

namespace accounts {

std::vector<const common::Account*> everyAccount();

// The tests refuse a write that changes what an account reads without
// marking it; the program logs it.
void declareEveryAccount(platform::OnUnmarkedWrite answer);

} // namespace accounts
