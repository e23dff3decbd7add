// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/QtDialogs.h"

#include "app/ReportBox.h"

#include <QFileDialog>
#include <QInputDialog>
#include <QMessageBox>

namespace {
// The program's texts may hold a lone carriage return as a line break.
QString ShownText(const QString& text)
{
    // "\r\n" is replaced first so that a Windows pair becomes one break, not two; then each lone
    // '\r' becomes '\n'. For example, "a\r\rb" becomes "a\n\nb".
    return QString(text).replace(QStringLiteral("\r\n"), QStringLiteral("\n")).replace(u'\r', u'\n');
}
}  // namespace

// A box is a window of its own and would take the system's font; the program's boxes speak
// in the font of the window they belong to.
void QtDialogs::TakeOwnerFont(QWidget& box) const
{
    // Without an owner, the box keeps its default font.
    if (owner_)
        box.setFont(owner_->font());
}

void QtDialogs::ShowMessage(const QString& title, const QString& text, Icon icon)
{
    // Only Icon::Warning shows an icon; any other value shows none.
    QMessageBox box(icon == Icon::Warning ? QMessageBox::Warning : QMessageBox::NoIcon, title, ShownText(text),
                    QMessageBox::Ok, owner_);
    TakeOwnerFont(box);
    box.exec();
}

void QtDialogs::ShowReport(const QString& title, const QString& text, const QString& details, Icon icon)
{
    ReportBox box(title, ShownText(text), ShownText(details),
                  icon == Icon::Warning ? QMessageBox::Warning : QMessageBox::NoIcon, owner_);
    box.exec();
}

int QtDialogs::ShowReportWithActions(const QString& title, const QString& text, const QString& details, Icon icon,
                                     const QStringList& actions)
{
    ReportBox box(title, ShownText(text), ShownText(details),
                  icon == Icon::Warning ? QMessageBox::Warning : QMessageBox::NoIcon, owner_, actions);
    // Buttons return FirstAction plus their index. With three actions, a result of FirstAction + 2
    // gives 2. Closing the box, or any result outside the actions, gives -1.
    const int chosen = box.exec() - ReportBox::FirstAction;
    return chosen >= 0 && chosen < actions.size() ? chosen : -1;
}

bool QtDialogs::AskYesNo(const QString& title, const QString& text)
{
    QMessageBox box(QMessageBox::NoIcon, title, ShownText(text), QMessageBox::Yes | QMessageBox::No, owner_);
    TakeOwnerFont(box);
    // Only Yes answers true; No, or closing the box, gives false.
    return box.exec() == QMessageBox::Yes;
}

bool QtDialogs::AskYesNoWithDetails(const QString& title, const QString& text, const QString& details)
{
    ReportBox box(title, ShownText(text), ShownText(details), QMessageBox::NoIcon, owner_, {}, ReportBox::Answers::YesNo);
    // True only when the report box is accepted.
    return box.exec() == QDialog::Accepted;
}

QString QtDialogs::InputBox(const QString& title, const QString& prompt, const QString& preset)
{
    QInputDialog box(owner_);
    box.setWindowTitle(title);
    box.setLabelText(ShownText(prompt));
    box.setTextValue(preset);
    TakeOwnerFont(box);
    // A cancelled box returns an empty string, the same as an accepted empty entry.
    return box.exec() == QDialog::Accepted ? box.textValue() : QString();
}

QStringList QtDialogs::OpenFiles(const QString& title, const QString& filter, const QString& start)
{
    // Cancelling returns an empty list.
    return QFileDialog::getOpenFileNames(owner_, title, start, filter);
}

QString QtDialogs::BrowseForFolder(const QString& title, const QString& start)
{
    // Only folders are listed. Cancelling returns an empty string.
    return QFileDialog::getExistingDirectory(owner_, title, start, QFileDialog::ShowDirsOnly);
}
