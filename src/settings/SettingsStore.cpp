#include "settings/SettingsStore.h"

#include <QSettings>

namespace {
const QString Application = QStringLiteral("Quillane");
const QString Section = QStringLiteral("Brevanto");

QString KeyPath(const QString& key)
{
    return Section + u'/' + key;
}
}  // namespace

QString GetSetting(const QString& key, const QString& defaultValue)
{
    const QSettings store(Application);
    const QVariant value = store.value(KeyPath(key), defaultValue);
    // A hand-edited file may hold an unquoted text with commas, which the INI reader
    // splits into a list; the stored text is the whole line.
    if (value.typeId() == QMetaType::QStringList)
        return value.toStringList().join(QStringLiteral(", "));
    return value.toString();
}

void SaveSetting(const QString& key, const QString& value)
{
    // A store that cannot be written loses the value; the caller goes on regardless.
    QSettings store(Application);
    store.setValue(KeyPath(key), value);
    store.sync();
}
