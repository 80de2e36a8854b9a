/*
 * Fills a combo box with people and reads back whom its text names. Namesakes carry their bare
 * name and number as item data, so the choice never has to take the shown entry apart.
 */
#include "employees/person_choice.h"

#include "ui/entry_layout.h"

#include <QComboBox>
#include <QStringList>

namespace employees {

namespace {

constexpr int kNameRole = Qt::UserRole + 1;
constexpr int kNumberRole = Qt::UserRole + 2;

} // namespace

QString personEntry(const QString& name, const QString& number, bool namesake)
{
    return namesake && !number.isEmpty() ? kNamesakeEntry.arg(name, number) : name;
}

void offerPeople(QComboBox& combo, const std::vector<ChosenPerson>& people)
{
    QStringList entries;
    for (const ChosenPerson& p : people)
        entries << personEntry(p.name, p.number, p.namesake);
    common::refillKeepingText(&combo, entries);
    // Item i is taken to be people[i], so the entries must stay in the order given.
    for (int i = 0; i < combo.count() && i < int(people.size()); ++i)
        if (people[size_t(i)].namesake) {
            combo.setItemData(i, people[size_t(i)].name, kNameRole);
            combo.setItemData(i, people[size_t(i)].number, kNumberRole);
        }
}

ChosenPerson chosenPerson(const QComboBox& combo)
{
    ChosenPerson chosen{combo.currentText(), {}, false};
    // Looked up by text, not by current index: an editable box can hold typed text that differs
    // from the selected item.
    const int index = combo.findText(chosen.name);
    if (index >= 0 && combo.itemData(index, kNumberRole).isValid())
        chosen = {combo.itemData(index, kNameRole).toString(), combo.itemData(index, kNumberRole).toString(), true};
    return chosen;
}

} // namespace employees
