// SPDX-License-Identifier: GPL-3.0-or-later
#include "AtEveryPump.h"
#include "FolderTree.h"
#include "TestEnvironment.h"
#include "TestWindow.h"
#include "filelist/FileListView.h"

#include <QDir>
#include <QMimeData>
#include <QTest>
#include <QUrl>

// Files and folders dropped onto the real list, from real folders.
class DropTest : public QObject {
    Q_OBJECT

private slots:
    void dragOverAcceptsOnlyLocalFiles_data();
    void dragOverAcceptsOnlyLocalFiles();
    void dropAddsFilesAsTheyAreAndWalksFolders();
    void dropOfTwoFoldersWalksTheFirstAgain();
    void closingTheWindowEndsADropsWalk();
    void sameFileDroppedTwiceIsListedTwice();
    void aDropIsNeverAnsweredAsAMove_data();
    void aDropIsNeverAnsweredAsAMove();
};

namespace {
// Returns a new QMimeData that the caller owns (callers here keep it in a std::unique_ptr), with
// one local file URL for each path, in the order given.
QMimeData* FileDrag(const QStringList& paths)
{
    auto* data = new QMimeData;
    QList<QUrl> urls;
    for (const QString& path : paths)
        urls.append(QUrl::fromLocalFile(path));
    data->setUrls(urls);
    return data;
}

FileListView* List(const TestWindow& window)
{
    // Every test finds the list under this object name; a wrong name would make each test fail on
    // a null view.
    return window.Find<FileListView>(QStringLiteral("ListView1"));
}

// Drags `data` into the list, moves it there and drops it, as the window system delivers
// it, with the source offering `actions`; whether each step was accepted, and the action the
// drop answered.
struct DragOutcome {
    bool entered = false;
    bool moved = false;
    bool dropped = false;
    // Stays Qt::IgnoreAction when the drop is never sent, because the enter or the move was
    // refused.
    Qt::DropAction answered = Qt::IgnoreAction;
};

// The events are sent synchronously, so each outcome is known as soon as sendEvent returns; the
// drop is sent only when both the enter and the move were accepted, as a window system would do.
// By default the source offers only a copy, with no key held.
DragOutcome Drag(const TestWindow& window, const QMimeData& data, Qt::DropActions actions = Qt::CopyAction,
                 Qt::KeyboardModifiers modifiers = Qt::NoModifier)
{
    // The events go to the viewport, which is the widget of an item view that receives drag
    // events.
    QWidget* target = List(window)->viewport();
    const QPoint position(20, 20);
    DragOutcome outcome;
    QDragEnterEvent enter(position, actions, &data, Qt::LeftButton, modifiers);
    QCoreApplication::sendEvent(target, &enter);
    outcome.entered = enter.isAccepted();
    // The move lands 5 pixels below the enter point, so that the view sees the pointer actually
    // move inside it.
    QDragMoveEvent move(position + QPoint(0, 5), actions, &data, Qt::LeftButton, modifiers);
    QCoreApplication::sendEvent(target, &move);
    outcome.moved = move.isAccepted();
    // A refused drag leaves dropped false, so a test can tell a refusal from a drop that was
    // rejected.
    if (!outcome.entered || !outcome.moved)
        return outcome;
    QDropEvent drop(QPointF(position), actions, &data, Qt::LeftButton, modifiers);
    QCoreApplication::sendEvent(target, &drop);
    outcome.dropped = drop.isAccepted();
    // Reads the action the list set on the drop event, which is what the source would be told.
    outcome.answered = drop.dropAction();
    return outcome;
}

bool Drop(const TestWindow& window, const QMimeData& data)
{
    // A shorthand for tests that only care whether a plain copy drop was accepted.
    return Drag(window, data).dropped;
}

// The window started, an empty song in the test's folder, and a drag that carries the song.
struct SongDrag {
    // The song is made before the window starts, so the drag always refers to a file that exists.
    SongDrag()
    {
        MakeFile(song);
        window.Start();
    }

