// SPDX-License-Identifier: GPL-3.0-or-later
#include "TaggedMp3.h"
#include "TestEnvironment.h"

#include "tags/TagCopy.h"

#include <QFile>
#include <QTest>

namespace {

// One real bass pass, as the batch runs it.
void RunSoxPass(const QString& source, const QString& target)
{
    // The pass writes the target from the source in sox's own way, with a +5 bass boost; output
    // collects what the tool prints, so a failure shows it.
    QString output;
    const int code = RunTool(QStringLiteral("sox"),
                             {QStringLiteral("-G"), source, QStringLiteral("-C"), QStringLiteral("128"), target,
                              QStringLiteral("gain"), QStringLiteral("bass"), QStringLiteral("+5")},
                             &output);
    QVERIFY2(code == 0, qPrintable(output));
}

// A size as ID3v2.4 writes it, seven bits to a byte, or as 2.3 does.
QByteArray SizeBytes(quint32 size, bool syncSafe)
{
    // Writes the four bytes most significant first. For example, 200 is 00 00 01 48 in synchsafe
    // form (1 × 128 + 72) and 00 00 00 C8 in plain form.
    QByteArray bytes;
    for (const int shift : {3, 2, 1, 0})
        bytes.append(char(syncSafe ? size >> (7 * shift) & 0x7F : size >> (8 * shift)));
    return bytes;
}

// A frame of an ID3v2 tag of `version` whose header gives `body`'s size plus `sizeError`.
QByteArray Frame(int version, const QByteArray& id, const QByteArray& body, int sizeError = 0)
{
    // Layout: four-byte id, four-byte size (synchsafe only in 2.4), two zero flag bytes, then the
    // body. A positive sizeError makes the header claim bytes of the next frame, and a negative
    // one stops short inside this body.
    return id + SizeBytes(quint32(body.size() + sizeError), version == 4) + QByteArray(2, '\0') + body;
}

QByteArray Text(const char* text)
{
    // The leading zero is the text encoding byte of an ID3v2 text frame (ISO-8859-1), so "Title"
    // becomes six bytes.
    return QByteArray(1, '\0') + text;
}

// An ID3v2 tag of `frames` without padding: its last frame is followed by the audio.
QByteArray Tag(int version, const QByteArray& frames)
{
    // A ten-byte header: "ID3", the major version, a zero revision byte and a zero flag byte, then
    // the frames' total size, which is synchsafe in both 2.3 and 2.4.
    return QByteArray("ID3") + char(version) + QByteArray(2, '\0') + SizeBytes(quint32(frames.size()), true) + frames;
}

}  // namespace

class TagCopyTest : public QObject {
    Q_OBJECT

private slots:
    void resultCarriesExactlyTheInputsTags_data();
    void resultCarriesExactlyTheInputsTags();
    void unmeasuredLoudnessDropsTheLoudnessValues();
    void untaggedInputGivesUntaggedResult();
    void damagedTagKeepsAudioAndGivesReason();
    void unreadableInputLeavesResultUntagged();
    void missingResultGivesReason();
    void aDamagedFrameCostsThatFrameAlone_data();
    void aDamagedFrameCostsThatFrameAlone();
};

void TagCopyTest::resultCarriesExactlyTheInputsTags_data()
{
    QTest::addColumn<int>("version");
    QTest::newRow("ID3v2.3") << 3;
    QTest::newRow("ID3v2.4") << 4;
}

void TagCopyTest::resultCarriesExactlyTheInputsTags()
{
    QFETCH(int, version);
    TestEnvironment env;
    // Non-ASCII names check that both paths are handled as Unicode.
    const QString input = env.Path(QStringLiteral("in/Ünïcødé song.mp3"));
    const QString result = env.Path(QStringLiteral("out/Ünïcødé song.mp3"));
    MakeMp3(input, {QStringLiteral("1"), QStringLiteral("sine"), QStringLiteral("300")});
    WriteFullTagSet(input, version);
    RunSoxPass(input, result);
    // The pass writes tags of its own, which must not survive.
    QVERIFY(RenderedId3v2Frames(result) != RenderedId3v2Frames(input));
    // The audio is taken after the pass and before the copy, so the comparison at the end shows
    // the copy left the audio untouched.
    const QByteArray audio = AudioBytes(result);
    QVERIFY(!audio.isEmpty());

    // An empty string means success; any other value is a reason string.
    QCOMPARE(CopyTags(input, result), QString());

    QCOMPARE(Id3v2Version(result), version);
    QCOMPARE(RenderedId3v2Frames(result), RenderedId3v2Frames(input));
    // The full set written by WriteFullTagSet renders as 11 frames, and all of them must arrive.
    QCOMPARE(RenderedId3v2Frames(result).size(), 11);
    QCOMPARE(RenderedId3v1(result), RenderedId3v1(input));
    QCOMPARE(AudioBytes(result), audio);
}

