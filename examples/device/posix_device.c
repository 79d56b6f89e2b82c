/*
 * posix_device - the example device of examples/arduino/orvento_basic as a host program, on
 * device/orvento.h: it sends a sine as "analog input" on channel 1 and a counter on channel 2,
 * switches its "LED" on "#13F1;" and off on "#13F0;" (printed, and reported on channel 3), and
 * prints every text of channel 9 on Orvento's console. One transport per run:
 *
 *   posix_device --pty-link /tmp/ttyOrventoDevice   a pseudo-terminal; Orvento's serial
 *                                                   interface opens the link name
 *   posix_device --udp 15006 [--to 127.0.0.1:15005] commands from Orvento's UDP send interface
 *                                                   on port 15006, values to its UDP receive
 *   posix_device --tcp 15007                        a TCP server for Orvento's TCP client
 *
 * --bind ADDR listens on another address than 127.0.0.1; --period MS sets the send period
 * (default 200). The first line of output says where the device is; then one line per event:
 * "LED an", "LED aus", "Text: ...". Stops on Ctrl+C.
 */
#define _DEFAULT_SOURCE
#define _XOPEN_SOURCE 600
#include <arpa/inet.h>
#include <errno.h>
#include <fcntl.h>
#include <math.h>
#include <netinet/in.h>
#include <poll.h>
#include <signal.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/socket.h>
#include <termios.h>
#include <time.h>
#include <unistd.h>

#include "orvento.h"

enum transport { NONE, PTY, UDP, TCP };

static struct {
    enum transport kind;
    int fd;          /* the pty master, the UDP socket or the TCP client */
    int listener;    /* TCP: the listening socket */
    struct sockaddr_in peer; /* UDP: where the values go */
    char datagram[ORV_MAX_COMMAND + 1];
    unsigned datagramLength;
    int led;
} dev = {NONE, -1, -1, {0}, {0}, 0, 0};

static volatile sig_atomic_t stopping = 0;

static void on_signal(int sig)
{
    (void)sig;
    stopping = 1;
}

static long now_ms(void)
{
    struct timespec t;
    clock_gettime(CLOCK_MONOTONIC, &t);
    return t.tv_sec * 1000L + t.tv_nsec / 1000000L;
}

/* The write function of every command: a stream gets the pieces as they come; UDP collects
 * them and sends the datagram at the piece that ends the command. Nobody listening (a pty that
 * nobody opened, no TCP client): the command is dropped, never queued. */
static void device_write(void *ctx, const char *bytes, unsigned len)
{
    (void)ctx;
    if (dev.kind == UDP) {
        if (dev.datagramLength + len <= ORV_MAX_COMMAND) {
            memcpy(dev.datagram + dev.datagramLength, bytes, len);
            dev.datagramLength += len;
        }
        if (len > 0 && bytes[len - 1] == ';') {
            sendto(dev.fd, dev.datagram, dev.datagramLength, 0, (struct sockaddr *)&dev.peer,
                   sizeof dev.peer);
            dev.datagramLength = 0;
        }
        return;
    }
    if (dev.fd < 0)
        return;
    if (dev.kind == PTY) {
        struct pollfd p = {dev.fd, POLLOUT, 0};
        if (poll(&p, 1, 0) != 1 || (p.revents & POLLHUP))
            return; /* nobody has the terminal open */
    }
    while (len > 0) {
        ssize_t n = write(dev.fd, bytes, len);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return;
        bytes += n;
        len -= (unsigned)n;
    }
}

static void on_number(void *ctx, unsigned channel, double value)
{
    (void)ctx;
    if (channel != 13)
        return;
    dev.led = value != 0;
    printf("LED %s\n", dev.led ? "an" : "aus");
    fflush(stdout);
    orv_send_number(device_write, 0, 3, dev.led, 0);
}

static void on_text(void *ctx, unsigned channel, const char *text)
{
    (void)ctx;
    if (channel != 9)
        return;
    printf("Text: %s\n", text);
    fflush(stdout);
    orv_send_console(device_write, 0, text);
}

static int open_pty(const char *link)
{
    struct termios raw;
    const char *name;
    int slave;
    int master = posix_openpt(O_RDWR | O_NOCTTY);
    if (master < 0 || grantpt(master) != 0 || unlockpt(master) != 0 || !(name = ptsname(master)))
        return -1;
    /* Raw from the start: no echo, no line editing, whoever opens the other side. */
    slave = open(name, O_RDWR | O_NOCTTY);
    if (slave >= 0) {
        tcgetattr(slave, &raw);
        cfmakeraw(&raw);
        tcsetattr(slave, TCSANOW, &raw);
        close(slave);
    }
    unlink(link);
    if (symlink(name, link) != 0) {
        perror(link);
        return -1;
    }
    printf("PTY %s %s\n", name, link);
    return master;
}

