// SPDX-License-Identifier: GPL-3.0-or-later
#include "settings/SettingsStore.h"

#include "platform/ApplicationError.h"

#include <QFile>
#include <QMap>
#include <QSettings>

namespace {
const QString Application = QStringLiteral("Quillane");
const QString Section = QStringLiteral("Brevanto");

QString KeyPath(const QString& key)
{
    return Section + u'/' + key;
}

// The keys of the section as they stand in the store's file, each with the text after its
// "=" without the blanks around it; the last line of a key counts, as it does for the INI reader.
QMap<QString, QString> TextsAsWritten(const QString& fileName)
{
    QMap<QString, QString> texts;
    QFile file(fileName);
    if (!file.open(QIODevice::ReadOnly | QIODevice::Text))
        return texts;
    const QString sectionLine = u'[' + Section + u']';
    bool inSection = false;
    while (!file.atEnd()) {
        const QString line = QString::fromUtf8(file.readLine()).trimmed();
        if (line.startsWith(u'[')) {
            inSection = line == sectionLine;
            continue;
        }
        const qsizetype equals = line.indexOf(u'=');
        if (!inSection || equals < 0)
            continue;
        // Keys are written with their blanks and other special characters as %XX.
        const QByteArray key = QByteArray::fromPercentEncoding(line.left(equals).trimmed().toUtf8());
        texts.insert(QString::fromUtf8(key), line.mid(equals + 1).trimmed());
    }
    return texts;
}

// A hand-edited file may hold a text with unquoted commas, which the INI reader splits into a
// list, dropping the blanks around each comma, and would write back so with the next change
// of any key. Such a value is stored again as the text that stands in the file, before the
// store is read or written.
void KeepHandEditedTexts(QSettings& store)
{
    store.beginGroup(Section);
    QStringList split;
    for (const QString& key : store.childKeys()) {
        if (store.value(key).typeId() == QMetaType::QStringList)
            split.append(key);
    }
    store.endGroup();
    if (split.isEmpty())
        return;
    const QMap<QString, QString> written = TextsAsWritten(store.fileName());
    for (const QString& key : std::as_const(split))
        store.setValue(KeyPath(key), written.value(key));
    store.sync();
}
}  // namespace

QString GetSetting(const QString& key, const QString& defaultValue)
{
    QSettings store(Application);
    KeepHandEditedTexts(store);
    return store.value(KeyPath(key), defaultValue).toString();
}

void SaveSetting(const QString& key, const QString& value)
{
    QSettings store(Application);
    KeepHandEditedTexts(store);
    store.setValue(KeyPath(key), value);
    store.sync();
    if (store.status() == QSettings::AccessError)
        throw ApplicationError(ErrorText::PathFileAccessError);
}

QString SettingsFileName()
{
    return QSettings(Application).fileName();
}
