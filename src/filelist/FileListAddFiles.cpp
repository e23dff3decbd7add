// SPDX-License-Identifier: GPL-3.0-or-later
#include "filelist/FileListCommands.h"

#include "filelist/BusyPointer.h"
#include "filelist/FileListView.h"
#include "frontend/ApplicationErrorBox.h"
#include "platform/PathUtils.h"
#include "settings/SettingsStore.h"

#include <QFileInfo>

namespace {
// What the selected names may take together, as the dialog's answer holds them.
constexpr qsizetype SelectedNamesCapacity = 30000;

const QString TooManyFilesText = QStringLiteral(
    "You've selected too many files to add.\r\rPlease try adding via the \"Add All\" button.");

// The folder the dialog reports for a chosen file: without a trailing "/", except the root.
QString SelectedFolder(const QString& path)
{
    return QFileInfo(path).path();
}

// The dialog's answer for the selection: the folder, then each name after a separator.
qsizetype SelectedNamesLength(const QStringList& paths)
{
    qsizetype length = SelectedFolder(paths.first()).size();
    for (const QString& path : paths)
        length += 1 + FileNameOfPath(path).size();
    return length;
}
}  // namespace

void FileListCommands::PushButton1_Click()
{
    if (busy_.IsBusy())
        return;
    NumberedProcedure procedure(ApplicationErrorBoxes(dialogs_, ErrorLocation::PushButton1_Click));
    QStringList chosen;
    procedure.Line(100, [&] {
        chosen = dialogs_.OpenFiles(QStringLiteral("Add File(s) - Hold Ctrl to select multiple files"),
                                    QStringLiteral("MP3 File (*.mp3)"), GetSetting(SettingKey::AddFilesFolder, QString()));
    });
    if (chosen.isEmpty())
        return;
    procedure.Line(101, [&] { SaveSetting(SettingKey::AddFilesFolder, SelectedFolder(chosen.first())); });
    if (SelectedNamesLength(chosen) > SelectedNamesCapacity) {
        dialogs_.ShowMessage(title_, TooManyFilesText, Dialogs::Icon::None);
        return;
    }
    if (chosen.size() == 1) {
        procedure.Line(102, [&] { list_.Append(chosen.first()); });
        return;
    }
    for (const QString& path : chosen)
        procedure.Line(104, [&] {
            list_.Append(CollapseBackslashes(SelectedFolder(path) + u'/' + FileNameOfPath(path)));
        });
}
