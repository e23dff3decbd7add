#include "app/AccessibleWindow.h"

#include <QAccessibleWidget>
#include <QWidget>

namespace {
const char* const KeptOut = "keptOutOfAccessibility";
const char* const HoldsKeptOut = "holdsKeptOutOfAccessibility";

bool IsKeptOut(const QAccessibleInterface* interface)
{
    return interface && interface->object() && interface->object()->property(KeptOut).toBool();
}

// A widget without its kept-out children.
class WidgetWithoutKeptOut : public QAccessibleWidget {
public:
    using QAccessibleWidget::QAccessibleWidget;

    int childCount() const override { return int(Children().size()); }

    QAccessibleInterface* child(int index) const override { return Children().value(index); }

    int indexOfChild(const QAccessibleInterface* child) const override
    {
        return int(Children().indexOf(const_cast<QAccessibleInterface*>(child)));
    }

    QAccessibleInterface* focusChild() const override
    {
        QAccessibleInterface* focused = QAccessibleWidget::focusChild();
        return IsKeptOut(focused) ? nullptr : focused;
    }

private:
    QList<QAccessibleInterface*> Children() const
    {
        QList<QAccessibleInterface*> children;
        for (int i = 0; i < QAccessibleWidget::childCount(); ++i) {
            QAccessibleInterface* child = QAccessibleWidget::child(i);
            if (child && !IsKeptOut(child))
                children.append(child);
        }
        return children;
    }
};

// A kept-out widget, should a focus change still ask about it: nothing to present.
class KeptOutWidget : public QAccessibleWidget {
public:
    explicit KeptOutWidget(QWidget* widget) : QAccessibleWidget(widget, QAccessible::NoRole) {}

    QString text(QAccessible::Text) const override { return {}; }

    QAccessible::State state() const override
    {
        QAccessible::State state;
        state.invisible = true;
        state.offscreen = true;
        return state;
    }

    int childCount() const override { return 0; }
    QAccessibleInterface* child(int) const override { return nullptr; }
};

QAccessibleInterface* Factory(const QString&, QObject* object)
{
    auto* widget = qobject_cast<QWidget*>(object);
    if (!widget)
        return nullptr;
    if (widget->property(KeptOut).toBool())
        return new KeptOutWidget(widget);
    if (widget->property(HoldsKeptOut).toBool())
        return new WidgetWithoutKeptOut(widget);
    return nullptr;
}

// Widgets announce their first texts as they are built, which makes and keeps their
// interface; one made before the widget was marked is dropped, to be made afresh.
template <typename Interface>
void RenewInterface(QWidget* widget)
{
    QAccessibleInterface* interface = QAccessible::queryAccessibleInterface(widget);
    if (interface && !dynamic_cast<Interface*>(interface))
        QAccessible::deleteAccessibleInterface(QAccessible::uniqueId(interface));
}
}  // namespace

void KeepOutOfAccessibility(QWidget* widget)
{
    static const bool installed = [] {
        QAccessible::installFactory(Factory);
        return true;
    }();
    Q_UNUSED(installed);
    widget->setProperty(KeptOut, true);
    RenewInterface<KeptOutWidget>(widget);
    if (QWidget* parent = widget->parentWidget()) {
        parent->setProperty(HoldsKeptOut, true);
        RenewInterface<WidgetWithoutKeptOut>(parent);
    }
}
