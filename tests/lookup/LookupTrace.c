// A library for LD_PRELOAD that writes down every name lookup of the process it is loaded into,
// and of the processes that process starts (they inherit LD_PRELOAD): the resolver functions of
// the C library, and any socket that goes to port 53, which catches a DNS client that talks to
// the name server itself. Each event is one line appended to the file named by
// BRISOLT_LOOKUP_TRACE; the real function runs afterwards, unchanged.
//
// Lines, each ending in the library that made the call and the process id:
//   process <pid> <program>                    the library was loaded into a process
//   lookup <function> <name> (...)             a resolver function was asked for a name
//   dns connect <address>:53 tcp|udp (...)     a socket was connected to port 53
//   dns send <address>:53 tcp|udp query <name> by <function> (...)
//                                              a message went to port 53 (name: its question)
//
// Only for tests: it makes every process that loads it write a file.

#define _GNU_SOURCE
#include <arpa/inet.h>
#include <dlfcn.h>
#include <fcntl.h>
#include <netdb.h>
#include <netinet/in.h>
#include <stdarg.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/socket.h>
#include <sys/syscall.h>
#include <sys/uio.h>
#include <unistd.h>

#define TRACE_VISIBLE __attribute__((visibility("default")))

struct __res_state;

// Appends one line with a single write(), so lines of several processes and threads do not mix.
static void trace(const char* format, ...)
{
    const char* path = getenv("BRISOLT_LOOKUP_TRACE");
    if (!path || !*path)
        return;
    char line[1024];
    va_list arguments;
    va_start(arguments, format);
    int length = vsnprintf(line, sizeof line - 1, format, arguments);
    va_end(arguments);
    if (length < 0)
        return;
    if (length > (int)sizeof line - 2)
        length = (int)sizeof line - 2;
    line[length++] = '\n';
    const int fd = open(path, O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC, 0600);
    if (fd < 0)
        return;
    // The system call itself: write() below is this library's own.
    const long written = syscall(SYS_write, fd, line, (size_t)length);
    (void)written;
    close(fd);
}

static void* real(const char* name)
{
    void* function = dlsym(RTLD_NEXT, name);
    if (!function) {
        trace("error %s not found", name);
        abort();
    }
    return function;
}

__attribute__((constructor)) static void announce(void)
{
    char program[512];
    const ssize_t length = readlink("/proc/self/exe", program, sizeof program - 1);
    program[length > 0 ? length : 0] = '\0';
    trace("process %d %s", (int)getpid(), program);
}

// The port-53 address in text, or 0 when the address is not one.
static int port53(const struct sockaddr* address, socklen_t length, char* text, size_t size)
{
    if (!address)
        return 0;
    if (address->sa_family == AF_INET && length >= (socklen_t)sizeof(struct sockaddr_in)) {
        const struct sockaddr_in* in = (const struct sockaddr_in*)address;
        return ntohs(in->sin_port) == 53 && inet_ntop(AF_INET, &in->sin_addr, text, size);
    }
    if (address->sa_family == AF_INET6 && length >= (socklen_t)sizeof(struct sockaddr_in6)) {
        const struct sockaddr_in6* in6 = (const struct sockaddr_in6*)address;
        return ntohs(in6->sin6_port) == 53 && inet_ntop(AF_INET6, &in6->sin6_addr, text, size);
    }
    return 0;
}

// The library the call came from, for the reader of the trace.
static const char* caller(const void* address)
{
    Dl_info info;
    if (!dladdr(address, &info) || !info.dli_fname)
        return "?";
    const char* slash = strrchr(info.dli_fname, '/');
    return slash ? slash + 1 : info.dli_fname;
}

static const char* socketType(int fd)
{
    int type = 0;
    socklen_t length = sizeof type;
    if (getsockopt(fd, SOL_SOCKET, SO_TYPE, &type, &length) != 0)
        return "?";
    return type == SOCK_STREAM ? "tcp" : type == SOCK_DGRAM ? "udp" : "other";
}

// The name asked for in a DNS message (after a stream's two-byte length), or "?".
static void question(const void* data, size_t size, int stream, char* name, size_t room)
{
    const unsigned char* at = (const unsigned char*)data;
    size_t i = (stream ? 2 : 0) + 12, out = 0;
    while (data && i < size && at[i] != 0 && at[i] < 64 && out + at[i] + 2 < room) {
        const size_t label = at[i++];
        if (i + label > size)
            break;
        if (out)
            name[out++] = '.';
        for (size_t k = 0; k < label; ++k, ++i)
            name[out++] = (at[i] > ' ' && at[i] < 127) ? (char)at[i] : '?';
    }
    if (!out)
        name[out++] = '?';
    name[out] = '\0';
}

