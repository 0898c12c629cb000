/*
 * Builds the progress dialog by putting tables, a chart and number fields in place of controls
 * from a dialog template, then fills them from the study. The constructor makes the widgets, sets
 * their ranges and connects the buttons before FillFigures takes one Progress value and spreads it
 * over the counts table, the chart, the share line and the reaction table. Cells whose text would
 * sort wrongly carry a number, and sorting compares that instead. Nothing goes back to the study
 * until CmOk, which closes the dialog only once changed settings have been taken.
 */
#include "widgets/ProgressDialog.h"

#include "platform/MessageBox.h"
#include "platform/TextCodec.h"
#include "platform/gui/DialogTemplate.h"
#include "resources/DialogTemplates.h"
#include "review/Study.h"
#include "widgets/DueChart.h"

#include <QDateTime>
#include <QDoubleSpinBox>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QSpinBox>
#include <QTableWidget>

#include <cmath>
#include <limits>

namespace {

// A cell that sorts by a number kept beside its text, where the text alone would not.
class NumberItem final : public QTableWidgetItem {
public:
    NumberItem(const QString& text, double key) : QTableWidgetItem(text) {
        setData(Qt::UserRole, key);
    }
    // As text "10" would sort before "9"; by key 9 comes first. The other cell is read through the
    // same role, so a column must hold number items throughout: a plain item has no key and would
    // count as 0.
    bool operator<(const QTableWidgetItem& other) const override {
        return data(Qt::UserRole).toDouble() < other.data(Qt::UserRole).toDouble();
    }
};

// Never reviewed sorts before every time, and never due after every one.
constexpr double kNever = -std::numeric_limits<double>::infinity();
constexpr double kNotDue = std::numeric_limits<double>::infinity();

double Seconds(ReviewTime time) {
    return static_cast<double>(time.time_since_epoch().count());
}

QTableWidgetItem* Count(int count) {
    return new NumberItem(QString::number(count), count);
}

// The table leaves out the year of the times of this year, to leave room for the names.
QTableWidgetItem* TimeCell(const std::optional<ReviewTime>& time, ReviewTime now, double none) {
    // The caller picks the sort key of a missing time: kNever for the last review, kNotDue for the
    // due time.
    if (!time)
        return new NumberItem(QStringLiteral("-"), none);
    const QDateTime shown = QDateTime::fromSecsSinceEpoch(time->time_since_epoch().count());
    // Both years are taken in local time, so the short form changes over at the student's own New
    // Year.
    const bool thisYear =
        shown.date().year() ==
        QDateTime::fromSecsSinceEpoch(now.time_since_epoch().count()).date().year();
    // The key is the full time, so leaving out the year does not disturb the order: "3 Jan 10:00"
    // of this year still sorts after a time in last December.
    return new NumberItem(thisYear ? shown.toString(QStringLiteral("d MMM HH:mm"))
                                   : ShownTime(*time),
                          Seconds(*time));
}

QTableWidget* MakeTable(QWidget* dialog, int id, const QStringList& headers) {
    auto* table = new QTableWidget(0, static_cast<int>(headers.size()));
    table->setHorizontalHeaderLabels(headers);
    table->setEditTriggers(QAbstractItemView::NoEditTriggers);
    table->setSelectionBehavior(QAbstractItemView::SelectRows);
    // The arrow keys move between the cells; Tab goes on to the next control.
    table->setTabKeyNavigation(false);
    table->verticalHeader()->hide();
    // One line a row; a long name is cut short with an ellipsis.
    table->setWordWrap(false);
    table->verticalHeader()->setDefaultSectionSize(table->fontMetrics().height() + 6);
    // The order of these two calls matters: the first sets every column, the second then lets
    // column 0 take the width left over.
    table->horizontalHeader()->setSectionResizeMode(QHeaderView::ResizeToContents);
    table->horizontalHeader()->setSectionResizeMode(0, QHeaderView::Stretch);
    ReplaceControl(dialog, id, table);
    return table;
}

void AddCountsRow(QTableWidget* table, const QString& group, const StatusCounts& counts) {
    const int row = table->rowCount();
    table->insertRow(row);
    table->setItem(row, 0, new QTableWidgetItem(group));
    // The counts must follow the order of the headers given in the constructor: New, Learning,
    // Due, Known.
    int column = 1;
    for (int count : {counts.fresh, counts.learning, counts.due, counts.known})
        table->setItem(row, column++, Count(count));
}

QString ShareText(const Progress& progress) {
    // Without this case the percentage below would divide by zero.
    if (progress.recentReviews == 0)
        return QStringLiteral("No reviews in the last 30 days.");
    // 100.0 keeps the division in floating point, and lround goes to the nearest whole number: 7
    // of 9 is 77.8, shown as 78%.
    return QStringLiteral("Good or Easy in the last 30 days: %1 of %2 reviews (%3%)")
        .arg(progress.recentGoodOrEasy)
        .arg(progress.recentReviews)
        .arg(std::lround(100.0 * progress.recentGoodOrEasy / progress.recentReviews));
}

// Names the field after the label that stands before it in the template.
template <class Field> Field* NumberField(QWidget* dialog, int id, const char* name) {
    auto* field = new Field;
    field->setAccessibleName(QString::fromLatin1(name));
    ReplaceControl(dialog, id, field);
    return field;
}

} // namespace

