// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QIcon>
#include <QString>
#include <QStyledItemDelegate>

// What the latest batch made of a list entry, as its row shows it; unmarked before any batch
// and for entries added since.
enum class RowState { Unmarked, Waiting, Converting, Done, Failed, Skipped };

// The word a row shows before its path ("failed"); empty when unmarked.
QString RowStateWord(RowState state);
// A small picture of the state, whose shape alone tells it (a ring, a play mark, a tick, a
// cross, a dash), so the marks read without their colours.
QIcon RowStateIcon(RowState state);

// Draws a marked row as its icon, its state's word and its path; the path stays the entry's text.
class RowStateDelegate : public QStyledItemDelegate {
public:
    using QStyledItemDelegate::QStyledItemDelegate;

protected:
    void initStyleOption(QStyleOptionViewItem* option, const QModelIndex& index) const override;
};
