// SPDX-License-Identifier: GPL-3.0-or-later
#include "filelist/FileListView.h"

#include "filelist/BusyPointer.h"
#include "platform/ApplicationError.h"
#include "platform/NativeNames.h"

#include <QDropEvent>
#include <QHeaderView>
#include <QKeyEvent>
#include <QMimeData>
#include <QUrl>

namespace {
// The dropped paths when the drag carries local files and nothing else; none otherwise.
QStringList LocalFilePaths(const QMimeData* data)
{
    QStringList paths;
    for (const QUrl& url : data->urls()) {
        if (!url.isLocalFile())
            return {};
        paths.append(LocalFileOfUrl(url));
    }
    return paths;
}

// The list only reads the dropped paths. It never answers that it took the files away, since
// a file manager removes files whose drop it was told was a move.
void AcceptWithoutMove(QDropEvent* event)
{
    for (const Qt::DropAction action : {Qt::CopyAction, Qt::LinkAction}) {
        if (event->possibleActions() & action) {
            event->setDropAction(action);
            event->accept();
            return;
        }
    }
    event->ignore();
}
}  // namespace

FileListView::FileListView(QWidget* parent) : QTreeWidget(parent)
{
    setRootIsDecorated(false);
    setUniformRowHeights(true);
    setColumnCount(1);
    // Ctrl and Shift pick several entries, for removing many at once.
    setSelectionMode(QAbstractItemView::ExtendedSelection);
    // A long path gives up its middle, so the file name at its end stays in view.
    setTextElideMode(Qt::ElideMiddle);
    setItemDelegate(new RowStateDelegate(this));
    // The column keeps its own width; the user widens it by dragging its divider.
    header()->setStretchLastSection(false);
    viewport()->setMouseTracking(true);
    setAcceptDrops(true);
    viewport()->setAcceptDrops(true);
}

int FileListView::Count() const
{
    return topLevelItemCount();
}

QString FileListView::ItemText(int index) const
{
    if (index < 1 || index > Count())
        throw ApplicationError(ErrorText::SubscriptOutOfRange);
    return topLevelItem(index - 1)->text(0);
}

void FileListView::Append(const QString& path)
{
    auto* item = new QTreeWidgetItem(QStringList{path});
    addTopLevelItem(item);
}

bool FileListView::ListContains(const QString& text) const
{
    bool found = false;
    const int count = Count();
    for (int i = 0; i < count; ++i)
        found = found || topLevelItem(i)->text(0) == text;
    return found;
}

void FileListView::Clear()
{
    clear();
}

void FileListView::RemoveSelected()
{
    qDeleteAll(selectedItems());
}

bool FileListView::EditsRefused() const
{
    return busy_ && busy_->IsBusy();
}

void FileListView::focusInEvent(QFocusEvent* event)
{
    if (currentWhenLeft_.isValid() && !currentIndex().isValid())
        selectionModel()->setCurrentIndex(currentWhenLeft_, QItemSelectionModel::NoUpdate);
    QTreeWidget::focusInEvent(event);
}

void FileListView::focusOutEvent(QFocusEvent* event)
{
    currentWhenLeft_ = QPersistentModelIndex(currentIndex());
    selectionModel()->setCurrentIndex(QModelIndex(), QItemSelectionModel::NoUpdate);
    QTreeWidget::focusOutEvent(event);
}

void FileListView::keyPressEvent(QKeyEvent* event)
{
    const bool ctrlOnly = (event->modifiers() & ~Qt::KeypadModifier) == Qt::ControlModifier;
    if (event->key() == Qt::Key_Delete)
        emit RemoveSelectedRequested();
    else if (ctrlOnly && event->key() == Qt::Key_Up)
        MoveSelected(-1);
    else if (ctrlOnly && event->key() == Qt::Key_Down)
        MoveSelected(+1);
    else
        QTreeWidget::keyPressEvent(event);
}

void FileListView::mouseDoubleClickEvent(QMouseEvent* event)
{
    QTreeWidget::mouseDoubleClickEvent(event);
    emit RemoveSelectedRequested();
}

void FileListView::dragEnterEvent(QDragEnterEvent* event)
{
    dragMoveEvent(event);
}

void FileListView::dragMoveEvent(QDragMoveEvent* event)
{
    if (EditsRefused() || LocalFilePaths(event->mimeData()).isEmpty())
        event->ignore();
    else
        AcceptWithoutMove(event);
}

void FileListView::dropEvent(QDropEvent* event)
{
    const QStringList paths = LocalFilePaths(event->mimeData());
    AcceptWithoutMove(event);
    if (!paths.isEmpty() && event->isAccepted())
        emit PathsDropped(paths);
    else
        event->ignore();
}
