#include "platform/linux/PortalScreenshot.h"

#include "platform/PlatformError.h"

#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QDBusObjectPath>
#include <QEventLoop>
#include <QImageReader>
#include <QThread>
#include <QTimer>
#include <QUrl>
#include <QVariantMap>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>

namespace orvinta {

namespace {

using namespace std::chrono_literals;

const QString kPortal = QStringLiteral("org.freedesktop.portal.Desktop");
const QString kPortalPath = QStringLiteral("/org/freedesktop/portal/desktop");
const QString kRequestInterface = QStringLiteral("org.freedesktop.portal.Request");
// The bus itself answers at once: this only guards against a bus that hangs.
constexpr auto kBusQuestion = 2s;
constexpr auto kRequestLimit = 60s;

int Milliseconds(std::chrono::steady_clock::duration duration)
{
    return static_cast<int>(std::max<std::int64_t>(
        0, std::chrono::duration_cast<std::chrono::milliseconds>(duration).count()));
}

QDBusMessage AskBus(const QDBusConnection& bus, const QString& method, const QVariantList& arguments)
{
    QDBusMessage message = QDBusMessage::createMethodCall(QStringLiteral("org.freedesktop.DBus"),
                                                          QStringLiteral("/org/freedesktop/DBus"),
                                                          QStringLiteral("org.freedesktop.DBus"), method);
    message.setArguments(arguments);
    return bus.call(message, QDBus::Block, Milliseconds(kBusQuestion));
}

bool ReplyIs(const QDBusMessage& reply, auto test)
{
    return reply.type() == QDBusMessage::ReplyMessage && !reply.arguments().isEmpty() &&
           test(reply.arguments().first());
}

// Running, or started by the bus on the first call to it.
bool PortalOnBus(const QDBusConnection& bus)
{
    if (ReplyIs(AskBus(bus, QStringLiteral("NameHasOwner"), {kPortal}), [](const QVariant& v) { return v.toBool(); }))
        return true;
    return ReplyIs(AskBus(bus, QStringLiteral("ListActivatableNames"), {}),
                   [](const QVariant& v) { return v.toStringList().contains(kPortal); });
}

// Request objects are named after our unique bus name and a token of our own, so the
// answer can be listened for before the call that may bring it is made.
QString RequestPath(const QDBusConnection& bus, const QString& token)
{
    QString sender = bus.baseService().mid(1);
    sender.replace(QLatin1Char('.'), QLatin1Char('_'));
    return kPortalPath + QStringLiteral("/request/") + sender + QLatin1Char('/') + token;
}

QString NextToken()
{
    static std::atomic<unsigned> counter{0};
    return QStringLiteral("orvinta%1").arg(++counter);
}

}  // namespace

// Receives the portal's answer to one request, on the thread that waits for it.
class PortalAnswer : public QObject {
    Q_OBJECT
public:
    explicit PortalAnswer(QEventLoop& loop) : loop_(loop) {}

    std::optional<unsigned> response;
    QString uri;

public slots:
    void OnResponse(uint code, const QVariantMap& results)
    {
        response = code;
        uri = results.value(QStringLiteral("uri")).toString();
        loop_.quit();
    }

private:
    QEventLoop& loop_;
};

namespace {

QImage ReadPortalFile(const QString& uri)
{
    const QUrl url(uri);
    if (!url.isLocalFile()) throw PlatformError("the portal's picture is no local file");
    QImageReader reader(url.toLocalFile());
    QImage picture;
    if (!reader.read(&picture) || picture.isNull()) throw PlatformError("the portal's picture cannot be read");
    // The format of the X server's pictures, so that both take the same ways to the file.
    return picture.convertToFormat(QImage::Format_BGR888);
}

// Runs on a thread of its own: the answer comes as a signal, and the caller's thread must
// not dispatch its own events meanwhile.
QImage AskPortal()
{
    const auto deadline = std::chrono::steady_clock::now() + kRequestLimit;
    QDBusConnection bus = QDBusConnection::sessionBus();
    if (!bus.isConnected()) throw PlatformError("no session bus");
    if (!PortalOnBus(bus)) throw PlatformError("no desktop portal on the session bus");

    QEventLoop loop;
    PortalAnswer answer(loop);
    const QString token = NextToken();
    QString request = RequestPath(bus, token);
    const auto listen = [&](const QString& path, bool on) {
        const QString signal = QStringLiteral("Response");
        const char* slot = SLOT(OnResponse(uint, QVariantMap));
        return on ? bus.connect(kPortal, path, kRequestInterface, signal, &answer, slot)
                  : bus.disconnect(kPortal, path, kRequestInterface, signal, &answer, slot);
    };
    if (!listen(request, true)) throw PlatformError("cannot listen for the portal's answer");
    const std::unique_ptr<QString, std::function<void(QString*)>> stopListening(
        &request, [&](QString* path) { listen(*path, false); });

    QDBusMessage call = QDBusMessage::createMethodCall(kPortal, kPortalPath,
                                                       QStringLiteral("org.freedesktop.portal.Screenshot"),
                                                       QStringLiteral("Screenshot"));
    call.setArguments({QString(), QVariantMap{{QStringLiteral("handle_token"), token},
                                              {QStringLiteral("interactive"), false}}});
    const QDBusMessage reply =
        bus.call(call, QDBus::Block, Milliseconds(deadline - std::chrono::steady_clock::now()));
    if (reply.type() != QDBusMessage::ReplyMessage || reply.arguments().isEmpty())
        throw PlatformError("the portal did not take the request");
    // Portals older than the predictable request names return another path.
    const QString given = reply.arguments().first().value<QDBusObjectPath>().path();
    if (!given.isEmpty() && given != request) {
        listen(request, false);
        request = given;
        listen(request, true);
    }

    QTimer::singleShot(Milliseconds(deadline - std::chrono::steady_clock::now()), &loop, &QEventLoop::quit);
    if (!answer.response) loop.exec();
    if (!answer.response) {
        // Takes a pending permission question off the screen.
        bus.call(QDBusMessage::createMethodCall(kPortal, request, kRequestInterface, QStringLiteral("Close")),
                 QDBus::NoBlock);
        throw PlatformError("the portal gave no answer in time");
    }
    if (*answer.response != 0)
        throw PlatformError("the portal refused the screenshot: response " + std::to_string(*answer.response));
    return ReadPortalFile(answer.uri);
}

}  // namespace

CapturedPicture TakePortalScreenshot()
{
    QImage picture;
    std::string failure = "the portal's thread did not run";
    std::unique_ptr<QThread> worker(QThread::create([&] {
        try {
            picture = AskPortal();
            failure.clear();
        } catch (const std::exception& error) {
            failure = error.what();
        }
    }));
    worker->start();
    worker->wait();
    if (!failure.empty()) throw PlatformError(failure);
    return picture;
}

}  // namespace orvinta

#include "PortalScreenshot.moc"
