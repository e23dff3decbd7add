#include "filelist/FileListView.h"

#include "platform/ApplicationError.h"

FileListView::FileListView(QWidget* parent) : QTreeWidget(parent)
{
    setRootIsDecorated(false);
    setUniformRowHeights(true);
    setColumnCount(1);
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
