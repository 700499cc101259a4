// Looks a name up one given way, so that a test can check that the lookup trace library writes
// that way down: `lookup-probe WAY NAME`. The socket ways send a DNS question for NAME to port 53
// of 127.0.0.1 themselves, as a DNS client built into a program does. The answer does not matter.

#define _GNU_SOURCE
#include <arpa/inet.h>
#include <netdb.h>
#include <netinet/in.h>
#include <resolv.h>
#include <stdio.h>
#include <string.h>
#include <sys/socket.h>
#include <sys/uio.h>
#include <unistd.h>

// A DNS question for an A record of name, in wire format.
static size_t buildQuestion(const char* name, unsigned char* out, size_t room)
{
    static const unsigned char header[12] = {0x12, 0x34, 0x01, 0, 0, 1, 0, 0, 0, 0, 0, 0};
    memcpy(out, header, sizeof header);
    size_t at = sizeof header;
    // Each label goes out as a length byte and then its characters, for example "a.bc" becomes 1
    // 'a' 2 'b' 'c'. The loop stops once fewer than 71 bytes of room remain, which still leaves
    // space for a 63-byte label, its length byte, the closing zero and the tail.
    while (*name && at + 70 < room) {
        const char* dot = strchr(name, '.');
        const size_t label = dot ? (size_t)(dot - name) : strlen(name);
        // An empty label (a leading or doubled dot) or one longer than 63 bytes ends the encoding
        // early, so the question carries only the labels before it.
        if (label == 0 || label > 63)
            break;
        out[at++] = (unsigned char)label;
        memcpy(out + at, name, label);
        at += label;
        // Stepping past the dot moves to the next label; without a dot, name reaches its end and
        // the loop stops.
        name += label + (dot ? 1 : 0);
    }
    // The zero-length label ends the name in wire format.
    out[at++] = 0;
    static const unsigned char tail[4] = {0, 1, 0, 1};
    memcpy(out + at, tail, sizeof tail);
    // The length counts the header, the labels, the zero and the tail: "a.bc" gives 12 + 5 + 1 + 4
    // = 22 bytes.
    return at + sizeof tail;
}

static struct sockaddr_in loopback53(void)
{
    struct sockaddr_in address;
    memset(&address, 0, sizeof address);
    address.sin_family = AF_INET;
    address.sin_port = htons(53);
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    return address;
}

int main(int argc, char** argv)
{
    if (argc != 3) {
        fprintf(stderr, "usage: lookup-probe WAY NAME\n");
        return 2;
    }
    const char* way = argv[1];
    const char* name = argv[2];
    unsigned char answer[512];
    unsigned char message[600];
    // The question is built for every way, though only the socket ways send it.
    const size_t length = buildQuestion(name, message, sizeof message);
    struct sockaddr_in address = loopback53();
    struct hostent entry;
    struct hostent* found = NULL;
    char buffer[4096];
    // entry, found, buffer and error are used only by the reentrant gethostbyname calls.
    int error = 0;

    if (strcmp(way, "getaddrinfo") == 0) {
        struct addrinfo* result = NULL;
        if (getaddrinfo(name, "80", NULL, &result) == 0)
            freeaddrinfo(result);
    } else if (strcmp(way, "getaddrinfo_a") == 0) {
        struct gaicb request;
        memset(&request, 0, sizeof request);
        request.ar_name = name;
        struct gaicb* list[1] = {&request};
        // GAI_WAIT returns only after the request has finished, so ar_result is set before it is
        // read and freed.
        if (getaddrinfo_a(GAI_WAIT, list, 1, NULL) == 0 && request.ar_result)
            freeaddrinfo(request.ar_result);
    } else if (strcmp(way, "gethostbyname") == 0) {
        gethostbyname(name);
    } else if (strcmp(way, "gethostbyname2") == 0) {
        gethostbyname2(name, AF_INET6);
    } else if (strcmp(way, "gethostbyname_r") == 0) {
        gethostbyname_r(name, &entry, buffer, sizeof buffer, &found, &error);
    } else if (strcmp(way, "gethostbyname2_r") == 0) {
        gethostbyname2_r(name, AF_INET, &entry, buffer, sizeof buffer, &found, &error);
    } else if (strcmp(way, "res_query") == 0) {
        res_query(name, C_IN, T_A, answer, sizeof answer);
    } else if (strcmp(way, "res_search") == 0) {
        res_search(name, C_IN, T_A, answer, sizeof answer);
    } else if (strcmp(way, "res_nquery") == 0 || strcmp(way, "res_nsearch") == 0) {
        struct __res_state state;
        memset(&state, 0, sizeof state);
        // When res_ninit fails, no query is made and the probe still exits 0.
        if (res_ninit(&state) == 0) {
            if (strcmp(way, "res_nquery") == 0)
                res_nquery(&state, name, C_IN, T_A, answer, sizeof answer);
            else
                res_nsearch(&state, name, C_IN, T_A, answer, sizeof answer);
            res_nclose(&state);
        }
    } else if (strcmp(way, "udp-sendto") == 0) {
        const int fd = socket(AF_INET, SOCK_DGRAM, 0);
        // sendto carries the address itself, so port 53 is visible without an earlier connect.
        sendto(fd, message, length, 0, (struct sockaddr*)&address, sizeof address);
        close(fd);
    } else if (strcmp(way, "udp-connect-write") == 0 || strcmp(way, "udp-connect-send") == 0) {
        const int fd = socket(AF_INET, SOCK_DGRAM, 0);
        // Connecting first gives the socket a port-53 peer, so a later write or send without an
        // address can still count as a query.
        if (connect(fd, (struct sockaddr*)&address, sizeof address) == 0) {
            if (strcmp(way, "udp-connect-write") == 0) {
                ssize_t sent = write(fd, message, length);
                (void)sent;
            } else {
                send(fd, message, length, 0);
            }
        }
        close(fd);
    } else if (strcmp(way, "udp-sendmsg") == 0 || strcmp(way, "udp-sendmmsg") == 0) {
        const int fd = socket(AF_INET, SOCK_DGRAM, 0);
        // The whole question sits in one part, the first buffer, so a reader of the first buffer
        // sees all of it.
        struct iovec part = {message, length};
        struct mmsghdr batch;
        memset(&batch, 0, sizeof batch);
        batch.msg_hdr.msg_name = &address;
        batch.msg_hdr.msg_namelen = sizeof address;
        batch.msg_hdr.msg_iov = &part;
        batch.msg_hdr.msg_iovlen = 1;
        if (strcmp(way, "udp-sendmsg") == 0)
            sendmsg(fd, &batch.msg_hdr, 0);
        else
            sendmmsg(fd, &batch, 1, 0);
        close(fd);
    } else if (strcmp(way, "tcp-connect") == 0) {
        // Nothing listens on port 53 of this machine as a rule: the attempt is what counts.
        const int fd = socket(AF_INET, SOCK_STREAM, 0);
        // The connect is expected to fail; only the attempt is needed.
        connect(fd, (struct sockaddr*)&address, sizeof address);
        close(fd);
    } else {
        fprintf(stderr, "lookup-probe: unknown way %s\n", way);
        // An unknown way exits 2, like a usage error, so a mistyped way fails instead of passing
        // with nothing looked up.
        return 2;
    }
    // Every known way exits 0 whatever its lookup returned, since only the call matters.
    return 0;
}
