// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/AccessibleWindow.h"

#include <QAbstractItemView>
#include <QAccessibleWidget>
#include <QComboBox>
#include <QLineEdit>
#include <QProgressBar>

namespace {
// The factory reads these property names on a widget to choose which interface to build for it.
// Each public function below sets one of them to true.
const char* const KeptOut = "keptOutOfAccessibility";
const char* const HoldsKeptOut = "holdsKeptOutOfAccessibility";
const char* const NamedBox = "namedComboBox";
const char* const CaptionedBar = "captionedProgressBar";

// True only for an interface whose object carries the kept-out mark. A null interface, or one with
// no object, counts as not kept out.
bool IsKeptOut(const QAccessibleInterface* interface)
{
    return interface && interface->object() && interface->object()->property(KeptOut).toBool();
}

// A widget without its kept-out children.
class WidgetWithoutKeptOut : public QAccessibleWidget {
public:
    using QAccessibleWidget::QAccessibleWidget;

    // childCount, child and indexOfChild all read the same filtered list, so their indexes agree.
    // With base children A, B (kept out) and C, the list is A, C: child(1) is C and
    // indexOfChild(C) is 1. An index outside the list gives null, and a child not in it, including
    // a kept-out one, gives -1.
    int childCount() const override { return int(Children().size()); }

    QAccessibleInterface* child(int index) const override { return Children().value(index); }

    int indexOfChild(const QAccessibleInterface* child) const override
    {
        return int(Children().indexOf(const_cast<QAccessibleInterface*>(child)));
    }

    // A kept-out focus holder is hidden here, so assistive technology is told that no child has
    // the focus rather than being told about the holder.
    QAccessibleInterface* focusChild() const override
    {
        QAccessibleInterface* focused = QAccessibleWidget::focusChild();
        return IsKeptOut(focused) ? nullptr : focused;
    }

private:
    // Rebuilt on every call from the base class's children, so children added or marked later are
    // filtered without any cached state.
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
    // NoRole, empty text and no children leave assistive technology nothing to announce.
    explicit KeptOutWidget(QWidget* widget) : QAccessibleWidget(widget, QAccessible::NoRole) {}

    QString text(QAccessible::Text) const override { return {}; }

    // A fresh state with only invisible and offscreen set, so no focusable or focused flag is
    // passed on.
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

// A combo box named by its accessible name, its text being its value. Its children are its
// list of entries and, when it takes typed text, its text field, which has the focus.
class NamedComboBox : public QAccessibleWidget {
public:
    explicit NamedComboBox(QWidget* widget) : QAccessibleWidget(widget, QAccessible::ComboBox) {}

    // Only the value is replaced, by the current text. The name still comes from the base class,
    // which reads the accessible name that NameComboBox sets.
    QString text(QAccessible::Text kind) const override
    {
        if (kind == QAccessible::Value)
            return Box()->currentText();
        return QAccessibleWidget::text(kind);
    }

    // expanded follows whether the drop-down view is shown, and editable follows whether the box
    // takes typed text.
    QAccessible::State state() const override
    {
        QAccessible::State state = QAccessibleWidget::state();
        state.expandable = true;
        state.expanded = Box()->view()->isVisible();
        state.editable = Box()->isEditable();
        return state;
    }

    // The view is always child 0; an editable box adds its line edit as child 1.
    int childCount() const override { return int(Parts().size()); }

    QAccessibleInterface* child(int index) const override
    {
        return QAccessible::queryAccessibleInterface(Parts().value(index));
    }

    // The child's object is matched, as a widget, against the same parts, so an interface for
    // anything else gives -1.
    int indexOfChild(const QAccessibleInterface* child) const override
    {
        return int(Parts().indexOf(qobject_cast<QWidget*>(child->object())));
    }

    // An editable box names its line edit as the focus child, since that field holds the typing
    // focus.
    QAccessibleInterface* focusChild() const override
    {
        if (Box()->isEditable())
            return QAccessible::queryAccessibleInterface(Box()->lineEdit());
        return QAccessibleWidget::focusChild();
    }

    // The added show-menu action is answered in doAction by opening the popup; every other action
    // goes to the base class.
    QStringList actionNames() const override { return QAccessibleWidget::actionNames() << showMenuAction(); }

    void doAction(const QString& action) override
    {
        if (action == showMenuAction())
            Box()->showPopup();
        else
            QAccessibleWidget::doAction(action);
    }

private:
    QComboBox* Box() const { return static_cast<QComboBox*>(widget()); }

    QList<QWidget*> Parts() const
    {
        QList<QWidget*> parts{Box()->view()};
        if (Box()->isEditable())
            parts.append(Box()->lineEdit());
        return parts;
    }
};

// A progress bar whose caption is its description and whose share done is its value.
class CaptionedProgressBar : public QAccessibleWidget, public QAccessibleValueInterface {
public:
    explicit CaptionedProgressBar(QWidget* widget) : QAccessibleWidget(widget, QAccessible::ProgressBar) {}

