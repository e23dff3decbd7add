// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/ReportBox.h"

#include <QDialogButtonBox>
#include <QGridLayout>
#include <QGuiApplication>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScreen>
#include <QStyle>

#include <algorithm>

namespace {
// The details take up to this share of the screen's height; the rest of the box stands around.
constexpr double DetailsShareOfScreen = 0.5;
// The details area is never made shorter than this many line spacings plus its frame, even when
// the details hold a single line.
constexpr int ShortestDetailsLines = 4;
// The narrowest the details area is made, in pixels, unless WidestShareOfScreen of the screen's
// width is narrower; the screen's share then wins.
constexpr int NarrowestBox = 420;
constexpr double WidestShareOfScreen = 0.8;

// Any icon not named below, Warning included, gets the warning pixmap; the caller skips NoIcon
// before asking.
QStyle::StandardPixmap IconPixmap(QMessageBox::Icon icon)
{
    switch (icon) {
    case QMessageBox::Critical:
        return QStyle::SP_MessageBoxCritical;
    case QMessageBox::Question:
        return QStyle::SP_MessageBoxQuestion;
    case QMessageBox::Information:
        return QStyle::SP_MessageBoxInformation;
    default:
        return QStyle::SP_MessageBoxWarning;
    }
}
}  // namespace

ReportBox::ReportBox(const QString& title, const QString& text, const QString& details, QMessageBox::Icon icon,
                     QWidget* owner, const QStringList& actions, Answers answers)
    : QDialog(owner)
{
    setWindowTitle(title);
    // The box takes its owner's font, so its text matches the window that opened it.
    if (owner)
        setFont(owner->font());
    auto* layout = new QGridLayout(this);

    auto* iconLabel = new QLabel(this);
    iconLabel->setObjectName(QStringLiteral("icon"));
    if (icon != QMessageBox::NoIcon) {
        const int size = style()->pixelMetric(QStyle::PM_MessageBoxIconSize, nullptr, this);
        iconLabel->setPixmap(style()->standardIcon(IconPixmap(icon), nullptr, this).pixmap(size, size));
    }
    iconLabel->setAlignment(Qt::AlignTop);
    // The icon spans both rows of column 0, so the text and the details stand beside it in column
    // 1.
    layout->addWidget(iconLabel, 0, 0, 2, 1);

    auto* textLabel = new QLabel(text, this);
    textLabel->setObjectName(QStringLiteral("text"));
    textLabel->setWordWrap(true);
    textLabel->setTextInteractionFlags(Qt::TextSelectableByMouse);
    layout->addWidget(textLabel, 0, 1);

    auto* detailsArea = new QPlainTextEdit(details, this);
    detailsArea->setObjectName(QStringLiteral("details"));
    detailsArea->setReadOnly(true);
    detailsArea->setLineWrapMode(QPlainTextEdit::NoWrap);
    detailsArea->setAccessibleName(QStringLiteral("Details"));
    // With no details the area stays hidden; the sizing below still runs, but its minimum height
    // is set only when there are details.
    detailsArea->setVisible(!details.isEmpty());
    layout->addWidget(detailsArea, 1, 1);

    const bool question = answers == Answers::YesNo;
    auto* buttons = new QDialogButtonBox(question ? QDialogButtonBox::Yes | QDialogButtonBox::No : QDialogButtonBox::Ok, this);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    // Yes for a question and OK otherwise is made the default and takes focus, so Enter accepts.
    QPushButton* ok = buttons->button(question ? QDialogButtonBox::Yes : QDialogButtonBox::Ok);
    ok->setDefault(true);
    ok->setFocus();
    // Each action button ends the dialog with FirstAction plus its index, e.g. the third gives 4,
    // which stays clear of QDialog's Rejected (0) and Accepted (1).
    for (qsizetype i = 0; i < actions.size(); ++i)
        connect(buttons->addButton(actions.at(i), QDialogButtonBox::ActionRole), &QPushButton::clicked, this,
                [this, i] { done(FirstAction + int(i)); });
    layout->addWidget(buttons, 2, 0, 1, 2);

    // As tall as the details need, up to half the screen; as wide as their longest line, up to
    // most of the screen's width. Anything more scrolls.
    const QRect screen = (owner ? owner->screen() : QGuiApplication::primaryScreen())->availableGeometry();
    const QFontMetrics metrics(detailsArea->font());
    int longestLine = 0;
    const QStringList lines = details.split(u'\n');
    for (const QString& line : lines)
        longestLine = std::max(longestLine, metrics.horizontalAdvance(line));
    const int frame = 2 * detailsArea->frameWidth() + 2 * int(detailsArea->document()->documentMargin());
    // One line spacing per line, plus the frame, plus one font height of slack: 10 lines at
    // spacing 16 with a frame of 12 and a height of 15 want 160 + 12 + 15 = 187.
    const int wanted = int(lines.size()) * metrics.lineSpacing() + frame + metrics.height();
    // Clamped between four lines plus the frame (64 + 12 = 76 in that example) and half the
    // screen's height (540 on a 1080-pixel screen).
    const int detailsHeight = std::clamp(wanted, ShortestDetailsLines * metrics.lineSpacing() + frame,
                                         std::max(1, int(screen.height() * DetailsShareOfScreen)));
    if (!details.isEmpty())
        detailsArea->setMinimumHeight(detailsHeight);
    const int widest = int(screen.width() * WidestShareOfScreen);
    // The longest line plus the frame and one font height, raised to at least NarrowestBox and
    // capped at 80% of the screen's width, e.g. 1536 on a 1920-pixel screen.
    detailsArea->setMinimumWidth(std::min(widest, std::max(NarrowestBox, longestLine + frame + metrics.height())));
    // The dialog never grows past the available height; the details then scroll instead of pushing
    // the buttons off screen.
    setMaximumHeight(screen.height());
}
