/*
 * Shows a calendar and keeps the day picked in clicked_. Mouse and keyboard both end in
 * clickDay(), which stores the day and closes the dialog; catchDate() then writes it out as text.
 */
#include "ui/date_dialog.h"

#include "common/names.h"

#include <QCalendarWidget>
#include <QLineEdit>
#include <QVBoxLayout>

namespace common {

// Customized hints that name only the title leave the title bar without a close button.
DateDialog::DateDialog(const QDate& today, QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint)
{
    setObjectName(names::window::kDate);
    setWindowTitle(QStringLiteral("日期"));
    calendar_ = new QCalendarWidget;
    calendar_->setObjectName(QStringLiteral("MonthView1"));
    calendar_->setSelectedDate(today);
    calendar_->setVerticalHeaderFormat(QCalendarWidget::NoVerticalHeader);
    connect(calendar_, &QCalendarWidget::clicked, this, &DateDialog::clickDay);
    // Enter on the keyboard picks the selected day like a click.
    connect(calendar_, &QCalendarWidget::activated, this, &DateDialog::clickDay);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(calendar_);
    // Comes last, because the size hint counts only what the layout already holds.
    setFixedSize(sizeHint());
}

void DateDialog::clickDay(const QDate& day)
{
    // Stored before accept(), so the day is there once the dialog has closed.
    clicked_ = day;
    accept();
}

void DateDialog::catchDate(QLineEdit& box) const
{
    box.setText(clicked_ ? shortDateText(*clicked_) : QString());
}

QString DateDialog::shortDateText(const QDate& day)
{
    return day.toString(QStringLiteral("yyyy-MM-dd"));
}

} // namespace common
