#pragma once

#include <QList>
#include <QString>

// What went wrong in a batch, for the closing message: "Done." alone when every file converted
// cleanly, else "Done." followed by the files concerned (not converted, converted with a problem,
// skipped), each with its reason, in the order of the list whatever order the files finished in.
class BatchOutcome {
public:
    // The file was not converted; no result of it stands under its output name.
    void AddFailure(int listIndex, const QString& inputPath, const QString& reason);
    // The file was converted, but something around it went wrong.
    void AddWarning(int listIndex, const QString& inputPath, const QString& reason);
    // The file was left as it is on purpose: it was converted already.
    void AddSkipped(int listIndex, const QString& inputPath, const QString& reason);

    QString ClosingMessage() const;

private:
    struct Entry {
        int listIndex;
        QString inputPath;
        QString reason;
    };
    static QString Section(const QString& heading, const QList<Entry>& entries);

    QList<Entry> failures_;
    QList<Entry> warnings_;
    QList<Entry> skipped_;
};

// What sox gave as the reason on its first "FAIL" line, or the empty text when it printed none.
// sox prints one when a write fails, and may still end with exit code 0.
QString SoxFailLine(const QByteArray& errorOutput);

// A tool's error output cut down to one line of reasonable length for the closing message.
QString ShortReason(const QByteArray& errorOutput, int exitCode);
