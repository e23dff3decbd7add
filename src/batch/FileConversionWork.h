// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// For the files of a file's steps only: how a step hands its file work to a worker thread.

#include "batch/FileConversion.h"
#include "batch/OffThread.h"

template <typename Work, typename Done>
void FileConversion::WorkOffThread(Work work, Done done)
{
    work_ = ::RunOffThread(this, std::move(work), [this, done = std::move(done)](std::exception_ptr error) mutable {
        if (finishing_)
            return;
        if (ended_ && !saving_) {
            RemoveWorkingFiles();
            EmitFinishedLater();
            return;
        }
        done(error);
    });
}
