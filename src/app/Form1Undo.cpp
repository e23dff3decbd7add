// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/Form1.h"
#include "app/Sentence.h"
#include "batch/BatchJournal.h"
#include "batch/BatchUndo.h"
#include "batch/RoomForOriginals.h"
#include "frontend/ApplicationErrorBox.h"
#include "frontend/ClosingMessage.h"
#include "frontend/FileInFolder.h"
#include "platform/PathUtils.h"
#include "settings/SettingConversion.h"
#include "settings/SettingsStore.h"

#include <QAction>
#include <QCheckBox>

void Form1::LoadKeepOriginals()
{
    // With no stored setting, "1" applies, so the box is ticked.
    keepOriginalsBox_->setChecked(ToTruthValue(GetSetting(SettingKey::KeepOriginals, QStringLiteral("1"))));
}

bool Form1::ConfirmKeepingOriginals(ConversionRequest& request)
{
    // Asks nothing unless originals are replaced in place and kept, and the request's choices
    // raise no refusal.
    if (!request.inPlace || !request.keepOriginals || !RefusalOfChoices(request).isEmpty())
        return true;
    const QStringList obstacles = ObstaclesToKeepingOriginals(request);
    if (obstacles.isEmpty())
        return true;
    // Each obstacle becomes a sentence on a line of its own. The lone '\r' separators become line
    // breaks when the dialog shows the text.
    QStringList sentences;
    for (const QString& obstacle : obstacles)
        sentences.append(AsSentence(obstacle));
    // Declining keeps the request unchanged and returns false. Agreeing clears keepOriginals, so
    // the conversion goes ahead without the Trash.
    if (!dialogs_.AskYesNo(applicationTitle_, sentences.join(u'\r') + QStringLiteral("\r\rReplace the originals "
                                                                                      "without keeping them in the Trash?")))
        return false;
    request.keepOriginals = false;
    return true;
}

void Form1::UndoBatch(const QString& id)
{
    // An undo is ignored while a conversion runs.
    if (IsConverting())
        return;
    SetBusyPointer(true);
    const UndoOutcome outcome = ::UndoBatch(BatchJournal::DefaultFolder(), id);
    SetBusyPointer(false);
    // A refusal is shown alone and nothing was undone.
    if (!outcome.refusal.isEmpty()) {
        dialogs_.ShowMessage(applicationTitle_, AsSentence(outcome.refusal), Dialogs::Icon::None);
        return;
    }
    QStringList left;
    for (const UndoneFile& file : outcome.files)
        if (!file.restored)
            left.append(FileInFolder(file.path) + QStringLiteral(": ") + file.reason);
    QStringList details;
    if (!left.isEmpty())
        details.append(QStringLiteral("Left as they are:\n") + left.join(u'\n'));
    for (const QString& line : outcome.ignoredRecordLines)
        details.append(AsSentence(IgnoredRecordLineText(line)));
    // Shows, for example, "Undone: 3 of 5 files." The report with details opens, as a warning,
    // only when some file was left or some record line was ignored.
    const QString summary =
        QStringLiteral("Undone: %1 of %2 files.").arg(outcome.RestoredCount()).arg(outcome.files.size());
    if (details.isEmpty())
        dialogs_.ShowMessage(applicationTitle_, summary, Dialogs::Icon::None);
    else
        dialogs_.ShowReport(applicationTitle_, summary, details.join(QStringLiteral("\n\n")), Dialogs::Icon::Warning);
}