// Values of the input's loudness that nothing measured in the result are left out, not kept stale.
void TagCopyTest::unmeasuredLoudnessDropsTheLoudnessValues()
{
    TestEnvironment env;
    const QString input = env.Path(QStringLiteral("in/song.mp3"));
    const QString result = env.Path(QStringLiteral("out/song.mp3"));
    MakeMp3(input, {QStringLiteral("1"), QStringLiteral("sine"), QStringLiteral("300")});
    WriteFullTagSet(input, 4);
    const QList<QByteArray> fullSet = RenderedId3v2Frames(input);
    AddLoudnessTags(input, 4, false);
    // Six loudness frames are added on top of the full set.
    QCOMPARE(RenderedId3v2Frames(input).size(), fullSet.size() + 6);
    RunSoxPass(input, result);

    QStringList problems;
    // The problems list gathers notes about dropped values; the copy still returns success.
    QCOMPARE(CopyTags(input, result, std::nullopt, &problems), QString());

    // The result carries exactly the set without the loudness frames, and no APE items either.
    QCOMPARE(RenderedId3v2Frames(result), fullSet);
    QVERIFY(ApeItems(result).isEmpty());
    // Track gain and peak get one note, and album gain gets its own reason.
    QCOMPARE(problems,
             (QStringList{QStringLiteral("its loudness could not be measured, so its gain and peak tags were dropped"),
                          QStringLiteral("its album gain was dropped: the loudness of a whole album cannot be "
                                         "measured from one of its files")}));
}

void TagCopyTest::untaggedInputGivesUntaggedResult()
{
    TestEnvironment env;
    const QString input = env.Path(QStringLiteral("in/plain.mp3"));
    const QString result = env.Path(QStringLiteral("out/plain.mp3"));
    MakeMp3(input, {QStringLiteral("1"), QStringLiteral("sine"), QStringLiteral("300")});
    QCOMPARE(Id3v2Version(input), 0);
    RunSoxPass(input, result);
    // Whatever tags the result carries go, also ones a pass never wrote itself.
    WriteFullTagSet(result, 3);
    const QByteArray audio = AudioBytes(result);

    QCOMPARE(CopyTags(input, result), QString());

    QCOMPARE(Id3v2Version(result), 0);
    QCOMPARE(RenderedId3v1(result), QByteArray());
    QCOMPARE(AudioBytes(result), audio);
    // The file size equals the audio size, so not even padding or an ID3v1 block is left.
    QCOMPARE(QFileInfo(result).size(), audio.size());
}

void TagCopyTest::damagedTagKeepsAudioAndGivesReason()
{
    TestEnvironment env;
    const QString input = env.Path(QStringLiteral("in/damaged.mp3"));
    const QString result = env.Path(QStringLiteral("out/damaged.mp3"));
    MakeMp3(input, {QStringLiteral("1"), QStringLiteral("sine"), QStringLiteral("300")});
    WriteFullTagSet(input, 3);
    RunSoxPass(input, result);
    // The tag's size field (synchsafe, bytes 6 to 9) now claims far more than the file holds.
    QFile file(input);
    QVERIFY(file.open(QIODevice::ReadWrite));
    // Offset 6 is the start of the tag header's size field. 7F 7F 7F 7F is the largest synchsafe
    // size, 268435455 bytes, far more than the file holds.
    QVERIFY(file.seek(6));
    file.write(QByteArray("\x7f\x7f\x7f\x7f", 4));
    file.close();
    // The damage is made to the input after the pass, so the result's audio comes from the intact
    // file.
    const QByteArray audio = AudioBytes(result);

    // DamagedTag is returned even though readable frames are still carried over.
    QCOMPARE(CopyTags(input, result), TagCopyReason::DamagedTag);

    QCOMPARE(AudioBytes(result), audio);
    // What TagLib could still read is carried over; the pass's own tags are gone.
    QCOMPARE(RenderedId3v2Frames(result).size(), 11);
    QCOMPARE(RenderedId3v1(result), RenderedId3v1(input));
}

void TagCopyTest::unreadableInputLeavesResultUntagged()
{
    TestEnvironment env;
    const QString result = env.Path(QStringLiteral("out/song.mp3"));
    MakeMp3(result, {QStringLiteral("1"), QStringLiteral("sine"), QStringLiteral("300")});
    WriteFullTagSet(result, 3);
    const QByteArray audio = AudioBytes(result);

    // The input does not exist: the reason is InputUnreadable, and the result is still stripped of
    // all its tags.
    QCOMPARE(CopyTags(env.Path(QStringLiteral("in/missing.mp3")), result), TagCopyReason::InputUnreadable);

    QCOMPARE(Id3v2Version(result), 0);
    QCOMPARE(RenderedId3v1(result), QByteArray());
    QCOMPARE(AudioBytes(result), audio);
}

