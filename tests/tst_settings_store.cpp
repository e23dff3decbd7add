// SPDX-License-Identifier: GPL-3.0-or-later
#include "TestEnvironment.h"
#include "platform/ApplicationError.h"
#include "settings/SettingConversion.h"
#include "settings/SettingsStore.h"

#include <QFile>
#include <QTest>

// Tests the settings store and the text conversions against the settings file that each
// TestEnvironment provides.
class SettingsStoreTest : public QObject {
    Q_OBJECT

private slots:
    void valuesLiveInOneIniFileUnderTheSection();
    void missingKeysGiveTheDefault();
    void handEditedTextsReadWhole();
    void aWriteTheStoreDoesNotKeepThrows();
    void conversions_data();
    void conversions();
};

void SettingsStoreTest::valuesLiveInOneIniFileUnderTheSection()
{
    TestEnvironment environment;
    SaveSetting(SettingKey::OutputFolder, QStringLiteral("/music/out, new/"));
    SaveSetting(SettingKey::Bass, QStringLiteral("-12"));
    // Written at once: another reader sees the values without any flush.
    QCOMPARE(environment.Stored(QStringLiteral("Output Folder")), QStringLiteral("/music/out, new/"));
    // Bass is stored under the name "Gain", so the name in the file differs from the SettingKey
    // name.
    QCOMPARE(environment.Stored(QStringLiteral("Gain")), QStringLiteral("-12"));
    QFile file(environment.SettingsFile());
    QVERIFY(file.open(QIODevice::ReadOnly));
    const QByteArray content = file.readAll();
    // The file opens with the section header and holds one key=value line per setting.
    QVERIFY(content.startsWith("[Brevanto]\n"));
    QVERIFY(content.contains("Gain=-12\n"));
    // Saving again replaces the value that GetSetting returns.
    SaveSetting(SettingKey::Bass, QStringLiteral("3"));
    QCOMPARE(GetSetting(SettingKey::Bass, QStringLiteral("0")), QStringLiteral("3"));
    // The other key keeps its value, comma included, after Bass is rewritten.
    QCOMPARE(GetSetting(SettingKey::OutputFolder, QString()), QStringLiteral("/music/out, new/"));
}

void SettingsStoreTest::missingKeysGiveTheDefault()
{
    TestEnvironment environment;
    // Each missing key returns the caller's default unchanged, including an empty QString.
    QCOMPARE(GetSetting(SettingKey::Kbps, QStringLiteral("128 kbps")), QStringLiteral("128 kbps"));
    QCOMPARE(GetSetting(SettingKey::Option1, QStringLiteral("1")), QStringLiteral("1"));
    QCOMPARE(GetSetting(SettingKey::Snapshot, QString()), QString());
    // Reads alone never create the settings file.
    QVERIFY(!QFile::exists(environment.SettingsFile()));
}

void SettingsStoreTest::handEditedTextsReadWhole()
{
    TestEnvironment environment;
    // The key written with %20 is found as "Output Folder". The quoted value loses its quotes, and
    // the comma in the unquoted value does not split it.
    WriteFile(environment.SettingsFile(), "[Brevanto]\nOutput%20Folder=/music/a, b/\nkbps=\"64 kbps\"\n");
    QCOMPARE(GetSetting(SettingKey::OutputFolder, QString()), QStringLiteral("/music/a, b/"));
    QCOMPARE(GetSetting(SettingKey::Kbps, QString()), QStringLiteral("64 kbps"));
}

void SettingsStoreTest::aWriteTheStoreDoesNotKeepThrows()
{
    TestEnvironment environment;
    SaveSetting(SettingKey::Treble, QStringLiteral("3"));
    // The first save succeeds, then the file is made unwritable, so the second save cannot be
    // kept.
    environment.SetSettingsWritable(false);
    QString description;
    try {
        SaveSetting(SettingKey::Treble, QStringLiteral("4"));
    } catch (const ApplicationError& error) {
        description = error.Description();
    }
    // If nothing were thrown, description would stay empty and this compare would fail.
    QCOMPARE(description, QStringLiteral("Path/File access error"));
    // After the failed write, SettingsFileName still names the environment's file.
    QCOMPARE(SettingsFileName(), environment.SettingsFile());
}

void SettingsStoreTest::conversions_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("whole");  // ToWholeNumber, or the error's description
    QTest::addColumn<QString>("truth");  // ToTruthValue, or the error's description
    QTest::newRow("zero") << "0" << "0" << "False";
    QTest::newRow("one") << "1" << "1" << "True";
    QTest::newRow("negative") << "-40" << "-40" << "True";
    // 2.5 gives 3 and -2.4 gives -2, so whole numbers come from rounding, not truncation.
    QTest::newRow("rounded up") << "2.5" << "3" << "True";
    QTest::newRow("rounded down") << "-2.4" << "-2" << "True";
    QTest::newRow("blanks") << " 7 " << "7" << "True";
    // Truth words are accepted in any letter case, but ToWholeNumber rejects them. Any number
    // other than 0 counts as True.
    QTest::newRow("True") << "True" << "Type mismatch" << "True";
    QTest::newRow("false in any case") << "fALSE" << "Type mismatch" << "False";
    QTest::newRow("a word") << "abc" << "Type mismatch" << "Type mismatch";
    QTest::newRow("empty") << "" << "Type mismatch" << "Type mismatch";
    QTest::newRow("not a number") << "nan" << "Type mismatch" << "Type mismatch";
    QTest::newRow("infinite") << "-inf" << "Type mismatch" << "Type mismatch";
    // 1e12 parses as a number but is too large for a whole number, so ToWholeNumber reports
    // Overflow while ToTruthValue still gives True.
    QTest::newRow("too large") << "1e12" << "Overflow" << "True";
}

void SettingsStoreTest::conversions()
{
    QFETCH(QString, text);
    QFETCH(QString, whole);
    QFETCH(QString, truth);
    // Runs a conversion and turns an ApplicationError into its description. Success and failure
    // can then be checked against the same string column.
    const auto outcome = [](auto convert) {
        try {
            return convert();
        } catch (const ApplicationError& error) {
            return error.Description();
        }
    };
    QCOMPARE(outcome([&] { return QString::number(ToWholeNumber(text)); }), whole);
    QCOMPARE(outcome([&] { return TruthText(ToTruthValue(text)); }), truth);
}

QTEST_MAIN(SettingsStoreTest)
#include "tst_settings_store.moc"
