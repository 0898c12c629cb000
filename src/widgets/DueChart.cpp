/*
 * Draws one bar a day, scaled so that the largest count fills the plot's height, with its count
 * above it and week marks under the axis. SetCounts stores the figures, puts them into words for a
 * screen reader and asks for a repaint; paintEvent then works out the whole layout from the stored
 * counts and the widget's current size.
 */
#include "widgets/DueChart.h"

#include <QPainter>

#include <algorithm>

DueChart::DueChart(QWidget* parent) : QWidget(parent) {
    setAccessibleName(QStringLiteral("Reactions due on each of the next 30 days"));
}

void DueChart::SetCounts(const Counts& changed) {
    counts = changed;
    QStringList days;
    // Days with nothing due are left out: 4, 0, 2 and then zeros read as "today 4, in 2 days 2".
    for (int day = 0; day < kDays; ++day)
        if (counts[static_cast<std::size_t>(day)] != 0)
            days << (day == 0 ? QStringLiteral("today %1")
                              : QStringLiteral("in %1 days %2").arg(day))
                        .arg(counts[static_cast<std::size_t>(day)]);
    setAccessibleDescription(days.isEmpty() ? QStringLiteral("none") : days.join(u", "));
    update();
}

void DueChart::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    const QFontMetrics metrics(font());
    const int line = metrics.height();
    // The count above each bar and the day numbers below the axis.
    const QRect plot = rect().adjusted(2, line + 2, -2, -line - 2);
    // At least 1, so that a chart with nothing due does not divide by zero below.
    const int most = std::max(1, *std::max_element(counts.begin(), counts.end()));
    // Kept fractional so that rounding does not add up: a plot 315 wide has slots of 10.5 and day
    // 29 starts at 304, not at 290.
    const double slot = plot.width() / static_cast<double>(kDays);
    const QColor bar = palette().color(QPalette::Highlight);
    const QColor text = palette().color(QPalette::WindowText);

    painter.setPen(text);
    painter.drawLine(plot.bottomLeft(), plot.bottomRight());
    for (int day = 0; day < kDays; ++day) {
        const int count = counts[static_cast<std::size_t>(day)];
        const int left = plot.left() + static_cast<int>(day * slot);
        const int barWidth = std::max(1, static_cast<int>(slot) - 2);
        // Multiplied before the whole-number division: 2 where the most is 8, in a plot 101 high,
        // gives 2 * 100 / 8 = 25. The pixel taken off is the axis's own row.
        const int height = count * (plot.height() - 1) / most;
        if (count > 0) {
            const QRect column(left + 1, plot.bottom() - height, barWidth, height);
            painter.fillRect(column, bar);
            // Centred over its bar, but kept inside the chart.
            const QString number = QString::number(count);
            const int textWidth = metrics.horizontalAdvance(number);
            const int textLeft =
                std::clamp(column.center().x() - textWidth / 2, 0, width() - textWidth);
            painter.drawText(textLeft, column.top() - 2 - metrics.descent(), number);
        }
        // Today and each week from it.
        if (day == 0)
            painter.drawText(QRect(left, plot.bottom() + 2, plot.width(), line),
                             Qt::AlignLeft | Qt::AlignTop, QStringLiteral("today"));
        else if (day % 7 == 0)
            painter.drawText(QRect(left - 10, plot.bottom() + 2, static_cast<int>(slot) + 20, line),
                             Qt::AlignHCenter | Qt::AlignTop, QStringLiteral("+%1").arg(day));
    }
}
