// SPDX-License-Identifier: GPL-3.0-or-later
#include "batch/BatchPlanner.h"

#include "batch/OutputNames.h"
#include "platform/FileIdentity.h"
#include "platform/PathUtils.h"

#include <QFileInfo>

namespace {
const QString ResultExtension = QStringLiteral(".mp3");
}  // namespace

BatchPlanner::BatchPlanner(const ConversionRequest& request) : request_(request)
{
    for (int index = 1; index <= request.FileCount(); ++index)
        files_.AddInput(index, request.files.at(index - 1));
}

FilePlan BatchPlanner::Plan(int index, const QString& inputPath)
{
    FilePlan plan;
    plan.inputPath = inputPath;
    plan.sourcePath = inputPath;
    plan.resultFolder = ResultFolder(inputPath, !request_.inPlace, request_.FolderFor(index));
    plan.outputPath = OutputPath(plan.resultFolder, inputPath);
    // A result made again replaces its own earlier result, whatever name that took.
    const QString earlier = request_.EarlierResultFor(index);
    if (!request_.inPlace && !earlier.isEmpty() && !files_.IsClaimed(earlier) && !files_.IsInput(earlier))
        plan.outputPath = earlier;
    ChooseResultName(plan, earlier);
    plan.workingResult = workingNames_.Next(FolderOfPath(plan.outputPath), ResultExtension);
    return plan;
}

void BatchPlanner::ChooseResultName(FilePlan& plan, const QString& earlier)
{
    if (OutputNamesTheInput(plan.outputPath, plan.inputPath)) {
        // The result takes the input's own name at the end, in the folder of the file a link
        // leads to, so that the link stays a link; until then it needs a name of its own.
        plan.replacesInput = true;
        plan.sourcePath = QFileInfo(plan.inputPath).canonicalFilePath();
        plan.resultFolder = FolderOfPath(plan.sourcePath) + u'/';
        files_.Claim(plan.sourcePath);
        plan.outputPath = FreeNumberedOutputPath(plan.resultFolder, plan.sourcePath, IsClaimed());
        const std::optional<FileIdentity> read = IdentityOf(plan.inputPath);
        if (read && read->links == 2)
            plan.problems.append(QStringLiteral("it has another name (a hard link), which keeps the original"));
        else if (read && read->links > 2)
            plan.problems.append(
                QStringLiteral("it has %1 other names (hard links), which keep the original").arg(read->links - 1));
    } else if (files_.IsClaimed(plan.outputPath)
               || (request_.inPlace ? PathIsTaken(plan.outputPath) : files_.IsInput(plan.outputPath))
               || (request_.keepOlderFiles && plan.outputPath != earlier && PathIsTaken(plan.outputPath))) {
        // Beside the original a result replaces nothing but its own input; in a chosen folder
        // it replaces an older file, but never another input or result of this batch.
        const QString taken = plan.outputPath;
        plan.outputPath = FreeNumberedOutputPath(plan.resultFolder, plan.inputPath, IsClaimed());
        plan.problems.append(
            QStringLiteral("%1 is another file, so the result was saved as %2").arg(taken, plan.outputPath));
    }
    files_.Claim(plan.outputPath);
    plan.replacesOlderFile = !plan.replacesInput && PathIsTaken(plan.outputPath);
}

std::function<bool(const QString&)> BatchPlanner::IsClaimed() const
{
    return [this](const QString& path) { return files_.IsClaimed(path); };
}
