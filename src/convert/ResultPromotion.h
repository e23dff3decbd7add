#pragma once

#include <QString>
#include <QStringList>

// A converted file that waits under its working name for the name the user sees.
struct ConvertedFile {
    QString inputPath;
    QString workingFile;
    QString outputPath;      // the output name, or the numbered name kept when the input cannot be replaced
    bool replacesInput = false;
};

// Checks the working file and gives it its name: it must hold audio, take the input's tags
// without losing any of that audio, and last as long as its input (a result that does not may
// stand beside its input, never in its place). It is written through to the disk before and
// after it takes its name, with the input's owner, permissions and extended attributes when it
// replaces the input. Returns why the file could not be converted, else an empty text; what went
// wrong without failing the file is appended to `problems`.
QString PromoteResult(const ConvertedFile& file, QStringList& problems);

// Why writing `path` failed: that its folder's disk is full when it has run out of room there
// (sox then says only that it could not open or write a file), else `reason`.
QString ReasonOrFullDisk(const QString& reason, const QString& path);
