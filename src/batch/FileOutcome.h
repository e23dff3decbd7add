// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QMetaType>
#include <QString>
#include <QStringList>

// What a batch made of one listed file.
struct FileOutcome {
    enum class Kind { Converted, ConvertedWithProblems, Failed, Skipped };

    Kind kind = Kind::Converted;
    // Why it was not converted (Failed), or why it was left as it is on purpose (Skipped).
    QString reason;
    // What went wrong around the result: around a saved one (ConvertedWithProblems), or on the
    // way to a result that then failed its checks (Failed).
    QStringList problems;
    // Where the saved result stands (Converted, ConvertedWithProblems); empty otherwise.
    QString resultPath;

    static FileOutcome Saved(const QStringList& problems)
    {
        return {problems.isEmpty() ? Kind::Converted : Kind::ConvertedWithProblems, {}, problems, {}};
    }
    static FileOutcome Failure(const QString& reason, const QStringList& problems = {})
    {
        return {Kind::Failed, reason, problems, {}};
    }
    static FileOutcome Skip(const QString& reason) { return {Kind::Skipped, reason, {}, {}}; }
};
Q_DECLARE_METATYPE(FileOutcome)
