#include "app/ErrorReport.h"
#include "app/Form1.h"
#include "filelist/FileListView.h"

namespace {
const QString ProductName = QStringLiteral("Brevanto");
}  // namespace

void Form1::Form_Load()
{
    NumberedProcedure procedure(dialogs_, ErrorLocation::Form_Load);
    procedure.Line(100, [&] { setWindowTitle(ProductName); });
    procedure.Line(102, [&] { applicationTitle_ = ProductName; });
    procedure.Line(104, [&] { fileList_->setHeaderLabels({QStringLiteral("MP3 File(s)")}); });
}
