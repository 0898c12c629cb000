#include "platform/gui/Spoken.h"

#include <QAccessibleWidget>

namespace {

constexpr const char* kRoleProperty = "accessibleRole";

// Asked for each class of an object, most derived first: only the object's own class
// takes the role, so that no interface of a Qt base class is replaced.
QAccessibleInterface* RoleFactory(const QString& className, QObject* object) {
    if (!object || !object->isWidgetType() ||
        className != QLatin1String(object->metaObject()->className()))
        return nullptr;
    const QVariant role = object->property(kRoleProperty);
    if (!role.isValid())
        return nullptr;
    return new QAccessibleWidget(static_cast<QWidget*>(object),
                                 static_cast<QAccessible::Role>(role.toInt()));
}

} // namespace

void SetAccessibleRole(QWidget* widget, QAccessible::Role role) {
    static const bool installed = [] {
        QAccessible::installFactory(RoleFactory);
        return true;
    }();
    (void)installed;
    widget->setProperty(kRoleProperty, static_cast<int>(role));
}

void Say(QWidget* widget, const QString& name, const QString& description) {
    // Qt tells a screen reader of every text set, changed or not; only changes are set.
    if (widget->accessibleName() != name)
        widget->setAccessibleName(name);
    if (widget->accessibleDescription() != description)
        widget->setAccessibleDescription(description);
}

SpokenPart::SpokenPart(QWidget* parent, QAccessible::Role role, const QString& objectName)
    : QWidget(parent) {
    setObjectName(objectName);
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setFocusPolicy(Qt::NoFocus);
    SetAccessibleRole(this, role);
}