void TagCopyTest::missingResultGivesReason()
{
    TestEnvironment env;
    const QString input = env.Path(QStringLiteral("in/song.mp3"));
    MakeMp3(input, {QStringLiteral("1"), QStringLiteral("sine"), QStringLiteral("300")});
    WriteFullTagSet(input, 4);
    const QString missing = env.Path(QStringLiteral("out/missing.mp3"));

    // A missing result gives ResultUnwritable, and the copy must not create the file.
    QCOMPARE(CopyTags(input, missing), TagCopyReason::ResultUnwritable);
    QVERIFY(!QFileInfo::exists(missing));
}

void TagCopyTest::aDamagedFrameCostsThatFrameAlone_data()
{
    QTest::addColumn<QByteArray>("tag");
    QTest::addColumn<QStringList>("problems");
    // A rating frame body: an e-mail text ended by a NUL, one rating byte, then a four-byte play
    // counter of zero.
    const QByteArray rating = QByteArray("someone@example.com\0", 20) + char(196) + QByteArray(4, '\0');
    // A zero-size frame sits between good frames; reading must step over it and find the frames
    // after it.
    QTest::newRow("a frame of size zero, 2.3")
        << Tag(3, Frame(3, "TIT2", Text("Title")) + Frame(3, "TXXX", QByteArray()) + Frame(3, "TPE1", Text("Artist"))
                      + Frame(3, "TALB", Text("Album")) + Frame(3, "TCON", Text("Jazz")))
        << QStringList{"its ID3v2 frame TXXX is damaged and was not copied"};
    // The rating's header claims three bytes more than its body, which reaches into the next
    // frame's header.
    QTest::newRow("a rating whose size runs past it, 2.4")
        << Tag(4, Frame(4, "TIT2", Text("Title")) + Frame(4, "POPM", rating, 3) + Frame(4, "TPE1", Text("Artist"))
                      + Frame(4, "TALB", Text("Album")) + Frame(4, "TCON", Text("Jazz")))
        << QStringList{"its ID3v2 frame POPM is damaged and was not copied"};
    // The rating's header claims two bytes fewer, so its last two body bytes sit where the next
    // frame's header is looked for.
    QTest::newRow("a rating whose size stops short, 2.3")
        << Tag(3, Frame(3, "TIT2", Text("Title")) + Frame(3, "TPE1", Text("Artist")) + Frame(3, "POPM", rating, -2)
                      + Frame(3, "TALB", Text("Album")) + Frame(3, "TCON", Text("Jazz")))
        << QStringList{"its ID3v2 frame POPM is damaged and was not copied"};
    // Without padding, the last frame ends right where the audio begins, so reading must stop at
    // the tag's stated size.
    QTest::newRow("no damage, 2.4 without padding")
        << Tag(4, Frame(4, "TIT2", Text("Title")) + Frame(4, "TPE1", Text("Artist")) + Frame(4, "TALB", Text("Album"))
                      + Frame(4, "TCON", Text("Jazz")))
        << QStringList();
}

void TagCopyTest::aDamagedFrameCostsThatFrameAlone()
{
    QFETCH(QByteArray, tag);
    QFETCH(QStringList, problems);
    TestEnvironment env;
    const QString input = env.Path(QStringLiteral("in/song.mp3"));
    const QString result = env.Path(QStringLiteral("out/song.mp3"));
    MakeMp3(input, {QStringLiteral("1"), QStringLiteral("sine"), QStringLiteral("300")});
    // The pass runs before the hand-built tag is put on the input, so the result starts from
    // untagged audio.
    RunSoxPass(input, result);
    // The built tag is put in front of the input's own bytes.
    WriteFile(input, tag + Contents(input));

    QStringList found;
    // A damaged frame is only a note, not a failure reason.
    QCOMPARE(CopyTags(input, result, std::nullopt, &found), QString());

    QCOMPARE(found, problems);
    QCOMPARE(Id3v2Text(result, "TIT2"), QStringLiteral("Title"));
    QCOMPARE(Id3v2Text(result, "TPE1"), QStringLiteral("Artist"));
    QCOMPARE(Id3v2Text(result, "TALB"), QStringLiteral("Album"));
    QCOMPARE(Id3v2Text(result, "TCON"), QStringLiteral("Jazz"));
    // Exactly the four good frames arrive; the damaged one is not copied in any form.
    QCOMPARE(RenderedId3v2Frames(result).size(), 4);
}

// No widgets are used, so the non-GUI test main is enough.
QTEST_GUILESS_MAIN(TagCopyTest)
#include "tst_tag_copy.moc"
