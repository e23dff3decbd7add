// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "ScriptedDialogs.h"
#include "app/Form1.h"
#include "filelist/FileListView.h"

#include <QApplication>
#include <QTest>
#include <QTimer>
#include <memory>

// The real main window on the offscreen platform, started up and shown, with scripted dialogs.
// Script the dialogs' answers before Start() when start-up itself asks something.
class TestWindow {
public:
    explicit TestWindow(QString programFolder = QStringLiteral(BREVANTO_PROGRAM_DIR))
        : programFolder_(std::move(programFolder))
    {
    }

    Form1& Start()
    {
        form = std::make_unique<Form1>(dialogs, programFolder_);
        form->Form_Load();
        form->show();
        if (!QTest::qWaitForWindowExposed(form.get()))
            qFatal("the window was not shown");
        return *form;
    }

    // A control by its object name; fails the test when there is none of that kind.
    template <typename Widget>
    Widget* Find(const QString& name) const
    {
        auto* widget = form->findChild<Widget*>(name);
        if (!widget)
            qFatal("no control named %s", qPrintable(name));
        return widget;
    }

    // Waits while a batch runs, handling events as the program does; false when it still runs
    // after `limit` ms.
    bool WaitForBatchEnd(int limit = 300000) const
    {
        return QTest::qWaitFor([this] { return !form->IsConverting(); }, limit);
    }

    // The texts of the file list's entries, first to last.
    QStringList ListTexts() const
    {
        const auto* list = Find<FileListView>(QStringLiteral("ListView1"));
        QStringList texts;
        for (int i = 1; i <= list->Count(); ++i)
            texts.append(list->ItemText(i));
        return texts;
    }

    ScriptedDialogs dialogs;
    std::unique_ptr<Form1> form;

private:
    QString programFolder_;
};

// A caption as the window shows it: without the "&" that marks its Alt letter ("&&" shows one "&").
inline QString WithoutMnemonic(const QString& caption)
{
    QString shown;
    for (qsizetype i = 0; i < caption.size(); ++i) {
        if (caption.at(i) == u'&' && i + 1 < caption.size())
            ++i;
        shown += caption.at(i);
    }
    return shown;
}

// Runs the program's event loop as the program does; it must end by itself, as it does once the
// window is gone. False when it ended with an error or was still running after `limit` ms.
inline bool EventLoopEndsWithin(int limit)
{
    bool stuck = false;
    QTimer watchdog;
    watchdog.setSingleShot(true);
    QObject::connect(&watchdog, &QTimer::timeout, [&] {
        stuck = true;
        QCoreApplication::exit(1);
    });
    watchdog.start(limit);
    return QApplication::exec() == 0 && !stuck;
}
