/*
 * Runs the master side of a pseudo-terminal without blocking. Open sets raw mode through a slave
 * descriptor and closes it again, so that a hang-up on the master means nobody has the other side
 * open. Listening polls for that hang-up, while WriteSome and ReadSome pass the result of the
 * system call on. The destructor closes the master and removes the link Open made.
 */
#include "sim/uSimPty.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <termios.h>
#include <unistd.h>

TPtyTransport::~TPtyTransport()
{
    if (Master >= 0)
        close(Master);
    if (!Link.empty())
        unlink(Link.c_str());
}

bool TPtyTransport::Open(const std::string& link, std::string& error)
{
    int slave = -1;
    char name[256] = {};
    if (openpty(&Master, &slave, name, nullptr, nullptr) != 0) {
        error = std::string("cannot open a pseudo-terminal: ") + std::strerror(errno);
        return false;
    }
    termios tio{};
    tcgetattr(slave, &tio);
    cfmakeraw(&tio);
    tcsetattr(slave, TCSANOW, &tio);
    close(slave); // from now on the terminal reports a hang-up until someone opens it
    // Without O_NONBLOCK a full terminal would block write, and with it the whole run.
    fcntl(Master, F_SETFL, fcntl(Master, F_GETFL) | O_NONBLOCK);
    fcntl(Master, F_SETFD, FD_CLOEXEC);
    SlavePath = name;
    if (link.empty())
        return true;
    struct stat existing {};
    // lstat looks at the link itself, so an older link is recognised even when its target is gone.
    if (lstat(link.c_str(), &existing) == 0) {
        if (!S_ISLNK(existing.st_mode)) {
            error = "cannot make the link " + link + ": a file of that name exists";
            return false;
        }
        unlink(link.c_str());
    }
    if (symlink(SlavePath.c_str(), link.c_str()) != 0) {
        error = "cannot make the link " + link + ": " + std::strerror(errno);
        return false;
    }
    // Set only after symlink succeeded; a refused Open leaves the destructor nothing to unlink.
    Link = link;
    return true;
}

bool TPtyTransport::Listening()
{
    pollfd entry{Master, 0, 0};
    // No events are asked for, since poll reports hang-up and errors regardless.
    const bool open = poll(&entry, 1, 0) >= 0 && !(entry.revents & (POLLHUP | POLLERR | POLLNVAL));
    // Only the change from open to closed calls Forget, not each look at a closed terminal.
    if (WasListening && !open)
        Forget();
    WasListening = open;
    return open;
}

ssize_t TPtyTransport::WriteSome(const char* bytes, size_t count)
{
    return write(Master, bytes, count); // a hang-up (EIO) is noticed by Listening
}

ssize_t TPtyTransport::ReadSome(char* bytes, size_t count)
{
    return read(Master, bytes, count);
}

long TPtyTransport::UnreadByOtherSide() const
{
    // The unread bytes are counted on the other side; a second, short-lived descriptor of
    // it asks without taking anything.
    const int slave = open(SlavePath.c_str(), O_RDONLY | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
    if (slave < 0)
        return -1;
    int unread = -1;
    if (ioctl(slave, FIONREAD, &unread) != 0)
        unread = -1;
    close(slave);
    return unread;
}

std::string TPtyTransport::Describe() const
{
    return "pseudo-terminal " + SlavePath + (Link.empty() ? "" : " (link " + Link + ")");
}
