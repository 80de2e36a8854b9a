#pragma once

// The store register as one step of a save read it: every number registered
// under each store name it looked up (trimmed), so that a later step of the
// same save, in the same transaction, need not read those names again. The
// write scope check fills it; the stock posting takes its store numbers
// from it and reads only the names it does not hold.

#include <QHash>
#include <QList>
#include <QString>

namespace common {

class KnownStores {
public:
    // The numbers registered under the name; none when it is not registered.
    void add(const QString& name, QList<int> numbers) { byName_.insert(name, std::move(numbers)); }
    // Registers a number under a name already looked up (or not yet).
    void addNumber(const QString& name, int number) { byName_[name].append(number); }
    bool lookedUp(const QString& name) const { return byName_.contains(name); }
    // Empty both when the name was not looked up and when it is not registered.
    QList<int> numbers(const QString& name) const { return byName_.value(name); }
    // What the other read holds of names this one did not look up.
    void merge(const KnownStores& other)
    {
        for (auto it = other.byName_.cbegin(); it != other.byName_.cend(); ++it)
            if (!byName_.contains(it.key()))
                byName_.insert(it.key(), it.value());
    }

private:
    QHash<QString, QList<int>> byName_;
};

} // namespace common
