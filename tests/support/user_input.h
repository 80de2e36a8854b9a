#pragma once

#include <QRadioButton>
#include <QStyle>
#include <QStyleOptionButton>
#include <QTest>

// On its round mark: a button stretched by its row reacts to clicks on its
// mark and caption only, so a click on its middle may miss it.
inline void clickOption(QRadioButton* option)
{
    QStyleOptionButton style;
    style.initFrom(option);
    const QRect mark = option->style()->subElementRect(QStyle::SE_RadioButtonIndicator, &style, option);
    QTest::mouseClick(option, Qt::LeftButton, {}, mark.center());
}
