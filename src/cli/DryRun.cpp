#include "cli/DryRun.h"

#include "convert/GetBitrate.h"
#include "convert/OutputNames.h"
#include "convert/PassPlan.h"
#include "convert/UnnamableInput.h"
#include "platform/ApplicationError.h"
#include "platform/PathUtils.h"

#include <QRegularExpression>
#include <QStandardPaths>

#include <optional>

namespace {
QString ShellWord(const QString& word)
{
    static const QRegularExpression plain(QStringLiteral("^[A-Za-z0-9_@%+=:,./-]+$"));
    if (plain.match(word).hasMatch())
        return word;
    return u'\'' + QString(word).replace(u'\'', QStringLiteral("'\\''")) + u'\'';
}
}  // namespace

QList<QStringList> PlannedSoxRuns(const BatchControls& controls, int index, BatchProgress& progress, Dialogs& dialogs)
{
    const QString input = controls.FileText(index);
    if (const QString reason = UnnamableInputReason(input); !reason.isEmpty())
        throw ApplicationError(reason);
    const QString resultFolder = ResultFolder(input, controls.SaveToFolderSelected(), controls.OutputFolderText());
    QString bitRate;
    if (controls.BitrateIndex() > 0)
        bitRate = GetBitrateCombo(controls.BitrateText(), input, progress, dialogs);
    // Two hand-over files, the first stage's result and the MP3 result, named in the order the
    // batch names them; the input's own rate is probed after that.
    const QString folder = FolderOfPath(OutputPath(resultFolder, input));
    const WorkingNames working = NewWorkingNames(folder);
    if (bitRate.isEmpty())
        bitRate = GetBitrateOfMP3(input, progress, dialogs);
    const std::optional<int> sampleRate = ResultSampleRate(input, bitRate);
    const QString sox = QStandardPaths::findExecutable(QStringLiteral("sox"));

    QList<QStringList> runs;
    for (const PlannedPass& pass : PlanPasses(input, controls.BassAmount(), controls.TrebleAmount(),
                                              working))
        runs.append(QStringList{sox} + PassSoxArguments(pass, bitRate, sampleRate));
    return runs;
}

QString ShellQuoted(const QStringList& words)
{
    QStringList quoted;
    for (const QString& word : words)
        quoted.append(ShellWord(word));
    return quoted.join(u' ');
}