static int open_socket(int type, const char *bind_address, int port)
{
    struct sockaddr_in a;
    int one = 1;
    int fd = socket(AF_INET, type, 0);
    memset(&a, 0, sizeof a);
    a.sin_family = AF_INET;
    a.sin_port = htons((unsigned short)port);
    if (fd < 0 || inet_pton(AF_INET, bind_address, &a.sin_addr) != 1)
        return -1;
    setsockopt(fd, SOL_SOCKET, SO_REUSEADDR, &one, sizeof one);
    if (bind(fd, (struct sockaddr *)&a, sizeof a) != 0 || (type == SOCK_STREAM && listen(fd, 1) != 0)) {
        perror("bind");
        close(fd);
        return -1;
    }
    return fd;
}

static int parse_address(const char *text, struct sockaddr_in *a)
{
    char host[64];
    const char *colon = strrchr(text, ':');
    if (!colon || (size_t)(colon - text) >= sizeof host)
        return 0;
    memcpy(host, text, (size_t)(colon - text));
    host[colon - text] = '\0';
    memset(a, 0, sizeof *a);
    a->sin_family = AF_INET;
    a->sin_port = htons((unsigned short)atoi(colon + 1));
    return inet_pton(AF_INET, host, &a->sin_addr) == 1;
}

/* Waits up to ms for bytes from Orvento (or a TCP client) and feeds them to the parser. */
static void receive(orv_parser *parser, int ms)
{
    char bytes[512];
    ssize_t n, i;
    struct pollfd p = {dev.kind == TCP && dev.fd < 0 ? dev.listener : dev.fd, POLLIN, 0};
    if (poll(&p, 1, ms) <= 0)
        return;
    if (p.revents & POLLHUP && dev.kind == PTY) {
        usleep((useconds_t)ms * 1000); /* nobody has the terminal open: wait for Orvento */
        return;
    }
    if (dev.kind == TCP && dev.fd < 0) {
        dev.fd = accept(dev.listener, 0, 0);
        orv_parser_reset(parser);
        return;
    }
    n = read(dev.fd, bytes, sizeof bytes);
    if (n <= 0 && dev.kind == TCP) { /* the client went: wait for the next */
        close(dev.fd);
        dev.fd = -1;
        return;
    }
    for (i = 0; i < n; ++i)
        orv_parser_feed(parser, bytes[i]);
    if (dev.kind == UDP)
        orv_parser_reset(parser); /* a datagram holds whole commands */
}

static int usage(void)
{
    fprintf(stderr, "usage: posix_device (--pty-link PATH | --udp PORT [--to ADDR:PORT] | --tcp PORT)"
                    " [--bind ADDR] [--period MS]\n");
    return 2;
}

int main(int argc, char **argv)
{
    const char *link = 0, *bind_address = "127.0.0.1", *to = "127.0.0.1:15005";
    int port = 0, period = 200, i;
    unsigned long counter = 0;
    long next;
    orv_parser parser;
    for (i = 1; i + 1 < argc; i += 2) {
        if (strcmp(argv[i], "--pty-link") == 0) {
            dev.kind = PTY;
            link = argv[i + 1];
        } else if (strcmp(argv[i], "--udp") == 0 || strcmp(argv[i], "--tcp") == 0) {
            dev.kind = argv[i][2] == 'u' ? UDP : TCP;
            port = atoi(argv[i + 1]);
        } else if (strcmp(argv[i], "--to") == 0) {
            to = argv[i + 1];
        } else if (strcmp(argv[i], "--bind") == 0) {
            bind_address = argv[i + 1];
        } else if (strcmp(argv[i], "--period") == 0) {
            period = atoi(argv[i + 1]);
        } else {
            return usage();
        }
    }
    if (i != argc || dev.kind == NONE || period <= 0)
        return usage();
    signal(SIGINT, on_signal);
    signal(SIGTERM, on_signal);
    signal(SIGPIPE, SIG_IGN);
    if (dev.kind == PTY) {
        dev.fd = open_pty(link);
    } else if (dev.kind == UDP) {
        dev.fd = open_socket(SOCK_DGRAM, bind_address, port);
        if (!parse_address(to, &dev.peer)) {
            fprintf(stderr, "posix_device: --to needs ADDR:PORT\n");
            return 2;
        }
        if (dev.fd >= 0)
            printf("UDP %s:%d -> %s\n", bind_address, port, to);
    } else {
        dev.listener = open_socket(SOCK_STREAM, bind_address, port);
        if (dev.listener >= 0)
            printf("TCP %s:%d\n", bind_address, port);
    }
    if (dev.fd < 0 && dev.listener < 0)
        return 1;
    fflush(stdout);

    orv_parser_init(&parser, on_number, on_text, 0);
    orv_send_console(device_write, 0, "posix_device bereit");
    next = now_ms();
    while (!stopping) {
        long wait = next - now_ms();
        if (wait > 0) {
            receive(&parser, (int)wait);
            continue;
        }
        next += period;
        orv_send_number(device_write, 0, 1, 2.5 + 2.5 * sin(counter * 0.1), 2);
        orv_send_number(device_write, 0, 2, (double)counter++, 0);
    }
    if (link)
        unlink(link);
    return 0;
}
