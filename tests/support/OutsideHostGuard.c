// Loaded into every process a test run starts (LD_PRELOAD, set by the run's environment in
// HermeticRun.cmake): a connection, datagram or name look-up that would leave this machine is refused
// before anything is sent, and written down, so that a test that reaches for another host fails
// instead of contacting it. Loopback addresses, "localhost" and local sockets (Unix, netlink) pass.
//
// What is written: one line a try in $PLEKTRA_TEST_OUTSIDE_LOG (the whole run's list) and in
// <that file>-<pid> for the process the test runner started (the test's own process), found by
// walking up the parents to $PLEKTRA_TEST_RUNNER_PID; the test support checks that file as the test
// ends (tests/support/TestMain.cpp, running_program_support.py).
#define _GNU_SOURCE
#include <arpa/inet.h>
#include <dlfcn.h>
#include <errno.h>
#include <fcntl.h>
#include <netdb.h>
#include <netinet/in.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <strings.h>
#include <sys/socket.h>
#include <sys/types.h>
#include <unistd.h>

static int isLocalAddress (const struct sockaddr* address, socklen_t length)
{
    if (address == NULL)
        return 1;
    if (address->sa_family == AF_INET && length >= (socklen_t) sizeof (struct sockaddr_in))
    {
        const uint32_t host = ntohl (((const struct sockaddr_in*) address)->sin_addr.s_addr);
        // 0.0.0.0 reaches this machine too.
        return (host >> 24) == 127 || host == 0;
    }
    if (address->sa_family == AF_INET6 && length >= (socklen_t) sizeof (struct sockaddr_in6))
    {
        const struct in6_addr* a = &((const struct sockaddr_in6*) address)->sin6_addr;
        if (IN6_IS_ADDR_LOOPBACK (a) || IN6_IS_ADDR_UNSPECIFIED (a))
            return 1;
        return IN6_IS_ADDR_V4MAPPED (a) && a->s6_addr[12] == 127;
    }
    // Unix sockets, netlink and the rest never leave the machine.
    return address->sa_family != AF_INET && address->sa_family != AF_INET6;
}

static int isLocalName (const char* name)
{
    if (name == NULL)
        return 1;
    struct in_addr v4;
    struct in6_addr v6;
    if (inet_pton (AF_INET, name, &v4) == 1)
        return (ntohl (v4.s_addr) >> 24) == 127 || v4.s_addr == 0;
    if (inet_pton (AF_INET6, name, &v6) == 1)
        return IN6_IS_ADDR_LOOPBACK (&v6) || IN6_IS_ADDR_UNSPECIFIED (&v6);
    const size_t n = strlen (name);
    static const char suffix[] = ".localhost";
    return strcasecmp (name, "localhost") == 0 || strcasecmp (name, "localhost.localdomain") == 0
           || strcasecmp (name, "ip6-localhost") == 0
           || (n > sizeof suffix - 1 && strcasecmp (name + n - (sizeof suffix - 1), suffix) == 0);
}