// Sockets connected to port 53, so that their later writes count as queries. A mark is checked
// against the socket's peer before use, so a reused descriptor number is no false event.
#define MARKED_SOCKETS 65536
static unsigned char g_connected53[MARKED_SOCKETS / 8];

static void mark(int fd, int on)
{
    if (fd < 0 || fd >= MARKED_SOCKETS)
        return;
    if (on)
        __atomic_or_fetch(&g_connected53[fd / 8], (unsigned char)(1u << (fd % 8)),
                          __ATOMIC_RELAXED);
    else
        __atomic_and_fetch(&g_connected53[fd / 8], (unsigned char)~(1u << (fd % 8)),
                           __ATOMIC_RELAXED);
}

static void traceSend(const char* function, int fd, const char* host, const void* data, size_t size,
                      const void* from)
{
    const char* type = socketType(fd);
    char name[256];
    question(data, size, strcmp(type, "tcp") == 0, name, sizeof name);
    trace("dns send %s:53 %s query %s by %s (%s, pid %d)", host, type, name, function, caller(from),
          (int)getpid());
}

// Writes a "dns send" line when a write without an address goes to a socket connected to port 53.
static void traceConnectedSend(const char* function, int fd, const void* data, size_t size,
                               const void* from)
{
    if (fd < 0 || fd >= MARKED_SOCKETS ||
        !(__atomic_load_n(&g_connected53[fd / 8], __ATOMIC_RELAXED) & (1u << (fd % 8))))
        return;
    struct sockaddr_storage peer;
    socklen_t length = sizeof peer;
    char host[INET6_ADDRSTRLEN];
    if (getpeername(fd, (struct sockaddr*)&peer, &length) != 0 ||
        !port53((const struct sockaddr*)&peer, length, host, sizeof host)) {
        mark(fd, 0);
        return;
    }
    traceSend(function, fd, host, data, size, from);
}

// Writes a "dns send" line when data is sent to port 53 of any host.
static void traceSendTo(const char* function, int fd, const struct sockaddr* address,
                        socklen_t length, const void* data, size_t size, const void* from)
{
    char host[INET6_ADDRSTRLEN];
    if (!address)
        traceConnectedSend(function, fd, data, size, from);
    else if (port53(address, length, host, sizeof host))
        traceSend(function, fd, host, data, size, from);
}

static void traceLookup(const char* function, const char* name, const void* from)
{
    trace("lookup %s %s (%s, pid %d)", function, name ? name : "(null)", caller(from),
          (int)getpid());
}

TRACE_VISIBLE int getaddrinfo(const char* node, const char* service, const struct addrinfo* hints,
                              struct addrinfo** result)
{
    traceLookup("getaddrinfo", node, __builtin_return_address(0));
    int (*next)(const char*, const char*, const struct addrinfo*, struct addrinfo**) =
        real("getaddrinfo");
    return next(node, service, hints, result);
}

TRACE_VISIBLE int getaddrinfo_a(int mode, struct gaicb* list[], int count, struct sigevent* event)
{
    for (int i = 0; i < count; ++i)
        if (list[i])
            traceLookup("getaddrinfo_a", list[i]->ar_name, __builtin_return_address(0));
    int (*next)(int, struct gaicb*[], int, struct sigevent*) = real("getaddrinfo_a");
    return next(mode, list, count, event);
}

TRACE_VISIBLE struct hostent* gethostbyname(const char* name)
{
    traceLookup("gethostbyname", name, __builtin_return_address(0));
    struct hostent* (*next)(const char*) = real("gethostbyname");
    return next(name);
}

TRACE_VISIBLE struct hostent* gethostbyname2(const char* name, int family)
{
    traceLookup("gethostbyname2", name, __builtin_return_address(0));
    struct hostent* (*next)(const char*, int) = real("gethostbyname2");
    return next(name, family);
}

TRACE_VISIBLE int gethostbyname_r(const char* name, struct hostent* entry, char* buffer,
                                  size_t size, struct hostent** result, int* error)
{
    traceLookup("gethostbyname_r", name, __builtin_return_address(0));
    int (*next)(const char*, struct hostent*, char*, size_t, struct hostent**, int*) =
        real("gethostbyname_r");
    return next(name, entry, buffer, size, result, error);
}

TRACE_VISIBLE int gethostbyname2_r(const char* name, int family, struct hostent* entry,
                                   char* buffer, size_t size, struct hostent** result, int* error)
{
    traceLookup("gethostbyname2_r", name, __builtin_return_address(0));
    int (*next)(const char*, int, struct hostent*, char*, size_t, struct hostent**, int*) =
        real("gethostbyname2_r");
    return next(name, family, entry, buffer, size, result, error);
}