    TestEnvironment environment;
    // Members initialise in declaration order, so environment must stay declared above song, and
    // song above data.
    const QString song = environment.Path(QStringLiteral("song.mp3"));
    TestWindow window;
    const std::unique_ptr<QMimeData> data{FileDrag({song})};
};
}  // namespace

void DropTest::dragOverAcceptsOnlyLocalFiles_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<bool>("accepted");
    // Only a list made up entirely of local file URLs is accepted; the mixed row shows that one
    // web address makes the whole drag refused.
    QTest::newRow("local files") << "files" << true;
    QTest::newRow("plain text") << "text" << false;
    QTest::newRow("an image") << "image" << false;
    QTest::newRow("a web address") << "web" << false;
    QTest::newRow("a file and a web address") << "mixed" << false;
}

void DropTest::dragOverAcceptsOnlyLocalFiles()
{
    QFETCH(QString, kind);
    QFETCH(bool, accepted);
    TestEnvironment environment;
    const QString file = environment.Path(QStringLiteral("song.mp3"));
    MakeFile(file);
    TestWindow window;
    window.Start();
    QMimeData data;
    // Each kind fills the same QMimeData with a different format; the final branch is the mixed
    // case.
    if (kind == QStringLiteral("files"))
        data.setUrls({QUrl::fromLocalFile(file)});
    else if (kind == QStringLiteral("text"))
        data.setText(file);
    else if (kind == QStringLiteral("image"))
        data.setImageData(QImage(4, 4, QImage::Format_RGB32));
    else if (kind == QStringLiteral("web"))
        data.setUrls({QUrl(QStringLiteral("https://example.org/song.mp3"))});
    else
        data.setUrls({QUrl::fromLocalFile(file), QUrl(QStringLiteral("https://example.org/song.mp3"))});

    const DragOutcome outcome = Drag(window, data);

    QCOMPARE(outcome.entered, accepted);
    QCOMPARE(outcome.moved, accepted);
    QCOMPARE(outcome.dropped, accepted);
    // A refused drag adds nothing, and an accepted one adds exactly the one file.
    QCOMPARE(List(window)->Count(), accepted ? 1 : 0);
}

void DropTest::dropAddsFilesAsTheyAreAndWalksFolders()
{
    TestEnvironment environment;
    const QString notes = environment.Path(QStringLiteral("notes.txt"));
    MakeFile(notes);
    const QString folder = environment.Path(QStringLiteral("Dropped Folder"));
    // Inside the folder, ~a.mp3 and .hidden.mp3 are expected to be left out, while notes.txt and
    // the file in Sub are listed.
    for (const char* name : {"a.mp3", "~a.mp3", "notes.txt", ".hidden.mp3", "Sub/b.wav"})
        MakeFile(folder + u'/' + QString::fromLatin1(name));
    const QString vanished = environment.Path(QStringLiteral("vanished.mp3"));
    MakeFile(vanished);
    const QString last = environment.Path(QStringLiteral("last.mp3"));
    MakeFile(last);
    TestWindow window;
    window.Start();
    const std::unique_ptr<QMimeData> data(FileDrag({notes, folder, vanished, last}));
    // The file is removed after its URL is put into the drag but before the drop, so the drop
    // names a file that no longer exists.
    QFile::remove(vanished);

    QVERIFY(Drop(window, *data));

    // A file dropped on its own is listed even though it is not audio, the vanished file is left
    // out, and the order follows the drag.
    QCOMPARE(window.ListTexts(), (QStringList{notes, folder + "/a.mp3", folder + "/notes.txt", folder + "/Sub/b.wav", last}));
    // The vanished file is skipped without any dialog.
    QVERIFY(window.dialogs.shown.isEmpty());
}

