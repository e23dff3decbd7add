#include "cli/DryRun.h"

#include "convert/GetBitrate.h"
#include "convert/LowBitrateSampleRate.h"
#include "convert/Mp3StreamFormat.h"
#include "convert/OutputNames.h"
#include "convert/SoxCommandLine.h"
#include "convert/WorkingFiles.h"
#include "platform/PathUtils.h"

#include <QRegularExpression>
#include <QStandardPaths>

#include <optional>

namespace {
const QString Mp3Extension = QStringLiteral(".mp3");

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
    const QString resultFolder = ResultFolder(input, controls.SaveToFolderSelected(), controls.OutputFolderText());
    QString bitRate;
    if (controls.BitrateIndex() > 0)
        bitRate = GetBitrateCombo(controls.BitrateText(), input, progress, dialogs);
    // Two hand-over files, the first stage's result and the latest result, named in the order
    // the batch names them; the input's own rate is probed after that.
    const QString folder = FolderOfPath(OutputPath(resultFolder, input));
    QStringList working;
    for (int i = 0; i < 4; ++i)
        working.append(NewWorkingPath(folder, Mp3Extension));
    if (bitRate.isEmpty())
        bitRate = GetBitrateOfMP3(input, progress, dialogs);
    std::optional<int> sampleRate;
    if (const std::optional<Mp3StreamFormat> format = ReadMp3StreamFormat(input))
        sampleRate = LowBitrateSampleRate(bitRate.toInt(), format->sampleRate, format->channels);
    const QString sox = QStandardPaths::findExecutable(QStringLiteral("sox"));

    QList<QStringList> runs;
    QString source = input;
    const auto stage = [&](const QString& effect, int amount, bool lastStage) {
        const std::array<QStringList, 2> passes = PassArguments(effect, amount);
        if (!passes[0].isEmpty()) {
            runs.append(QStringList{sox} + SoxPassArguments(source, bitRate, working.at(0), passes[0]));
            source = working.at(1);
        }
        runs.append(QStringList{sox} + SoxPassArguments(source, bitRate, working.at(3), passes[1],
                                                         lastStage ? sampleRate : std::nullopt));
        // A later stage works on this stage's result, moved aside.
        source = working.at(2);
    };
    const int bass = controls.BassAmount();
    const int treble = controls.TrebleAmount();
    if (bass != 0)
        stage(BassEffect, bass, treble == 0);
    if (treble != 0)
        stage(TrebleEffect, treble, true);
    return runs;
}

QString ShellQuoted(const QStringList& words)
{
    QStringList quoted;
    for (const QString& word : words)
        quoted.append(ShellWord(word));
    return quoted.join(u' ');
}
