// SPDX-License-Identifier: GPL-3.0-or-later
#include "batch/BitrateEntries.h"
#include "frontend/ApplicationErrorBox.h"
#include "app/Form1.h"
#include "app/PointerFeedback.h"
#include "filelist/FileListView.h"
#include "filelist/SampleFiles.h"
#include "platform/PathUtils.h"
#include "settings/SettingConversion.h"
#include "settings/SettingsStore.h"

#include <QComboBox>
#include <QFile>
#include <QGroupBox>
#include <QIcon>
#include <QLineEdit>
#include <QPixmap>
#include <QRadioButton>
#include <QSignalBlocker>
#include <QSlider>

#include <optional>

namespace {
const QString ProductName = QStringLiteral("Brevanto");
constexpr qsizetype ApplicationTitleLimit = 40;
constexpr int ListColumnWidth = 467;  // 7000 twips
// The fingertip of the hand drawn in HAND-M.CUR.
constexpr int HandHotSpotX = 12;
constexpr int HandHotSpotY = 1;

// The product name without its last word, cut again while it is longer than the limit. A
// name of one word has nothing to cut and is the title itself.
QString ShortTitle(const QString& productName)
{
    QString title = productName;
    do {
        const qsizetype blank = title.lastIndexOf(u' ');
        if (blank < 0)
            return title;
        title.truncate(blank);
    } while (title.size() > ApplicationTitleLimit);
    return title;
}
}  // namespace

void Form1::Form_Load()
{
    NumberedProcedure procedure(ApplicationErrorBoxes(dialogs_, ErrorLocation::Form_Load));
    procedure.Line(100, [&] { ApplySkin(); });
    procedure.Line(102, [&] { setWindowTitle(ProductName); });
    procedure.Line(104, [&] { setWindowIcon(QIcon(programFolder_ + QStringLiteral("/brevanto.png"))); });
    procedure.Line(106, [&] {
        applicationTitle_ = ShortTitle(ProductName);
        fileListCommands_->SetTitle(applicationTitle_);
    });
    procedure.Line(108, [&] { LoadHandPointer(); });
    procedure.Line(110, [&] {
        if (GetSetting(SettingKey::Snapshot, QString()).isEmpty())
            SaveSampleSnapshot(programFolder_);
    });
    procedure.Line(112, [&] {
        fileList_->setHeaderLabels({QStringLiteral("MP3 File(s)")});
        fileList_->setColumnWidth(0, ListColumnWidth);
    });
    procedure.Line(114, [&] {
        const QString desktop = DesktopFolderPath();
        outputFolderBox_->setText(GetSetting(SettingKey::OutputFolder, desktop));
    });
    procedure.Line(116, [&] {
        bassSlider_->setValue(ToWholeNumber(GetSetting(SettingKey::Bass, QStringLiteral("0"))));
        RefreshBassCaption();
    });
    procedure.Line(118, [&] {
        trebleSlider_->setValue(ToWholeNumber(GetSetting(SettingKey::Treble, QStringLiteral("0"))));
        RefreshTrebleCaption();
    });
    procedure.Line(120, [&] { FillBitrateBox(); });
    procedure.Line(122, [&] { bitrateBox_->setEditText(GetSetting(SettingKey::Kbps, QStringLiteral("128 kbps"))); });
    std::optional<bool> storedOption1;
    std::optional<bool> storedOption2;
    procedure.Line(124, [&] {
        storedOption1 = ToTruthValue(GetSetting(SettingKey::Option1, QStringLiteral("1")));
        LoadOutputOption(saveToFolderOption_, *storedOption1);
    });
    procedure.Line(126, [&] {
        storedOption2 = ToTruthValue(GetSetting(SettingKey::Option2, QStringLiteral("0")));
        LoadOutputOption(saveBesideOriginalOption_, *storedOption2);
    });
    procedure.Line(128, [&] {
        // A stored pair that the window cannot show (both unselected) leaves the window's own
        // choice, which is then stored as any loaded choice is.
        const bool differs = (storedOption1 && *storedOption1 != saveToFolderOption_->isChecked())
                             || (storedOption2 && *storedOption2 != saveBesideOriginalOption_->isChecked());
        if (differs)
            OutputOption_Click();
        folderFrame_->setEnabled(saveToFolderOption_->isChecked());
    });
    procedure.Line(130, [&] { LoadKeepOriginals(); });
}

// An optional style sheet beside the program themes the window; without it the window
// stays white.
void Form1::ApplySkin()
{
    const QString path = programFolder_ + QStringLiteral("/x/o.cjs");
    if (!FileExists(path))
        return;
    skinned_ = true;
    ShowSystemColours();
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        throw ApplicationError(ErrorText::PathFileAccessError);
    setStyleSheet(QString::fromUtf8(file.readAll()));
}

void Form1::LoadHandPointer()
{
    const QString path = programFolder_ + QStringLiteral("/HAND-M.CUR");
    if (!FileExists(path))
        return;
    const QPixmap image(path);
    if (image.isNull())
        throw ApplicationError(ErrorText::InvalidPicture);
    pointerFeedback_->SetHand(QCursor(image, HandHotSpotX, HandHotSpotY));
}

// Filling the list selects no entry, so the stored text that start-up loads next is what
// the box shows and stores.
void Form1::FillBitrateBox()
{
    const QSignalBlocker blocker(bitrateBox_);
    bitrateBox_->addItems(BitrateEntries);
    bitrateBox_->setCurrentIndex(-1);
}

// Loading a value that changes the option runs its click handling. The selected option of
// the pair cannot be unselected by itself: selecting the other one does that.
void Form1::LoadOutputOption(QRadioButton* option, bool selected)
{
    if (option->isChecked() == selected)
        return;
    option->setChecked(selected);
    if (option->isChecked() == selected)
        OutputOption_Click();
}
