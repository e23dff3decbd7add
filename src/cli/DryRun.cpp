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
    // Two hand-over files, the first stage's result and the MP3 result, named in the order the
    // batch names them; the input's own rate is probed after that.
    const QString folder = FolderOfPath(OutputPath(resultFolder, input));
    QStringList working;
    for (const QString& extension : {WorkingAudioExtension, WorkingAudioExtension, WorkingAudioExtension, Mp3Extension})
        working.append(NewWorkingPath(folder, extension));
    if (bitRate.isEmpty())
        bitRate = GetBitrateOfMP3(input, progress, dialogs);
    std::optional<int> sampleRate;
    if (const std::optional<Mp3StreamFormat> format = ReadMp3StreamFormat(input))
        sampleRate = LowBitrateSampleRate(bitRate.toInt(), format->sampleRate, format->channels);
    const QString sox = QStandardPaths::findExecutable(QStringLiteral("sox"));

    // Each pass as its source, target and effect; a stage leaves its result in the third working
    // file, where a second stage finds it.
    QList<QStringList> passes;
    const auto stage = [&](const QString& effect, int amount) {
        QString source = passes.isEmpty() ? input : working.at(2);
        const std::array<QStringList, 2> arguments = PassArguments(effect, amount);
        if (!arguments[0].isEmpty()) {
            passes.append(QStringList{source, working.at(0)} + arguments[0]);
            source = working.at(1);
        }
        passes.append(QStringList{source, working.at(2)} + arguments[1]);
    };
    if (controls.BassAmount() != 0)
        stage(BassEffect, controls.BassAmount());
    if (controls.TrebleAmount() != 0)
        stage(TrebleEffect, controls.TrebleAmount());

    // Only the last pass writes MP3.
    QList<QStringList> runs;
    for (qsizetype i = 0; i < passes.size(); ++i) {
        const QStringList& pass = passes.at(i);
        const QStringList effect = pass.mid(2);
        runs.append(QStringList{sox}
                    + (i == passes.size() - 1
                           ? SoxPassArguments(pass.at(0), bitRate, working.at(3), effect, PassOutput::Result, sampleRate)
                           : SoxPassArguments(pass.at(0), bitRate, pass.at(1), effect, PassOutput::Working)));
    }
    return runs;
}

QString ShellQuoted(const QStringList& words)
{
    QStringList quoted;
    for (const QString& word : words)
        quoted.append(ShellWord(word));
    return quoted.join(u' ');
}
