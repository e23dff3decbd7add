// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "preview/Preview.h"

#include <QAudioDevice>
#include <QObject>

#include <optional>

class QCheckBox;
class QPushButton;
class QSlider;
class QSpinBox;
class QTreeWidget;
class QWidget;

// The window's preview: "Preview" plays the selected list entry (or the first) from the chosen
// second with the sliders' bass and treble, "Before"/"After" switches between the original and
// the change at the same moment, "Match levels" plays both at one loudness. Moving a slider while
// it plays is heard at once. Without an audio output the controls are disabled and say why.
class PreviewControls : public QObject {
    Q_OBJECT

public:
    // The controls are made inside `strip`, a band `strip` leaves for them at its left.
    PreviewControls(QWidget* strip, QTreeWidget& list, QSlider& bass, QSlider& treble);

    // Starts or stops playing (the button, and Space).
    void TogglePlaying();
    // Switches between before and after (the button, and B).
    void ToggleVersion();
    // Focus order: the last of the window's controls, in turn.
    QList<QWidget*> Controls() const;
    Preview& Engine() { return preview_; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void SetUpKeys(QWidget* window);
    void ShowState();
    QString SongToPlay() const;

    QTreeWidget& list_;
    QSlider& bass_;
    QSlider& treble_;
    std::optional<QAudioDevice> output_;
    Preview preview_;
    QPushButton* playButton_;
    QPushButton* versionButton_;
    QSpinBox* atBox_;
    QCheckBox* matchLevelsBox_;
};
