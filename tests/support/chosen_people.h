#pragma once

// The names a person list offers, in its order: what a test compares where
// the numbers of its namesakes do not matter.

#include "employees/employee_debt.h"

#include <QStringList>
#include <vector>

inline QStringList chosenNames(const std::vector<employees::ChosenPerson>& people)
{
    QStringList names;
    for (const employees::ChosenPerson& p : people)
        names << p.name;
    return names;
}