QString ShownTime(ReviewTime time) {
    return QDateTime::fromSecsSinceEpoch(time.time_since_epoch().count())
        .toString(QStringLiteral("d MMM yyyy HH:mm"));
}

// The base class is initialised before the members, so `this` is already a dialog when MakeTable
// and NumberField replace controls in it.
ProgressDialog::ProgressDialog(QWidget* parent, Study& study, const LList& ls)
    : BaseDialog(parent, kProgressDialogTemplate), study(study),
      countsTable(
          MakeTable(this, ProgressControl::Counts,
                    {QStringLiteral("Group"), QStringLiteral("New"), QStringLiteral("Learning"),
                     QStringLiteral("Due"), QStringLiteral("Known")})),
      chart(new DueChart), share(FindControl<QLabel>(this, ProgressControl::Share)),
      reactionTable(
          MakeTable(this, ProgressControl::Reactions,
                    {QStringLiteral("Name"), QStringLiteral("Group"), QStringLiteral("Reviews"),
                     QStringLiteral("Lapses"), QStringLiteral("Last review"), QStringLiteral("Due"),
                     QStringLiteral("Stability")})),
      retention(NumberField<QDoubleSpinBox>(this, ProgressControl::Retention, "Desired retention")),
      newPerDay(NumberField<QSpinBox>(this, ProgressControl::NewPerDay, "New reactions a day")) {
    ReplaceControl(this, ProgressControl::Chart, chart);
    countsTable->setAccessibleName(QStringLiteral("Reactions by group"));
    reactionTable->setAccessibleName(QStringLiteral("Reactions"));
    countsTable->setSelectionMode(QAbstractItemView::NoSelection);

    retention->setRange(StudySettings::kLowestRetention, StudySettings::kHighestRetention);
    retention->setDecimals(2);
    retention->setSingleStep(0.01);
    retention->setValue(study.Settings().desiredRetention);
    // The range comes before the value, because a spin box clamps what it is given to the range in
    // force and starts out with 0 to 99.
    newPerDay->setRange(0, StudySettings::kMostNewPerDay);
    newPerDay->setValue(study.Settings().newPerDay);

    // OK goes to CmOk and not straight to accept, so that a failed write can keep the dialog open.
    connect(FindControl<QPushButton>(this, ProgressControl::Ok), &QPushButton::clicked, this,
            &ProgressDialog::CmOk);
    connect(FindControl<QPushButton>(this, ProgressControl::Cancel), &QPushButton::clicked, this,
            &QDialog::reject);
    FillFigures(ls);
}

// Meant to run once, from the constructor: the rows of the counts table are appended, so a second
// call would list every group twice.
void ProgressDialog::FillFigures(const LList& ls) {
    const Progress progress = study.ProgressOf(ls);
    // Taken once, so that all rows are judged against the same year.
    const ReviewTime now = study.Now();
    for (const GroupProgress& group : progress.groups)
        AddCountsRow(countsTable, DecodeText(group.group), group.counts);
    AddCountsRow(countsTable, QStringLiteral("All"), progress.all);
    chart->SetCounts(progress.dueOnDay);
    share->setText(ShareText(progress));

    // The rows must exist before they are filled, since setItem needs a valid row.
    reactionTable->setRowCount(static_cast<int>(progress.reactions.size()));
    int row = 0;
    for (const ReactionProgress& reaction : progress.reactions) {
        const bool reviewed = reaction.lastReview.has_value();
        auto* name = new QTableWidgetItem(DecodeText(reaction.name));
        name->setToolTip(name->text()); // a long one is cut short in its column
        reactionTable->setItem(row, 0, name);
        reactionTable->setItem(row, 1, new QTableWidgetItem(DecodeText(reaction.group)));
        reactionTable->setItem(row, 2, Count(reaction.reviews));
        reactionTable->setItem(row, 3, Count(reaction.lapses));
        reactionTable->setItem(row, 4, TimeCell(reaction.lastReview, now, kNever));
        reactionTable->setItem(row, 5, TimeCell(reaction.due, now, kNotDue));
        // Stability means something only after a first review; until then the cell shows a dash
        // and its key sorts it below every number.
        reactionTable->setItem(
            row, 6,
            new NumberItem(reviewed ? QStringLiteral("%1 days").arg(reaction.stability, 0, 'f', 1)
                                    : QStringLiteral("-"),
                           reviewed ? reaction.stability : kNever));
        ++row;
    }
    // Sorting is switched on once the rows are in, or each new cell would move its row.
    reactionTable->setSortingEnabled(true);
    // Column 0 holds plain items, so the table opens in the text order of the names.
    reactionTable->sortByColumn(0, Qt::AscendingOrder);
}

void ProgressDialog::CmOk() {
    // Starting from a copy of the current settings keeps the values this dialog has no field for.
    StudySettings changed = study.Settings();
    changed.desiredRetention = retention->value();
    changed.newPerDay = newPerDay->value();
    // Unchanged settings skip the write altogether. If the write fails, the dialog stays open with
    // the typed values, so the student can try again or cancel.
    if (changed != study.Settings() && !study.ChangeSettings(changed)) {
        ShowMessageBox(this, "The study settings could not be written to kalv_study.ini.",
                       "Progress", MsgIcon::Error);
        return;
    }
    accept();
}
