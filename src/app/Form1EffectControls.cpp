// SPDX-License-Identifier: GPL-3.0-or-later
#include "frontend/ApplicationErrorBox.h"
#include "app/BitrateValidator.h"
#include "app/Form1.h"
#include "batch/BitrateEntries.h"
#include "settings/SettingConversion.h"
#include "settings/SettingsStore.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSignalBlocker>
#include <QSlider>

#include <utility>

namespace {
// "Bass" at 0, "Bass Increase +6 dB" above, "Bass Decrease -6 dB" below.
QString AmountCaption(const QString& baseWord, int amount)
{
    if (amount > 0)
        return baseWord + QStringLiteral(" Increase +") + QString::number(amount) + QStringLiteral(" dB");
    if (amount < 0)
        return baseWord + QStringLiteral(" Decrease ") + QString::number(amount) + QStringLiteral(" dB");
    return baseWord;
}
}  // namespace

void Form1::ConnectEffectHandlers()
{
    // Every user movement of a slider (drag, key, wheel, click on the groove) triggers an
    // action; a value the program sets does not, so start-up refreshes the captions itself.
    connect(bassSlider_, &QSlider::actionTriggered, this, &Form1::RefreshBassCaption);
    connect(trebleSlider_, &QSlider::actionTriggered, this, &Form1::RefreshTrebleCaption);
    connect(bassSlider_, &QSlider::valueChanged, this, &Form1::Slider1_Change);
    connect(trebleSlider_, &QSlider::valueChanged, this, &Form1::Slider2_Change);

    // Typed text is taken as it stands, so no completion changes it behind the user's back;
    // only the start of a rate can be typed, and a box left with one gets the whole rate.
    bitrateBox_->setCompleter(nullptr);
    bitrateBox_->setValidator(new BitrateValidator(BitrateEntries, bitrateBox_));
    connect(bitrateBox_, &QComboBox::currentTextChanged, this, &Form1::Combo1_Change);
    connect(bitrateBox_, &QComboBox::activated, this, &Form1::Combo1_Click);

    connect(saveToFolderOption_, &QRadioButton::clicked, this, &Form1::OutputOption_Click);
    connect(saveBesideOriginalOption_, &QRadioButton::clicked, this, &Form1::OutputOption_Click);
    connect(keepOriginalsBox_, &QCheckBox::clicked, this, &Form1::Check1_Click);
    connect(outputFolderBox_, &QLineEdit::textChanged, this, &Form1::Text1_Change);
    connect(browseButton_, &QPushButton::clicked, this, &Form1::PushButton7_Click);
}

// The slider's position is what the user sees; during an action its value follows after.
void Form1::RefreshBassCaption()
{
    bassFrame_->setTitle(AmountCaption(BassCaption, bassSlider_->sliderPosition()));
}

void Form1::RefreshTrebleCaption()
{
    trebleFrame_->setTitle(AmountCaption(TrebleCaption, trebleSlider_->sliderPosition()));
}

void Form1::Slider1_Change()
{
    SaveChoice(SettingKey::Bass, QString::number(bassSlider_->value()));
}

void Form1::Slider2_Change()
{
    SaveChoice(SettingKey::Treble, QString::number(trebleSlider_->value()));
}

void Form1::Combo1_Change()
{
    SelectBitrateEntryMatchingText();
    SaveChoice(SettingKey::Kbps, bitrateBox_->currentText());
}

void Form1::Combo1_Click()
{
    SaveChoice(SettingKey::Kbps, bitrateBox_->currentText());
}

// The entry whose text equals the box's text is the selected one; a text that matches no
// entry leaves none selected. The text itself, and where the user is typing in it, stay.
void Form1::SelectBitrateEntryMatchingText()
{
    const QString text = bitrateBox_->currentText();
    const int entry = bitrateBox_->findText(text);
    if (entry == bitrateBox_->currentIndex())
        return;
    QLineEdit* edit = bitrateBox_->lineEdit();
    const int cursorPosition = edit->cursorPosition();
    const QSignalBlocker blockBox(bitrateBox_);
    const QSignalBlocker blockEdit(edit);
    bitrateBox_->setCurrentIndex(entry);
    edit->setText(text);
    edit->setCursorPosition(cursorPosition);
}

void Form1::OutputOption_Click()
{
    SaveChoice(SettingKey::Option1, TruthText(saveToFolderOption_->isChecked()));
    SaveChoice(SettingKey::Option2, TruthText(saveBesideOriginalOption_->isChecked()));
    folderFrame_->setEnabled(saveToFolderOption_->isChecked());
}

void Form1::Check1_Click()
{
    SaveChoice(SettingKey::KeepOriginals, TruthText(keepOriginalsBox_->isChecked()));
}

void Form1::Text1_Change()
{
    SaveChoice(SettingKey::OutputFolder, outputFolderBox_->text());
}

// The change handlers have no report of their own. The user is told once, not at every step
// of a slider's drag or every keystroke; after a save that succeeds, a new failure is told again.
void Form1::SaveChoice(const QString& key, const QString& value)
{
    try {
        SaveSetting(key, value);
        unsavedChoicesTold_ = false;
    } catch (const ApplicationError&) {
        if (std::exchange(unsavedChoicesTold_, true))
            return;
        dialogs_.ShowMessage(ApplicationTitle(),
                             QStringLiteral("Brevanto cannot save your choices, so it will not remember them next "
                                            "time: the settings file \"%1\" cannot be written.")
                                 .arg(SettingsFileName()),
                             Dialogs::Icon::Warning);
    }
}

void Form1::PushButton7_Click()
{
    NumberedProcedure procedure(ApplicationErrorBoxes(dialogs_, ErrorLocation::PushButton7_Click));
    QString chosen;
    procedure.Line(100, [&] { lastBrowseFolder_ = GetSetting(SettingKey::LastFolderDot, QString()); });
    procedure.Line(102, [&] { chosen = dialogs_.BrowseForFolder(QStringLiteral("Please select folder:"), lastBrowseFolder_); });
    if (chosen.isEmpty())
        return;
    procedure.Line(104, [&] { lastBrowseFolder_ = chosen; });
    procedure.Line(106, [&] { SaveSetting(SettingKey::LastFolderDot, chosen); });
    procedure.Line(108, [&] { outputFolderBox_->setText(chosen.endsWith(u'/') ? chosen : chosen + u'/'); });
}
