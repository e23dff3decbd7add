// SPDX-License-Identifier: GPL-3.0-or-later
#include "filelist/FileListView.h"

void FileListView::MoveSelected(int step)
{
    if (EditsRefused())
        return;
    QTreeWidgetItem* const current = currentItem();
    const int count = topLevelItemCount();
    // Taken against the direction of the move, so that a block of selected entries moves as one
    // and one already at the end stays there.
    for (int i = 0; i < count; ++i) {
        const int row = step < 0 ? i : count - 1 - i;
        const int target = row + step;
        if (target < 0 || target >= count || !topLevelItem(row)->isSelected() || topLevelItem(target)->isSelected())
            continue;
        QTreeWidgetItem* const moved = takeTopLevelItem(row);
        insertTopLevelItem(target, moved);
        moved->setSelected(true);
    }
    if (!current)
        return;
    setCurrentItem(current, 0, QItemSelectionModel::NoUpdate);
    scrollToItem(current);
}