static pid_t parentOf (pid_t pid)
{
    char path[64], text[512];
    snprintf (path, sizeof path, "/proc/%d/stat", (int) pid);
    const int fd = open (path, O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return 0;
    const ssize_t got = read (fd, text, sizeof text - 1);
    close (fd);
    if (got <= 0)
        return 0;
    text[got] = '\0';
    // "pid (name) state ppid ...": the name may hold blanks and parentheses, so read after the last ')'.
    const char* close = strrchr (text, ')');
    int parent = 0;
    char state;
    if (close == NULL || sscanf (close + 1, " %c %d", &state, &parent) != 2)
        return 0;
    return (pid_t) parent;
}

// The process the test runner started for this test, or 0 when this one no longer descends from it.
static pid_t testProcess (void)
{
    const char* runner = getenv ("PLEKTRA_TEST_RUNNER_PID");
    if (runner == NULL)
        return 0;
    const pid_t runnerPid = (pid_t) atoi (runner);
    pid_t pid = getpid();
    for (int depth = 0; pid > 1 && depth < 64; ++depth)
    {
        const pid_t parent = parentOf (pid);
        if (parent == runnerPid)
            return pid;
        pid = parent;
    }
    return 0;
}

static void appendLine (const char* path, const char* line)
{
    const int fd = open (path, O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC, 0600);
    if (fd < 0)
        return;
    ssize_t ignored = write (fd, line, strlen (line));
    (void) ignored;
    close (fd);
}

static void report (const char* what)
{
    const int saved = errno;
    char command[256] = "";
    const int fd = open ("/proc/self/cmdline", O_RDONLY | O_CLOEXEC);
    if (fd >= 0)
    {
        const ssize_t got = read (fd, command, sizeof command - 1);
        close (fd);
        // One line a try: the arguments' separators and any line ends in them become blanks.
        for (ssize_t i = 0; i < got - 1; ++i)
            if ((unsigned char) command[i] < 0x20)
                command[i] = ' ';
        command[got > 0 ? got : 0] = '\0';
    }
    char line[1024];
    snprintf (line, sizeof line, "outside host refused: %s, by pid %d (%s)\n", what, (int) getpid(), command);
    ssize_t ignored = write (STDERR_FILENO, line, strlen (line));
    (void) ignored;
    const char* log = getenv ("PLEKTRA_TEST_OUTSIDE_LOG");
    if (log != NULL && *log != '\0')
    {
        appendLine (log, line);
        char own[4096];
        snprintf (own, sizeof own, "%s-%d", log, (int) testProcess());
        appendLine (own, line);
    }
    errno = saved;
}

static void describe (const struct sockaddr* address, char* out, size_t size)
{
    char host[INET6_ADDRSTRLEN] = "?";
    unsigned port = 0;
    if (address->sa_family == AF_INET)
    {
        inet_ntop (AF_INET, &((const struct sockaddr_in*) address)->sin_addr, host, sizeof host);
        port = ntohs (((const struct sockaddr_in*) address)->sin_port);
    }
    else
    {
        inet_ntop (AF_INET6, &((const struct sockaddr_in6*) address)->sin6_addr, host, sizeof host);
        port = ntohs (((const struct sockaddr_in6*) address)->sin6_port);
    }
    snprintf (out, size, "%s port %u", host, port);
}

static int refuseAddress (const struct sockaddr* address, socklen_t length)
{
    if (isLocalAddress (address, length))
        return 0;
    char what[128];
    describe (address, what, sizeof what);
    report (what);
    errno = ENETUNREACH;
    return 1;
}

#define NEXT(name) ((__typeof__ (&name)) dlsym (RTLD_NEXT, #name))

int connect (int fd, const struct sockaddr* address, socklen_t length)
{
    if (refuseAddress (address, length))
        return -1;
    return NEXT (connect) (fd, address, length);
}

ssize_t sendto (int fd, const void* data, size_t size, int flags, const struct sockaddr* address, socklen_t length)
{
    if (address != NULL && refuseAddress (address, length))
        return -1;
    return NEXT (sendto) (fd, data, size, flags, address, length);
}

ssize_t sendmsg (int fd, const struct msghdr* message, int flags)
{
    if (message != NULL && message->msg_name != NULL && refuseAddress ((const struct sockaddr*) message->msg_name, message->msg_namelen))
        return -1;
    return NEXT (sendmsg) (fd, message, flags);
}

int getaddrinfo (const char* node, const char* service, const struct addrinfo* hints, struct addrinfo** result)
{
    if (! isLocalName (node))
    {
        char what[320];
        snprintf (what, sizeof what, "a look-up of \"%.256s\"", node);
        report (what);
        return EAI_NONAME;
    }
    return NEXT (getaddrinfo) (node, service, hints, result);
}

struct hostent* gethostbyname (const char* name)
{
    if (! isLocalName (name))
    {
        char what[320];
        snprintf (what, sizeof what, "a look-up of \"%.256s\"", name);
        report (what);
        h_errno = HOST_NOT_FOUND;
        return NULL;
    }
    return NEXT (gethostbyname) (name);
}