    // The description is the bar's text(), which for CaptionProgressBar is its caption. The value
    // is the share done as a percentage, such as "37%".
    QString text(QAccessible::Text kind) const override
    {
        if (kind == QAccessible::Description)
            return Bar()->text();
        if (kind == QAccessible::Value)
            return QStringLiteral("%1%").arg(ShareDone());
        return QAccessibleWidget::text(kind);
    }

    // Handing out the value interface lets assistive technology read the raw value, minimum and
    // maximum. setCurrentValue does nothing, so the value cannot be set this way.
    void* interface_cast(QAccessible::InterfaceType type) override
    {
        if (type == QAccessible::ValueInterface)
            return static_cast<QAccessibleValueInterface*>(this);
        return QAccessibleWidget::interface_cast(type);
    }

    QVariant currentValue() const override { return Bar()->value(); }
    void setCurrentValue(const QVariant&) override {}
    QVariant maximumValue() const override { return Bar()->maximum(); }
    QVariant minimumValue() const override { return Bar()->minimum(); }
    QVariant minimumStepSize() const override { return 0; }

private:
    QProgressBar* Bar() const { return static_cast<QProgressBar*>(widget()); }

    // The share is measured within the bar's range. With range 0..100 and value 37 it is 37; with
    // range 20..70 and value 45 it is round(100 × 25 / 50) = 50. An empty or reversed range gives
    // 0 and so never divides by zero.
    int ShareDone() const
    {
        const int span = Bar()->maximum() - Bar()->minimum();
        return span > 0 ? qRound(100.0 * (Bar()->value() - Bar()->minimum()) / span) : 0;
    }
};

// Qt asks this factory for each object's interface; null leaves Qt its own. The checks run in
// order, so the kept-out mark wins over any other mark on the same widget. A combo-box or bar mark
// on a widget of another type falls through to null.
QAccessibleInterface* Factory(const QString&, QObject* object)
{
    auto* widget = qobject_cast<QWidget*>(object);
    if (!widget)
        return nullptr;
    if (widget->property(KeptOut).toBool())
        return new KeptOutWidget(widget);
    if (widget->property(HoldsKeptOut).toBool())
        return new WidgetWithoutKeptOut(widget);
    if (widget->property(NamedBox).toBool() && qobject_cast<QComboBox*>(widget))
        return new NamedComboBox(widget);
    if (widget->property(CaptionedBar).toBool() && qobject_cast<QProgressBar*>(widget))
        return new CaptionedProgressBar(widget);
    return nullptr;
}

// Marks `widget` for the factory. Widgets announce their first texts as they are built, which
// makes and keeps their interface; one made before the mark is dropped, to be made afresh.
template <typename Interface>
void Mark(QWidget* widget, const char* mark)
{
    // A function-local static, initialised by the lambda, installs the factory on the first mark
    // only.
    static const bool installed = [] {
        QAccessible::installFactory(Factory);
        return true;
    }();
    Q_UNUSED(installed);
    widget->setProperty(mark, true);
    // Qt keeps an interface once it has made one and would not ask the factory again. An existing
    // one that is not of the kind this mark needs is deleted, so the next query goes through the
    // factory.
    QAccessibleInterface* interface = QAccessible::queryAccessibleInterface(widget);
    if (interface && !dynamic_cast<Interface*>(interface))
        QAccessible::deleteAccessibleInterface(QAccessible::uniqueId(interface));
}
}  // namespace

// The parent is marked too, so that it drops the widget from its children and its focus. A widget
// without a parent gets only its own mark.
void KeepOutOfAccessibility(QWidget* widget)
{
    Mark<KeptOutWidget>(widget, KeptOut);
    if (QWidget* parent = widget->parentWidget())
        Mark<WidgetWithoutKeptOut>(parent, HoldsKeptOut);
}

// Setting the name may already make a plain interface as Qt announces the change; Mark then drops
// it, so the named kind is built next.
void NameComboBox(QComboBox* box, const QString& name)
{
    box->setAccessibleName(name);
    Mark<NamedComboBox>(box, NamedBox);
}

void DescribeProgressByCaption(QProgressBar* bar, const QString& name)
{
    bar->setAccessibleName(name);
    Mark<CaptionedProgressBar>(bar, CaptionedBar);
}

// After this event, a query for the bar's description reaches CaptionedProgressBar, which answers
// with the current caption.
void AnnounceCaption(QProgressBar* bar)
{
    QAccessibleEvent event(bar, QAccessible::DescriptionChanged);
    QAccessible::updateAccessibility(&event);
}
