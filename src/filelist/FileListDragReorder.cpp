// SPDX-License-Identifier: GPL-3.0-or-later
#include "filelist/FileListView.h"

#include <QMouseEvent>
#include <QPixmap>

namespace {
// Fixed positions on the screen, whatever the window's place: above the first the entry
// before the hovered one is scrolled into view, from the second on the entry after it.
constexpr qreal ScrollUpAboveScreenY = 305;
constexpr qreal ScrollDownFromScreenY = 365;
}  // namespace

void FileListView::mousePressEvent(QMouseEvent* event)
{
    QTreeWidget::mousePressEvent(event);
    mouseIsDown_ = true;
    // A press with Ctrl or Shift picks entries; a plain press on an entry begins its drag.
    QTreeWidgetItem* const pressed = itemAt(event->position().toPoint());
    if (pressed && !(event->modifiers() & (Qt::ControlModifier | Qt::ShiftModifier)))
        BeginDrag(pressed);
}

void FileListView::BeginDrag(QTreeWidgetItem* pressed)
{
    const QPixmap image(dragCursorFile_);
    viewport()->setCursor(image.isNull() ? QCursor(Qt::ArrowCursor) : QCursor(image));
    dragItem_ = QPersistentModelIndex(indexFromItem(pressed));
}

void FileListView::mouseMoveEvent(QMouseEvent* event)
{
    if (!mouseIsDown_) {
        QTreeWidget::mouseMoveEvent(event);
        return;
    }
    DragStep(event->position().toPoint(), event->globalPosition().y());
}

void FileListView::DragStep(const QPoint& position, qreal screenY)
{
    QTreeWidgetItem* const hoverItem = itemAt(position);
    QTreeWidgetItem* const dragItem = dragItem_.isValid() ? itemFromIndex(dragItem_) : nullptr;
    if (EditsRefused() || !dragItem || !hoverItem || dragItem->text(0) == hoverItem->text(0))
        return;
    const QString draggedText = dragItem->text(0);
    dragItem->setText(0, hoverItem->text(0));
    hoverItem->setText(0, draggedText);
    setCurrentItem(hoverItem);
    dragItem_ = QPersistentModelIndex(indexFromItem(hoverItem));
    ScrollNear(indexOfTopLevelItem(hoverItem) + 1, screenY);
}

void FileListView::ScrollNear(int index, qreal screenY)
{
    if (screenY < ScrollUpAboveScreenY && index - 1 >= 1)
        scrollToItem(topLevelItem(index - 2));
    else if (screenY >= ScrollDownFromScreenY && index + 1 <= Count())
        scrollToItem(topLevelItem(index));
}

void FileListView::mouseReleaseEvent(QMouseEvent* event)
{
    QTreeWidget::mouseReleaseEvent(event);
    mouseIsDown_ = false;
    viewport()->unsetCursor();
}
