#pragma once

#include <QWidget>

#include <array>

// A bar for each of the next days: how many reactions fall due on it, today first.
class DueChart final : public QWidget {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(DueChart)

public:
    static constexpr int kDays = 30;
    using Counts = std::array<int, kDays>;

    explicit DueChart(QWidget* parent = nullptr);

    void SetCounts(const Counts& counts);
    const Counts& GetCounts() const { return counts; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    Counts counts{};
};
