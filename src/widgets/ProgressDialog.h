#pragma once

#include "platform/gui/BaseDialog.h"
#include "review/ReviewTime.h"

#include <QString>

class DueChart;
class LList;
class QDoubleSpinBox;
class QLabel;
class QSpinBox;
class QTableWidget;
class Study;

// A review time as the student reads it, in local time: "24 Dec 2026 10:30".
QString ShownTime(ReviewTime time);

// "Progress": where each group and the whole catalogue stand, the share of good recalls of
// the last 30 days, what falls due in the next 30 days, a table of the reactions that sorts
// by any column, and the study's settings. OK keeps changed settings; Cancel keeps none.
class ProgressDialog final : public BaseDialog {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(ProgressDialog)

public:
    ProgressDialog(QWidget* parent, Study& study, const LList& ls);

    void CmOk();

private:
    void FillFigures(const LList& ls);

    Study& study;
    QTableWidget* countsTable;
    DueChart* chart;
    QLabel* share;
    QTableWidget* reactionTable;
    QDoubleSpinBox* retention;
    QSpinBox* newPerDay;
};
