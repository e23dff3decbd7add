// SPDX-License-Identifier: GPL-3.0-or-later
#include "ScriptedDialogs.h"
#include "frontend/ApplicationErrorBox.h"

#include <QTest>
#include <stdexcept>

class ErrorReportTest : public QObject {
    Q_OBJECT

private slots:
    void reportTextCharacterByCharacter();
    void failingLinesAreReportedAndTheProcedureGoesOn();
};

// The report joins the description, "\r\n", "in" with the location and " at line " with the given
// number 104, then "\r\r" and a fixed closing request; the message is titled "Application Error"
// with a warning icon.
void ErrorReportTest::reportTextCharacterByCharacter()
{
    ScriptedDialogs dialogs;
    ReportApplicationError(dialogs, {QStringLiteral("File not found"), 104}, ErrorLocation::GetSubDirectories2016);
    QCOMPARE(dialogs.shown.size(), 1);
    QCOMPARE(dialogs.shown[0].kind, ScriptedDialogs::Kind::Message);
    QCOMPARE(dialogs.shown[0].title, QStringLiteral("Application Error"));
    QCOMPARE(dialogs.shown[0].icon, Dialogs::Icon::Warning);
    QCOMPARE(dialogs.shown[0].text,
             QStringLiteral("File not found\r\nin Ferrimond2021/08/31.AddFolder.GetSubDirectories2016 at line 104\r\r"
                            "Please email screenshot of this message to support@brevanto.com"));
}

// Each Line call runs its body and returns true if the body finishes, or false if it throws; a
// throw is reported through the error boxes, and the next Line still runs.
void ErrorReportTest::failingLinesAreReportedAndTheProcedureGoesOn()
{
    ScriptedDialogs dialogs;
    NumberedProcedure procedure(ApplicationErrorBoxes(dialogs, ErrorLocation::PushButton4_Click));
    QStringList ran;
    QVERIFY(procedure.Line(100, [&] { ran << "100"; }));
    QVERIFY(!procedure.Line(102, [&] {
        // The throw leaves the body before the append, so "102" never reaches ran.
        throw ApplicationError(ErrorText::PathNotFound);
        ran << "102";
    }));
    QVERIFY(procedure.Line(104, [&] { ran << "104"; }));
    // A standard exception is reported too, with its what() text, "disk full", as the description
    // and 106 as the line.
    QVERIFY(!procedure.Line(106, [&] { throw std::runtime_error("disk full"); }));
    QCOMPARE(ran, (QStringList{"100", "104"}));
    QCOMPARE(dialogs.MessageTexts(),
             (QStringList{"Path not found\r\nin Brevanto2021/08/31.Form1.PushButton4_Click at line 102\r\r"
                          "Please email screenshot of this message to support@brevanto.com",
                          "disk full\r\nin Brevanto2021/08/31.Form1.PushButton4_Click at line 106\r\r"
                          "Please email screenshot of this message to support@brevanto.com"}));
}

QTEST_MAIN(ErrorReportTest)
#include "tst_error_report.moc"