void DropTest::dropOfTwoFoldersWalksTheFirstAgain()
{
    TestEnvironment environment;
    const QString a = environment.Path(QStringLiteral("A"));
    const QString b = environment.Path(QStringLiteral("B"));
    MakeFile(a + QStringLiteral("/a1.mp3"));
    MakeFile(a + QStringLiteral("/Inner/a2.mp3"));
    MakeFile(b + QStringLiteral("/b1.mp3"));
    TestWindow window;
    window.Start();
    const std::unique_ptr<QMimeData> data(FileDrag({a, b}));

    QVERIFY(Drop(window, *data));

    // One folder collection serves the whole drop: B's pass covers A's folders again, but
    // each folder only once.
    const QStringList aFiles{a + "/a1.mp3", a + "/Inner/a2.mp3"};
    // A's two files appear twice, once for A and once again during B's pass, but no folder is
    // walked twice within a single pass.
    QCOMPARE(window.ListTexts(), aFiles + aFiles + QStringList{b + "/b1.mp3"});
}

void DropTest::closingTheWindowEndsADropsWalk()
{
    TestEnvironment environment;
    const QString folder = environment.Path(QStringLiteral("Dropped"));
    for (int i = 0; i < 10; ++i)
        MakeFile(folder + QStringLiteral("/%1/song.mp3").arg(i));
    const QString file = environment.Path(QStringLiteral("after.mp3"));
    MakeFile(file);
    TestWindow window;
    window.Start();
    const std::unique_ptr<QMimeData> data(FileDrag({folder, file}));
    bool dropping = false;
    int pumpsAfterClose = 0;
    // The predicate limits counting to the time of the drop; the callback, which receives the pump
    // number, counts pumps that run with the window already hidden and closes the form at the
    // third.
    const AtEveryPump closer([&] { return dropping; }, [&](int pump) {
        if (!window.form->isVisible())
            ++pumpsAfterClose;
        if (pump == 3)
            window.form->close();
    });

    dropping = true;
    QVERIFY(Drop(window, *data));
    dropping = false;

    // The walk had exactly three pumps, and none came after the close, because the visibility
    // check at the third pump runs before the close.
    QCOMPARE(closer.Pumps(), 3);
    QCOMPARE(pumpsAfterClose, 0);
    // Nothing is listed, not even after.mp3, which comes after the folder in the drag.
    QCOMPARE(window.ListTexts(), QStringList());
    QVERIFY(window.dialogs.shown.isEmpty());
}

void DropTest::sameFileDroppedTwiceIsListedTwice()
{
    SongDrag drag;

    QVERIFY(Drop(drag.window, *drag.data));
    QVERIFY(Drop(drag.window, *drag.data));

    // The list keeps duplicates; a second drop of the same file adds a second row.
    QCOMPARE(drag.window.ListTexts(), (QStringList{drag.song, drag.song}));
}

void DropTest::aDropIsNeverAnsweredAsAMove_data()
{
    QTest::addColumn<int>("offered");
    QTest::addColumn<int>("modifiers");
    QTest::addColumn<int>("answered");  // the drop action told to the source; 0 when refused
    // Shift asks for a move, but the test expects the drop to be answered as a copy.
    QTest::newRow("copy or move, a move asked for") << int(Qt::CopyAction | Qt::MoveAction) << int(Qt::ShiftModifier)
                                                   << int(Qt::CopyAction);
    QTest::newRow("move or link") << int(Qt::MoveAction | Qt::LinkAction) << int(Qt::NoModifier) << int(Qt::LinkAction);
    // When only a move is offered there is nothing the list will answer with, so the drop is
    // refused.
    QTest::newRow("move only") << int(Qt::MoveAction) << int(Qt::NoModifier) << 0;
}

void DropTest::aDropIsNeverAnsweredAsAMove()
{
    QFETCH(int, offered);
    QFETCH(int, modifiers);
    QFETCH(int, answered);
    SongDrag drag;
    const DragOutcome outcome =
        Drag(drag.window, *drag.data, Qt::DropActions(offered), Qt::KeyboardModifiers(modifiers));

    QCOMPARE(outcome.dropped, answered != 0);
    if (answered != 0)
        QCOMPARE(int(outcome.answered), answered);
    QCOMPARE(drag.window.ListTexts(), answered != 0 ? QStringList{drag.song} : QStringList());
    // The song must still exist in every row, so no drop was treated by the source as a move.
    QVERIFY(QFile::exists(drag.song));
}

QTEST_MAIN(DropTest)
#include "tst_drop.moc"
