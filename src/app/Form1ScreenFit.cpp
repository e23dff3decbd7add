// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/CaptionProgressBar.h"
#include "app/Form1.h"
#include "app/PreviewControls.h"
#include "app/ScreenFit.h"
#include "filelist/FileListView.h"

#include <QPushButton>

void Form1::FitOnScreen()
{
    ::FitOnScreen(*this, *fileList_, {startButton_, progressBar_, previewControls_->parentWidget()});
}
