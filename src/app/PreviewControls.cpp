// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/PreviewControls.h"

#include "preview/AudioOutput.h"

#include <QCheckBox>
#include <QKeyEvent>
#include <QPushButton>
#include <QShortcut>
#include <QSlider>
#include <QSpinBox>
#include <QTreeWidget>

namespace {
// The '&' gives both captions the same Alt+P mnemonic, so the key works whether the button reads
// play or stop.
const QString PlayCaption = QStringLiteral("&Preview");
const QString StopCaption = QStringLiteral("Stop &Preview");
const QString AfterCaption = QStringLiteral("After");
const QString BeforeCaption = QStringLiteral("Before");
const QString PlayTip = QStringLiteral("Play the selected file (or the first) with this bass and treble (Space)");
const QString NoOutputTip = QStringLiteral("No audio output device: the preview has nowhere to play.");
// 86400 s, one day, is the largest start second the box accepts.
constexpr int LongestStart = 24 * 60 * 60;
}  // namespace

PreviewControls::PreviewControls(QWidget* strip, QTreeWidget& list, QSlider& bass, QSlider& treble)
    : QObject(strip), list_(list), bass_(bass), treble_(treble), output_(DefaultAudioOutput()),
      playButton_(new QPushButton(PlayCaption, strip)), versionButton_(new QPushButton(AfterCaption, strip)),
      atBox_(new QSpinBox(strip)), matchLevelsBox_(new QCheckBox(QStringLiteral("Match &levels"), strip))
{
    // Found among the window's objects, as the window's parts are.
    preview_.setParent(this);
    playButton_->setObjectName(QStringLiteral("PreviewButton"));
    // Row one places play at 8-120 px, before/after at 124-192 px and the start box at 196-272 px.
    // Row two holds the checkbox at y 38, ending at 272 px, left of the response curve at 280.
    playButton_->setGeometry(8, 4, 112, 27);
    playButton_->setToolTip(PlayTip);
    versionButton_->setObjectName(QStringLiteral("BeforeAfterButton"));
    versionButton_->setGeometry(124, 4, 68, 27);
    versionButton_->setCheckable(true);
    versionButton_->setToolTip(QStringLiteral("Switch between the original (Before) and the change (After) at the same "
                                              "moment (B)"));
    atBox_->setObjectName(QStringLiteral("PreviewAt"));
    atBox_->setGeometry(196, 4, 76, 27);
    atBox_->setRange(0, LongestStart);
    atBox_->setPrefix(QStringLiteral("from "));
    atBox_->setSuffix(QStringLiteral(" s"));
    atBox_->setToolTip(QStringLiteral("Where the preview starts, in seconds into the song"));
    atBox_->setAccessibleName(QStringLiteral("Preview from, in seconds"));
    versionButton_->setAccessibleName(QStringLiteral("Before/After"));
    matchLevelsBox_->setObjectName(QStringLiteral("MatchLevels"));
    matchLevelsBox_->setGeometry(8, 38, 264, 20);
    matchLevelsBox_->setChecked(true);
    matchLevelsBox_->setToolTip(QStringLiteral("Play before and after at the same loudness, so that neither sounds "
                                               "better for being louder"));

    connect(playButton_, &QPushButton::clicked, this, &PreviewControls::TogglePlaying);
    // Checked means the original is heard. ShowState then labels the button "Before".
    connect(versionButton_, &QPushButton::toggled, this, [this](bool before) {
        preview_.SetOriginal(before);
        ShowState();
    });
    connect(matchLevelsBox_, &QCheckBox::toggled, &preview_, &Preview::SetMatchLevels);
    // A change to either slider sends both current values, so the preview always gets the full
    // pair.
    for (QSlider* slider : {&bass_, &treble_})
        connect(slider, &QSlider::valueChanged, this, [this] { preview_.SetAmounts(bass_.value(), treble_.value()); });
    // A non-empty reason stays in the play button's tooltip. ShowState resets the caption to play.
    connect(&preview_, &Preview::Stopped, this, [this](const QString& reason) {
        if (!reason.isEmpty())
            playButton_->setToolTip(QStringLiteral("The preview stopped: %1").arg(reason));
        ShowState();
    });
    SetUpKeys(strip->window());

    // With no output, all four controls are disabled and their tooltips say why.
    if (!output_)
        for (QWidget* control : Controls()) {
            control->setEnabled(false);
            control->setToolTip(NoOutputTip);
        }
}

bool PreviewControls::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() != QEvent::KeyPress)
        return QObject::eventFilter(watched, event);
    const auto* key = static_cast<const QKeyEvent*>(event);
    // Only a bare Space toggles. Any other key, or Space with a modifier, goes on to the list or
    // slider.
    if (key->key() != Qt::Key_Space || key->modifiers() != Qt::NoModifier)
        return false;
    TogglePlaying();
    // Consuming Space stops the list or slider from acting on it as well.
    return true;
}

void PreviewControls::SetUpKeys(QWidget* window)
{
    // Space plays and stops where it has no other work: on the list and the sliders. On a button
    // it presses the button, in a box it types.
    for (QWidget* control : QList<QWidget*>{&list_, &bass_, &treble_})
        control->installEventFilter(this);
    // Text boxes take the letter for themselves.
    auto* switchVersion = new QShortcut(QKeySequence(Qt::Key_B), window);
    connect(switchVersion, &QShortcut::activated, this, &PreviewControls::ToggleVersion);
}

QList<QWidget*> PreviewControls::Controls() const
{
    return {playButton_, versionButton_, atBox_, matchLevelsBox_};
}

QString PreviewControls::SongToPlay() const
{
    // The text of column 0 of the first selected entry, or else of the first entry. An empty list
    // gives an empty string, and TogglePlaying then starts nothing.
    const QList<QTreeWidgetItem*> selected = list_.selectedItems();
    if (!selected.isEmpty())
        return selected.first()->text(0);
    return list_.topLevelItemCount() > 0 ? list_.topLevelItem(0)->text(0) : QString();
}

void PreviewControls::TogglePlaying()
{
    // Space reaches this without the button, so the disabled state is checked here as well.
    if (!output_ || !playButton_->isEnabled())
        return;
    if (preview_.IsPlaying()) {
        preview_.Stop();
    } else if (const QString song = SongToPlay(); !song.isEmpty()) {
        // Play returns an empty reason on success. Otherwise the reason goes into the tooltip, and
        // the old tip returns after the next successful start.
        const QString reason = preview_.Play(*output_, song, atBox_->value(), bass_.value(), treble_.value());
        playButton_->setToolTip(reason.isEmpty() ? PlayTip : QStringLiteral("\"%1\" cannot be played: %2").arg(song, reason));
    }
    ShowState();
}

void PreviewControls::ToggleVersion()
{
    // The B shortcut would otherwise switch a disabled button. toggle() emits toggled, which tells
    // the preview and updates the caption.
    if (versionButton_->isEnabled())
        versionButton_->toggle();
}

void PreviewControls::ShowState()
{
    playButton_->setText(preview_.IsPlaying() ? StopCaption : PlayCaption);
    versionButton_->setText(versionButton_->isChecked() ? BeforeCaption : AfterCaption);
}
