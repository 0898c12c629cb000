#pragma once

#include <QAccessible>
#include <QString>
#include <QWidget>

// The role a screen reader announces for `widget`, in place of the one Qt gives its
// class. Set before anything asks for the widget's accessible interface (in its
// constructor): the interface is made once and kept.
void SetAccessibleRole(QWidget* widget, QAccessible::Role role);

// What a screen reader is told of a part hidden under its cover.
inline constexpr const char* kCoveredWords = "covered";

// Gives `widget` the words a screen reader reads; it is told of those that changed.
void Say(QWidget* widget, const QString& name, const QString& description = {});

// A part of a window that the window paints itself (a text, a picture): an empty child
// over it that paints nothing and takes no clicks, for a screen reader to find the part.
class SpokenPart final : public QWidget {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(SpokenPart)

public:
    SpokenPart(QWidget* parent, QAccessible::Role role, const QString& objectName);
};
