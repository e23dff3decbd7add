// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QProgressBar>

// A progress bar that draws a caption of the program's choosing, taken literally, and keeps
// the exact value it was given (values above its end are drawn as full).
class CaptionProgressBar : public QProgressBar {
    Q_OBJECT

public:
    explicit CaptionProgressBar(QWidget* parent = nullptr);

    QString text() const override { return caption_; }
    const QString& Caption() const { return caption_; }
    void SetCaption(const QString& caption);
    double ExactValue() const { return exactValue_; }
    void SetExactValue(double value);

signals:
    // Every caption and value as it is set, also one that repeats what the bar shows.
    void CaptionSet(const QString& caption);
    void ExactValueSet(double value);

private:
    QString caption_;
    double exactValue_ = 0;
};
