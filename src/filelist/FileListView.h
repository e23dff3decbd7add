#pragma once

#include <QTreeWidget>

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
};
