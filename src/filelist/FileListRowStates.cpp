// SPDX-License-Identifier: GPL-3.0-or-later
#include "filelist/FileListView.h"

#include "platform/ApplicationError.h"

#include <array>

namespace {
// The state is kept as an int in column 0 under a role of its own, beside the display text.
constexpr int StateRole = Qt::UserRole + 1;

const QIcon& IconOf(RowState state)
{
    // Built once, on the first call, in the enum's order, so a state's integer value is its index
    // here.
    static const std::array<QIcon, 6> icons{RowStateIcon(RowState::Unmarked), RowStateIcon(RowState::Waiting),
                                            RowStateIcon(RowState::Converting), RowStateIcon(RowState::Done),
                                            RowStateIcon(RowState::Failed), RowStateIcon(RowState::Skipped)};
    // at() throws std::out_of_range for an integer outside the six states.
    return icons.at(std::size_t(state));
}
}  // namespace

void FileListView::MarkRow(int index, RowState state, const QString& note)
{
    // Indexes are 1-based: for 3 entries, only 1 to 3 pass.
    if (index < 1 || index > Count())
        throw ApplicationError(ErrorText::SubscriptOutOfRange);
    QTreeWidgetItem* item = topLevelItem(index - 1);
    const QString word = RowStateWord(state);
    item->setData(0, StateRole, int(state));
    item->setIcon(0, IconOf(state));
    item->setToolTip(0, note);
    // An unmarked row has an empty word, so its accessible text is cleared rather than reading ":
    // path".
    item->setData(0, Qt::AccessibleTextRole, word.isEmpty() ? QString() : word + QStringLiteral(": ") + item->text(0));
    item->setData(0, Qt::AccessibleDescriptionRole, note);
}

RowState FileListView::RowStateAt(int index) const
{
    if (index < 1 || index > Count())
        throw ApplicationError(ErrorText::SubscriptOutOfRange);
    return RowStateOf(indexFromItem(topLevelItem(index - 1)));
}

RowState FileListView::RowStateOf(const QModelIndex& index)
{
    // A row never marked holds no data under StateRole; toInt() then gives 0, which is Unmarked,
    // the enum's first value.
    return RowState(index.data(StateRole).toInt());
}

QList<int> FileListView::RowsIn(RowState state) const
{
    QList<int> rows;
    // Count() is read on each pass, and RowStateAt's range check always holds here.
    for (int index = 1; index <= Count(); ++index)
        if (RowStateAt(index) == state)
            rows.append(index);
    return rows;
}

void FileListView::RemoveRowsIn(RowState state)
{
    const QList<int> rows = RowsIn(state);
    // Deleting from the last row back keeps the earlier rows' numbers valid: for rows 2 and 5, row
    // 5 goes first, then row 2 is still row 2.
    for (auto row = rows.crbegin(); row != rows.crend(); ++row)
        delete topLevelItem(*row - 1);
}
