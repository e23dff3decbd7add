// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "filelist/RowState.h"

#include <QList>
#include <QPersistentModelIndex>
#include <QTreeWidget>

class BusyPointer;

// The list of input files: one column, each entry's text the full path of one input file,
// in conversion order. Entries are addressed by a 1-based index.
class FileListView : public QTreeWidget {
    Q_OBJECT

public:
    explicit FileListView(QWidget* parent = nullptr);

    int Count() const;
    // The text of entry `index` (1-based); throws ApplicationError past the end.
    QString ItemText(int index) const;
    void Append(const QString& path);
    bool ListContains(const QString& text) const;
    void Clear();
    // Removes every selected entry.
    void RemoveSelected();
    // Moves every selected entry one place up (-1) or down (+1), past the next entry that is not
    // selected; they stay selected, and the current entry moves with them. Refused while busy.
    void MoveSelected(int step);
    // Marks entry `index` (1-based) with what a batch made of it; `note` says more (why it
    // failed) as its tooltip. Its row reads to assistive technology as it shows: the state's
    // word and the path, with the note as its description.
    void MarkRow(int index, RowState state, const QString& note = {});
    RowState RowStateAt(int index) const;
    static RowState RowStateOf(const QModelIndex& index);
    // The entries marked `state`, by their 1-based index, first to last.
    QList<int> RowsIn(RowState state) const;
    // Removes the entries marked `state`.
    void RemoveRowsIn(RowState state);
    // While `busy` shows the hourglass, entries are neither dragged nor dropped onto the list.
    void RefuseEditsWhileBusy(const BusyPointer& busy) { busy_ = &busy; }
    // The pointer image shown over the list while an entry is dragged; the arrow when the
    // file is missing.
    void SetDragCursorFile(const QString& path) { dragCursorFile_ = path; }

signals:
    // The Delete key or a double-click asks to remove the selected entries.
    void RemoveSelectedRequested();
    // Local files and folders dropped onto the list, in the order the drag lists them.
    void PathsDropped(const QStringList& paths);

protected:
    // The current entry reads as focused to assistive technology, so the list keeps one only
    // while it has the focus, and finds it again when the focus comes back.
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    // Drag reorder: the pressed entry's text travels with the pointer, one swap per step.
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dragMoveEvent(QDragMoveEvent* event) override;
    void dropEvent(QDropEvent* event) override;

private:
    bool EditsRefused() const;
    void BeginDrag(QTreeWidgetItem* pressed);
    void DragStep(const QPoint& position, qreal screenY);
    void ScrollNear(int index, qreal screenY);

    const BusyPointer* busy_ = nullptr;
    bool mouseIsDown_ = false;
    // Follows the dragged text; invalid once its entry is removed or the list is cleared.
    QPersistentModelIndex dragItem_;
    QString dragCursorFile_;
    QPersistentModelIndex currentWhenLeft_;
};