// The resolver's query functions, under their names since glibc 2.34 and their older ones (which
// programs built against older headers call).
#define TRACE_QUERY(exported, traced)                                                              \
    TRACE_VISIBLE int exported(const char* name, int klass, int type, unsigned char* answer,       \
                               int size)                                                           \
    {                                                                                              \
        traceLookup(#traced, name, __builtin_return_address(0));                                   \
        int (*next)(const char*, int, int, unsigned char*, int) = real(#exported);                 \
        return next(name, klass, type, answer, size);                                              \
    }
#define TRACE_NQUERY(exported, traced)                                                             \
    TRACE_VISIBLE int exported(struct __res_state* state, const char* name, int klass, int type,   \
                               unsigned char* answer, int size)                                    \
    {                                                                                              \
        traceLookup(#traced, name, __builtin_return_address(0));                                   \
        int (*next)(struct __res_state*, const char*, int, int, unsigned char*, int) =             \
            real(#exported);                                                                       \
        return next(state, name, klass, type, answer, size);                                       \
    }
TRACE_QUERY(res_query, res_query)
TRACE_QUERY(__res_query, res_query)
TRACE_QUERY(res_search, res_search)
TRACE_QUERY(__res_search, res_search)
TRACE_NQUERY(res_nquery, res_nquery)
TRACE_NQUERY(__res_nquery, res_nquery)
TRACE_NQUERY(res_nsearch, res_nsearch)
TRACE_NQUERY(__res_nsearch, res_nsearch)

TRACE_VISIBLE int connect(int fd, const struct sockaddr* address, socklen_t length)
{
    char host[INET6_ADDRSTRLEN];
    if (port53(address, length, host, sizeof host)) {
        // A stream connection sends its first packet now; a datagram socket sends nothing until
        // it is written to (the engine connects one only to learn its own route, too).
        trace("dns connect %s:53 %s (%s, pid %d)", host, socketType(fd),
              caller(__builtin_return_address(0)), (int)getpid());
        mark(fd, 1);
    } else {
        mark(fd, 0);
    }
    int (*next)(int, const struct sockaddr*, socklen_t) = real("connect");
    return next(fd, address, length);
}

TRACE_VISIBLE ssize_t send(int fd, const void* data, size_t size, int flags)
{
    traceConnectedSend("send", fd, data, size, __builtin_return_address(0));
    ssize_t (*next)(int, const void*, size_t, int) = real("send");
    return next(fd, data, size, flags);
}

TRACE_VISIBLE ssize_t write(int fd, const void* data, size_t size)
{
    traceConnectedSend("write", fd, data, size, __builtin_return_address(0));
    ssize_t (*next)(int, const void*, size_t) = real("write");
    return next(fd, data, size);
}

TRACE_VISIBLE ssize_t writev(int fd, const struct iovec* parts, int count)
{
    traceConnectedSend("writev", fd, count > 0 ? parts[0].iov_base : NULL,
                       count > 0 ? parts[0].iov_len : 0, __builtin_return_address(0));
    ssize_t (*next)(int, const struct iovec*, int) = real("writev");
    return next(fd, parts, count);
}

TRACE_VISIBLE ssize_t sendto(int fd, const void* data, size_t size, int flags,
                             const struct sockaddr* address, socklen_t length)
{
    traceSendTo("sendto", fd, address, length, data, size, __builtin_return_address(0));
    ssize_t (*next)(int, const void*, size_t, int, const struct sockaddr*, socklen_t) =
        real("sendto");
    return next(fd, data, size, flags, address, length);
}

TRACE_VISIBLE ssize_t sendmsg(int fd, const struct msghdr* message, int flags)
{
    if (message)
        traceSendTo("sendmsg", fd, (const struct sockaddr*)message->msg_name, message->msg_namelen,
                    message->msg_iovlen ? message->msg_iov[0].iov_base : NULL,
                    message->msg_iovlen ? message->msg_iov[0].iov_len : 0,
                    __builtin_return_address(0));
    ssize_t (*next)(int, const struct msghdr*, int) = real("sendmsg");
    return next(fd, message, flags);
}

TRACE_VISIBLE int sendmmsg(int fd, struct mmsghdr* messages, unsigned int count, int flags)
{
    for (unsigned int i = 0; messages && i < count; ++i)
        traceSendTo("sendmmsg", fd, (const struct sockaddr*)messages[i].msg_hdr.msg_name,
                    messages[i].msg_hdr.msg_namelen,
                    messages[i].msg_hdr.msg_iovlen ? messages[i].msg_hdr.msg_iov[0].iov_base : NULL,
                    messages[i].msg_hdr.msg_iovlen ? messages[i].msg_hdr.msg_iov[0].iov_len : 0,
                    __builtin_return_address(0));
    int (*next)(int, struct mmsghdr*, unsigned int, int) = real("sendmmsg");
    return next(fd, messages, count, flags);
}
