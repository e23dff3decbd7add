// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/WindowBus.h"

#include "app/Form1.h"
#include "platform/NativeNames.h"

#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QDBusMetaType>
#include <QTimer>

#include <cstdio>
#include <cstdlib>

namespace {
const QString BusName = QStringLiteral("com.brevanto.Brevanto");
const QString ObjectPath = QStringLiteral("/com/brevanto/Brevanto");
const QString HandOverName = QStringLiteral("brevanto-hand-over");
// The window answers as soon as it has taken the paths; a window that is stuck does not.
constexpr int AddingLimitMinutes = 10;

// The answers that mean the window closed before it took the call.
bool WindowIsGone(const QDBusMessage& reply)
{
    static const QStringList gone{QStringLiteral("org.freedesktop.DBus.Error.ServiceUnknown"),
                                  QStringLiteral("org.freedesktop.DBus.Error.NameHasNoOwner"),
                                  QStringLiteral("org.freedesktop.DBus.Error.UnknownObject")};
    return gone.contains(reply.errorName());
}

// Paths travel as bytes ("aay"), which the bus knows once the type is registered.
void RegisterPathListType()
{
    qDBusRegisterMetaType<QByteArrayList>();
}

struct HandOverConnection {
    QDBusConnection bus = QDBusConnection::connectToBus(QDBusConnection::SessionBus, HandOverName);
    ~HandOverConnection() { QDBusConnection::disconnectFromBus(HandOverName); }
};

int Failed(const QString& reason)
{
    std::fprintf(stderr, "brevanto: %s\n", qPrintable(reason));
    return EXIT_FAILURE;
}
}  // namespace

WindowBusAdaptor::WindowBusAdaptor(Form1& window) : QDBusAbstractAdaptor(&window), window_(window)
{
    RegisterPathListType();
}

bool WindowBusAdaptor::AddFiles(const QByteArrayList& paths)
{
    window_.setWindowState(window_.windowState() & ~Qt::WindowMinimized);
    window_.show();
    window_.raise();
    window_.activateWindow();
    if (window_.IsBusy())
        return false;
    QStringList texts;
    for (const QByteArray& path : paths)
        texts.append(DecodeNativeName(path));
    // Answered before the folders are walked: the walk pumps the window's events, and a
    // caller waiting on it would hold the bus call open for as long as it takes.
    QTimer::singleShot(0, &window_, [&window = window_, texts] { window.ListCommands().ListView1_OLEDragDrop(texts); });
    return true;
}

void PutWindowOnBus(Form1& window)
{
    QDBusConnection bus = QDBusConnection::sessionBus();
    if (!bus.isConnected())
        return;
    new WindowBusAdaptor(window);
    if (bus.registerObject(ObjectPath, &window))
        bus.interface()->registerService(BusName, QDBusConnectionInterface::QueueService,
                                         QDBusConnectionInterface::DontAllowReplacement);
}

std::optional<int> HandPathsToOpenWindow(const QStringList& paths)
{
    if (paths.isEmpty())
        return std::nullopt;
    // A connection of its own, closed again: the shared session connection made before the
    // window's application exists would never deliver the calls that window is to answer.
    HandOverConnection connection;
    QDBusConnection& bus = connection.bus;
    if (!bus.isConnected() || !bus.interface()->isServiceRegistered(BusName))
        return std::nullopt;
    RegisterPathListType();
    QByteArrayList bytes;
    for (const QString& path : paths)
        bytes.append(EncodeNativeName(path));
    QDBusMessage call = QDBusMessage::createMethodCall(BusName, ObjectPath, BusName, QStringLiteral("AddFiles"));
    call << QVariant::fromValue(bytes);
    call.setAutoStartService(false);
    const QDBusMessage reply = bus.call(call, QDBus::Block, AddingLimitMinutes * 60 * 1000);
    if (reply.type() == QDBusMessage::ReplyMessage) {
        if (reply.arguments().value(0).toBool())
            return EXIT_SUCCESS;
        return Failed(QStringLiteral("the open window is converting or adding files, and its list is locked "
                                     "until it is done; the files were not added"));
    }
    if (WindowIsGone(reply))
        return std::nullopt;
    if (reply.errorName() == QStringLiteral("org.freedesktop.DBus.Error.NoReply"))
        return Failed(QStringLiteral("the open window has not answered after %1 minutes; it may still add the files")
                          .arg(AddingLimitMinutes));
    return Failed(QStringLiteral("the open window did not take the files: ") + reply.errorMessage());
}
