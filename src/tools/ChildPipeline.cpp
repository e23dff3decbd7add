// SPDX-License-Identifier: GPL-3.0-or-later
#include "tools/ChildPipeline.h"

ChildPipeline::ChildPipeline(QObject* parent) : QObject(parent)
{
    connect(&sox_, &ChildProcess::Finished, this, &ChildPipeline::ChildEnded);
}

int ChildPipeline::Start(const PreparedChild& sox, const std::optional<PreparedChild>& decoder)
{
    if (decoder)
        if (const int failure = StartDecoder(*decoder); failure != 0)
            return failure;
    return StartSox(sox);
}

int ChildPipeline::StartDecoder(const PreparedChild& decoder)
{
    decoder_.emplace();
    connect(&*decoder_, &ChildProcess::Finished, this, &ChildPipeline::ChildEnded);
    // This must come before sox starts, or sox would read the null device instead of the decoder's
    // output.
    decoder_->PipeOutputTo(sox_);
    if (const int failure = decoder_->Start(decoder); failure != 0)
        return failure;
    // running_ counts each started child; each Finished signal takes one off in ChildEnded.
    ++running_;
    return 0;
}

int ChildPipeline::StartSox(const PreparedChild& sox)
{
    if (const int failure = sox_.Start(sox); failure != 0) {
        // Ended and waited for as it goes.
        decoder_.reset();
        return failure;
    }
    ++running_;
    soxStarted_ = true;
    return 0;
}

void ChildPipeline::End()
{
    if (decoder_)
        decoder_->End();
    sox_.End();
}

void ChildPipeline::WaitForEnd(int milliseconds)
{
    if (decoder_)
        decoder_->WaitForEnd(milliseconds);
    sox_.WaitForEnd(milliseconds);
}

void ChildPipeline::ChildEnded()
{
    // A decoder that ends before sox starts takes running_ from 1 to 0, but soxStarted_ is still
    // false, so Finished waits until sox has started and ended too.
    if (--running_ == 0 && soxStarted_)
        emit Finished();
}
