// SPDX-License-Identifier: GPL-3.0-or-later
#include "filelist/RowState.h"

#include "filelist/FileListView.h"

#include <QPainter>
#include <QPainterPath>
#include <QPixmap>

namespace {
constexpr int IconSize = 16;

QPixmap Drawn(RowState state, qreal scale)
{
    // The size is in device pixels while the drawing uses 16 logical units; scale 2 gives a 32 by
    // 32 pixmap.
    QPixmap pixmap(QSize(IconSize, IconSize) * scale);
    // With the ratio set, the painter's coordinates stay in the 0 to 16 range at any scale.
    pixmap.setDevicePixelRatio(scale);
    // Starts transparent, so only the strokes show and an unmarked state would stay blank.
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    painter.setRenderHint(QPainter::Antialiasing);
    // Colours that stand out on a light and a dark list alike; the shapes carry the meaning.
    const auto pen = [&](const QColor& colour) { painter.setPen(QPen(colour, 2.2, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin)); };
    // A 12 by 12 square inset 2 units from each edge, leaving room for the round caps of the
    // 2.2-wide pen.
    const QRectF box(2, 2, IconSize - 4, IconSize - 4);
    switch (state) {
    case RowState::Unmarked:
        break;
    case RowState::Waiting:
        pen(QColor(0x80, 0x80, 0x80));
        // Inset one more unit, so the ring's stroke stays inside the box.
        painter.drawEllipse(box.adjusted(1, 1, -1, -1));
        break;
    case RowState::Converting: {
        // Filled without an outline, so the triangle keeps exactly the drawn corners.
        painter.setPen(Qt::NoPen);
        painter.setBrush(QColor(0x1e, 0x78, 0xd2));
        QPainterPath play;
        play.moveTo(4, 2.5);
        play.lineTo(13.5, 8);
        play.lineTo(4, 13.5);
        play.closeSubpath();
        painter.drawPath(play);
        break;
    }
    case RowState::Done:
        pen(QColor(0x2e, 0x9a, 0x3c));
        painter.drawPolyline(QPolygonF{{2.5, 8.5}, {6.5, 12.5}, {13.5, 3.5}});
        break;
    case RowState::Failed:
        pen(QColor(0xd6, 0x2c, 0x2c));
        painter.drawLine(QPointF(3.5, 3.5), QPointF(12.5, 12.5));
        painter.drawLine(QPointF(12.5, 3.5), QPointF(3.5, 12.5));
        break;
    case RowState::Skipped:
        pen(QColor(0x80, 0x80, 0x80));
        painter.drawLine(QPointF(3, 8), QPointF(13, 8));
        break;
    }
    return pixmap;
}
}  // namespace

QString RowStateWord(RowState state)
{
    switch (state) {
    case RowState::Unmarked:
        return {};
    case RowState::Waiting:
        return QStringLiteral("waiting");
    case RowState::Converting:
        return QStringLiteral("converting");
    case RowState::Done:
        return QStringLiteral("done");
    case RowState::Failed:
        return QStringLiteral("failed");
    case RowState::Skipped:
        return QStringLiteral("skipped");
    }
    // Reached only for an integer outside the six states, such as one read back from a row's data.
    return {};
}

QIcon RowStateIcon(RowState state)
{
    // An unmarked row gets a null icon, with no pixmap at all.
    if (state == RowState::Unmarked)
        return {};
    QIcon icon;
    // Pixmaps at scales 1 and 2 let QIcon pick the sharper one on a high-density screen.
    for (const qreal scale : {1.0, 2.0})
        icon.addPixmap(Drawn(state, scale));
    return icon;
}

void RowStateDelegate::initStyleOption(QStyleOptionViewItem* option, const QModelIndex& index) const
{
    QStyledItemDelegate::initStyleOption(option, index);
    // Only the drawn text gains the word; the item's text stays the bare path, which is what
    // ItemText and ListContains compare.
    const QString word = RowStateWord(FileListView::RowStateOf(index));
    if (!word.isEmpty())
        option->text = word + QStringLiteral(": ") + option->text;
}
