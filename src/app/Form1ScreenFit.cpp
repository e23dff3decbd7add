// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/CaptionProgressBar.h"
#include "app/Form1.h"
#include "app/ScreenFit.h"
#include "filelist/FileListView.h"

#include <QPushButton>

void Form1::FitOnScreen()
{
    // Finds the band by the object name BuildLayout gave it, searching only the window's direct
    // children.
    auto* previewBand = findChild<QWidget*>(QStringLiteral("PreviewBand"), Qt::FindDirectChildrenOnly);
    ::FitOnScreen(*this, *fileList_, {startButton_, progressBar_, previewBand});
}
