#include "display.h"

#include <QByteArray>
#include <QByteArrayList>

#include <algorithm>
#include <cerrno>
#include <cstddef>
#include <cstring>
#include <netdb.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

namespace display {

namespace {

// A remote X server (ssh forwarding) that does not answer within this time counts as absent.
constexpr int tcpTimeoutMs = 3000;
constexpr int xTcpBasePort = 6000;

// Closes a socket when it goes out of scope.
class Socket
{
public:
    explicit Socket(int fd) : m_fd(fd) {}
    ~Socket()
    {
        if (m_fd >= 0)
            ::close(m_fd);
    }
    Socket(const Socket &) = delete;
    Socket &operator=(const Socket &) = delete;
    int fd() const { return m_fd; }

private:
    int m_fd;
};

// Connecting without blocking: a listening socket whose backlog is full still counts as answering.
bool connected(int result)
{
    return result == 0 || errno == EINPROGRESS || errno == EAGAIN;
}

// Whether a server listens on the Unix socket at path; abstract names live outside the file system.
bool unixSocketAccepts(const QByteArray &path, bool abstract = false)
{
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    const size_t offset = abstract ? 1 : 0;
    if (path.isEmpty() || offset + size_t(path.size()) >= sizeof(address.sun_path))
        return false;
    std::memcpy(address.sun_path + offset, path.constData(), size_t(path.size()));
    const auto length = socklen_t(offsetof(sockaddr_un, sun_path) + offset + size_t(path.size()) + (abstract ? 0 : 1));
    const Socket socket(::socket(AF_UNIX, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0));
    return socket.fd() >= 0 && connected(::connect(socket.fd(), reinterpret_cast<sockaddr *>(&address), length));
}

bool tcpAddressAccepts(const addrinfo &address)
{
    const Socket socket(::socket(address.ai_family, address.ai_socktype | SOCK_NONBLOCK | SOCK_CLOEXEC,
                                 address.ai_protocol));
    if (socket.fd() < 0)
        return false;
    if (::connect(socket.fd(), address.ai_addr, address.ai_addrlen) == 0)
        return true;
    if (errno != EINPROGRESS)
        return false;
    pollfd waiting{socket.fd(), POLLOUT, 0};
    if (::poll(&waiting, 1, tcpTimeoutMs) != 1)
        return false;
    int error = 0;
    socklen_t size = sizeof error;
    return ::getsockopt(socket.fd(), SOL_SOCKET, SO_ERROR, &error, &size) == 0 && error == 0;
}

bool tcpPortAccepts(const QByteArray &host, int port)
{
    addrinfo hints{};
    hints.ai_family = AF_UNSPEC;
    hints.ai_socktype = SOCK_STREAM;
    addrinfo *found = nullptr;
    if (::getaddrinfo(host.constData(), QByteArray::number(port).constData(), &hints, &found) != 0)
        return false;
    bool accepted = false;
    for (const addrinfo *address = found; address && !accepted; address = address->ai_next)
        accepted = tcpAddressAccepts(*address);
    ::freeaddrinfo(found);
    return accepted;
}

bool isNumber(const QByteArray &text)
{
    return !text.isEmpty() && std::all_of(text.cbegin(), text.cend(), [](char c) { return c >= '0' && c <= '9'; });
}

// The screen part of DISPLAY: nothing, or a dot and a number.
bool isScreenPart(const QByteArray &text)
{
    return text.isEmpty() || (text.startsWith('.') && isNumber(text.mid(1)));
}

// DISPLAY in the form [protocol/][host]:number[.screen], reached as libxcb reaches it: a local display
// through its abstract or file-system socket, else over TCP, a local one on localhost as the last resort.
bool xServerAccepts(const QByteArray &display)
{
    const qsizetype slash = display.lastIndexOf('/');
    const QByteArray protocol = slash < 0 ? QByteArray() : display.left(slash);
    const QByteArray rest = display.mid(slash + 1);
    const qsizetype colon = rest.lastIndexOf(':');
    if (colon < 0)
        return false;
    const QByteArray host = rest.left(colon);
    const QByteArray numberAndScreen = rest.mid(colon + 1);
    const qsizetype dot = numberAndScreen.indexOf('.');
    const QByteArray number = dot < 0 ? numberAndScreen : numberAndScreen.left(dot);
    if (!isNumber(number) || number.size() > 5 || !isScreenPart(numberAndScreen.mid(number.size())))
        return false;
    const int port = xTcpBasePort + number.toInt();
    const bool tcpProtocol = protocol.isEmpty() || protocol == "tcp" || protocol == "inet" || protocol == "inet6";
    if (protocol != "unix" && !host.isEmpty() && host != "unix")
        return tcpProtocol && tcpPortAccepts(host, port);
    if (!protocol.isEmpty() && protocol != "unix")
        return false;
    const QByteArray socketPath = "/tmp/.X11-unix/X" + number;
    return unixSocketAccepts(socketPath, true) || unixSocketAccepts(socketPath)
        || (protocol.isEmpty() && host.isEmpty() && tcpPortAccepts("localhost", port));
}

bool waylandCompositorAccepts()
{
    QByteArray name = qgetenv("WAYLAND_DISPLAY");
    if (name.isEmpty())
        name = "wayland-0";
    if (name.startsWith('/'))
        return unixSocketAccepts(name);
    const QByteArray runtimeDir = qgetenv("XDG_RUNTIME_DIR");
    return !runtimeDir.isEmpty() && unixSocketAccepts(runtimeDir + '/' + name);
}

// The platforms Qt tries in turn: QT_QPA_PLATFORM, or Qt's own choice from the session type.
QByteArrayList candidatePlatforms()
{
    const QByteArray chosen = qgetenv("QT_QPA_PLATFORM");
    if (!chosen.isEmpty())
        return chosen.split(';');
    if (qgetenv("XDG_SESSION_TYPE") == "wayland") {
        // Qt stays with X on GNOME even in a Wayland session.
        const bool gnome = qgetenv("XDG_CURRENT_DESKTOP").toLower().contains("gnome")
            || qgetenv("XDG_SESSION_DESKTOP").toLower().contains("gnome");
        if (!gnome)
            return {"wayland", "xcb"};
    }
    return {"xcb"};
}

bool platformAnswers(const QByteArray &entry)
{
    const QByteArray name = entry.split(':').constFirst().trimmed().toLower();
    if (name == "offscreen" || name == "minimal")
        return true;
    if (name == "xcb")
        return xServerAccepts(qgetenv("DISPLAY"));
    if (name.startsWith("wayland"))
        return waylandCompositorAccepts();
    return false;
}

} // namespace

QString unavailableReason()
{
    return QStringLiteral("DISPLAY bzw. WAYLAND_DISPLAY fehlt oder antwortet nicht");
}

bool isAvailable()
{
    const QByteArrayList platforms = candidatePlatforms();
    return std::any_of(platforms.cbegin(), platforms.cend(), platformAnswers);
}

} // namespace display
