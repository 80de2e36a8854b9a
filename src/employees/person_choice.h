#pragma once

// A person chosen from a list where namesakes are offered by number: the
// list shows a name another of it shares as "name（number）", and the
// choice gives back the name and the number that completes it.

#include "common/lookups.h"
#include "employees/employee_debt.h"

#include <QString>
#include <vector>

class QComboBox;

namespace employees {

inline const QString& kNamesakeEntry = common::kNamesakeEntry;

// The list of `combo` refilled with `people`, its text kept.
void offerPeople(QComboBox& combo, const std::vector<ChosenPerson>& people);
// Whom the text of `combo` names: a namesake's entry gives his name and
// number, any other text the name alone.
ChosenPerson chosenPerson(const QComboBox& combo);
// The entry that shows a stored person: with his number where one was kept.
QString personEntry(const QString& name, const QString& number, bool namesake);

} // namespace employees
