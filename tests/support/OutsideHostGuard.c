// Loaded into every process a test run starts (LD_PRELOAD, set by the run's environment in
// HermeticRun.cmake): a connection, datagram or name look-up that would leave this machine is refused
// before anything is sent, and written down, so that a test that reaches for another host fails
// instead of contacting it. Loopback addresses, "localhost" and local sockets (Unix, netlink) pass.
//
// It also sees a folder, file or socket made in the shared temporary folder (/tmp, and the folder the
// run's parent named, $PLEKTRA_TEST_SHARED_TMP) outside a run's own folder and the run's own trees
// ($PLEKTRA_TEST_OWN_TREES: the checkout and its build tree, which may lie in /tmp). That call is not
// refused: what the program does next stays what it would do anywhere, and the test fails on the
// line written down, which names the path. (A program that loses the run's TMPDIR on its way, and
// puts its files into /tmp where they outlive the run, would otherwise pass unseen.)
//
// What is written: one line a try in $PLEKTRA_TEST_OUTSIDE_LOG (the whole run's list) and in
// <that file>-<pid> for the process the test runner started (the test's own process), found by
// walking up the parents to $PLEKTRA_TEST_RUNNER_PID, or named in PLEKTRA_TEST_PROCESS, which that
// process hands on to what it starts; the test support checks that file as the test ends
// (tests/support/TestMain.cpp, scripts/x_session.py).
//
// A test may also make a disk look full without mounting one: $PLEKTRA_TEST_FULL_DISK names folders
// (':' between them) where every write to a file, every growth of one and every new folder fails
// with ENOSPC, as on a file system with no block left. Opening or making an empty file still works
// there, as it does on a full ext4, so a program's failure comes at its first write, where a real
// one meets it.
//
// And it may hold a reader back once, as a slow disk or a network share does: $PLEKTRA_TEST_HOLD_READ
// is <file path>:<byte offset>:<milliseconds>; the first read of that file (read, pread, readv,
// preadv, fread) whose bytes hold the offset sleeps that long before it reads, once a process. A
// player must then pause, never lose a frame.
#define _GNU_SOURCE
// The guard defines the libc entries themselves: no fortified inline stands in their place.
#undef _FORTIFY_SOURCE
#include <arpa/inet.h>
#include <dlfcn.h>
#include <errno.h>
#include <fcntl.h>
#include <netdb.h>
#include <netinet/in.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <limits.h>
#include <stdarg.h>
#include <stddef.h>
#include <strings.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/uio.h>
#include <time.h>
#include <sys/types.h>
#include <sys/un.h>
#include <unistd.h>

// The guard's own files are opened past its own open(), which would look at them again.
static int rawOpen (const char* path, int flags, mode_t mode)
{
    return (int) syscall (SYS_openat, AT_FDCWD, path, flags, mode);
}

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
    const int fd = rawOpen (path, O_RDONLY | O_CLOEXEC, 0);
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

// The process the test runner started for this test, found by walking up the parents; 0 when this
// one no longer descends from it.
static pid_t testProcessAbove (void)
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

// The test's own process tells what it starts which test they belong to: a daemon whose starter has
// ended is no longer below it (0 when even that is not known).
__attribute__ ((constructor)) static void nameTheTestProcess (void)
{
    const char* runner = getenv ("PLEKTRA_TEST_RUNNER_PID");
    if (runner != NULL && getppid() == (pid_t) atoi (runner))
    {
        char pid[24];
        snprintf (pid, sizeof pid, "%d", (int) getpid());
        setenv ("PLEKTRA_TEST_PROCESS", pid, 1);
    }
}

static pid_t testProcess (void)
{
    const pid_t above = testProcessAbove();
    const char* named = getenv ("PLEKTRA_TEST_PROCESS");
    return above != 0 || named == NULL ? above : (pid_t) atoi (named);
}

static void appendLine (const char* path, const char* line)
{
    const int fd = rawOpen (path, O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC, 0600);
    if (fd < 0)
        return;
    ssize_t ignored = write (fd, line, strlen (line));
    (void) ignored;
    close (fd);
}

// Writes down one line, "<what>, by pid <pid> (<command line>)".
static void report (const char* what)
{
    const int saved = errno;
    char command[256] = "";
    const int fd = rawOpen ("/proc/self/cmdline", O_RDONLY | O_CLOEXEC, 0);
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
    char line[PATH_MAX + 512];
    snprintf (line, sizeof line, "%s, by pid %d (%s)\n", what, (int) getpid(), command);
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
    char where[128], what[160];
    describe (address, where, sizeof where);
    snprintf (what, sizeof what, "outside host refused: %s", where);
    report (what);
    errno = ENETUNREACH;
    return 1;
}

// The library's own entry behind the guard's, looked up once (open and its kind are called often).
static void* nextOf (const char* name, void** cache)
{
    void* entry = __atomic_load_n (cache, __ATOMIC_ACQUIRE);
    if (entry == NULL)
    {
        entry = dlsym (RTLD_NEXT, name);
        __atomic_store_n (cache, entry, __ATOMIC_RELEASE);
    }
    return entry;
}
#define NEXT(name) ({ static void* cache_; (__typeof__ (&name)) nextOf (#name, &cache_); })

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
        char what[360];
        snprintf (what, sizeof what, "outside host refused: a look-up of \"%.256s\"", node);
        report (what);
        return EAI_NONAME;
    }
    return NEXT (getaddrinfo) (node, service, hints, result);
}

struct hostent* gethostbyname (const char* name)
{
    if (! isLocalName (name))
    {
        char what[360];
        snprintf (what, sizeof what, "outside host refused: a look-up of \"%.256s\"", name);
        report (what);
        h_errno = HOST_NOT_FOUND;
        return NULL;
    }
    return NEXT (gethostbyname) (name);
}

//==============================================================================
// The shared temporary folder.

static int digitsBetween (const char* name, const char* prefix, const char* suffix)
{
    const size_t p = strlen (prefix), s = strlen (suffix), n = strlen (name);
    if (n <= p + s || strncmp (name, prefix, p) != 0 || strcmp (name + n - s, suffix) != 0)
        return 0;
    for (size_t i = p; i < n - s; ++i)
        if (name[i] < '0' || name[i] > '9')
            return 0;
    return 1;
}

// What may be made there: a run's own folder (its watcher removes it); and what programs make there
// whatever TMPDIR says and remove again as they end: the X server's socket folder and display locks,
// whose places the X protocol fixes, GoogleTest's file of a captured output stream, and the folders
// of a systemd-analyze run.
static int mayBeMadeThere (const char* first, size_t length)
{
    char name[NAME_MAX + 1];
    if (length > NAME_MAX)
        return 0;
    memcpy (name, first, length);
    name[length] = '\0';
    static const char* const transient[] = { "gtest_captured_stream.", "systemd-analyze-", "systemd-temporary-" };
    for (size_t i = 0; i < sizeof transient / sizeof transient[0]; ++i)
        if (strlen (name) == strlen (transient[i]) + 6 && strncmp (name, transient[i], strlen (transient[i])) == 0)
            return 1; // the name and mkstemp's six characters
    return digitsBetween (name, "plektra-run-", "") || strcmp (name, ".X11-unix") == 0 || digitsBetween (name, ".X", "-lock")
           || digitsBetween (name, ".tX", "-lock");
}

// The absolute path that `path` names from `dirfd` (AT_FDCWD: the working folder), its folder as
// the system resolves it (links and ".." followed); empty when that cannot be told. Asked once the
// call has made the entry, so its folder exists.
static void resolvePath (int dirfd, const char* path, char* out, size_t size)
{
    out[0] = '\0';
    if (path == NULL || *path == '\0')
        return;
    // The folder the path starts from, then the path.
    char joined[PATH_MAX];
    size_t start = 0;
    if (path[0] != '/')
    {
        if (dirfd == AT_FDCWD)
        {
            if (getcwd (joined, sizeof joined) == NULL)
                return;
        }
        else
        {
            char link[64];
            snprintf (link, sizeof link, "/proc/self/fd/%d", dirfd);
            const ssize_t got = readlink (link, joined, sizeof joined - 1);
            if (got <= 0)
                return;
            joined[got] = '\0';
        }
        start = strlen (joined);
        if (start + 1 >= sizeof joined)
            return;
        joined[start++] = '/';
    }
    if ((size_t) snprintf (joined + start, sizeof joined - start, "%s", path) >= sizeof joined - start)
        return;
    size_t n = strlen (joined);
    while (n > 1 && joined[n - 1] == '/')
        joined[--n] = '\0';
    char* slash = strrchr (joined, '/');
    const char* name = slash + 1;
    if (strcmp (name, ".") == 0 || strcmp (name, "..") == 0)
        return; // names a folder that was there already
    *slash = '\0';
    char folder[PATH_MAX];
    if (realpath (slash == joined ? "/" : joined, folder) == NULL)
        return;
    if ((size_t) snprintf (out, size, "%s/%s", strcmp (folder, "/") == 0 ? "" : folder, name) >= size)
        out[0] = '\0';
}

// How much of `path` is `root` and its slash, as the system resolves the root; 0 when the path
// lies elsewhere.
static size_t insideRoot (const char* path, const char* root)
{
    char real[PATH_MAX];
    if (root == NULL || *root == '\0' || realpath (root, real) == NULL || strcmp (real, "/") == 0)
        return 0;
    const size_t n = strlen (real);
    return strncmp (path, real, n) == 0 && path[n] == '/' ? n + 1 : 0;
}

// Whether `path` lies in `root` outside every folder that may be made there.
static int strayIn (const char* path, const char* root)
{
    const size_t inside = insideRoot (path, root);
    if (inside == 0)
        return 0;
    const char* first = path + inside;
    const char* end = strchr (first, '/');
    return ! mayBeMadeThere (first, end != NULL ? (size_t) (end - first) : strlen (first));
}

// Whether `path` lies in one of the run's own trees, $PLEKTRA_TEST_OWN_TREES (colon-separated: the
// checkout, its build tree, and what the run's parent named): a checkout may well lie in /tmp, as
// many a CI runner puts it, and what the build and its tests make there is theirs. A tree that is
// a shared folder itself, or holds one, would hide every stray: it counts for nothing.
static int inOwnTree (const char* path)
{
    const char* trees = getenv ("PLEKTRA_TEST_OWN_TREES");
    if (trees == NULL)
        return 0;
    const char* const shared[] = { "/tmp", getenv ("PLEKTRA_TEST_SHARED_TMP") };
    while (*trees != '\0')
    {
        const char* end = strchr (trees, ':');
        const size_t n = end != NULL ? (size_t) (end - trees) : strlen (trees);
        char tree[PATH_MAX], real[PATH_MAX];
        if (n > 0 && n < sizeof tree)
        {
            memcpy (tree, trees, n);
            tree[n] = '\0';
            int counts = realpath (tree, real) != NULL;
            for (size_t i = 0; counts && i < sizeof shared / sizeof shared[0]; ++i)
            {
                char folder[PATH_MAX];
                if (shared[i] != NULL && *shared[i] != '\0' && realpath (shared[i], folder) != NULL)
                    counts = strcmp (folder, real) != 0 && insideRoot (folder, real) == 0;
            }
            if (counts && insideRoot (path, real) != 0)
                return 1;
        }
        trees += n;
        if (*trees == ':')
            ++trees;
    }
    return 0;
}

// `path` (from `dirfd`) has just been made: written down when it lies in the shared temporary folder
// outside a run's own folder and the run's own trees. (Either root may lie in the other: a run's
// parent may have named a folder inside /tmp.)
static void noteMade (int dirfd, const char* path, const char* kind)
{
    const int saved = errno;
    char made[PATH_MAX];
    resolvePath (dirfd, path, made, sizeof made);
    if (made[0] != '\0' && (strayIn (made, "/tmp") || strayIn (made, getenv ("PLEKTRA_TEST_SHARED_TMP"))) && ! inOwnTree (made))
    {
        char what[PATH_MAX + 128];
        snprintf (what, sizeof what, "made in the shared temporary folder, outside the run's own: %s (%s)", made, kind);
        report (what);
    }
    errno = saved;
}

// Whether an open with these flags makes the file: O_CREAT, and nothing is there yet.
static int opensNewFile (int dirfd, const char* path, int flags)
{
    if ((flags & O_CREAT) == 0 || path == NULL)
        return 0;
    const int saved = errno;
    struct stat st;
    const int absent = fstatat (dirfd, path, &st, AT_SYMLINK_NOFOLLOW) != 0 && errno == ENOENT;
    errno = saved;
    return absent;
}

static int fopensNewFile (const char* path, const char* mode)
{
    return mode != NULL && (mode[0] == 'w' || mode[0] == 'a') && opensNewFile (AT_FDCWD, path, O_CREAT);
}

static mode_t modeArgument (int flags, va_list args)
{
    return (flags & (O_CREAT | O_TMPFILE)) != 0 ? (mode_t) va_arg (args, unsigned int) : 0;
}

#define OPEN_AT(entry, dirfd, path, flags, ...)                   \
    ({                                                              \
        const int fresh_ = opensNewFile (dirfd, path, flags);       \
        const int fd_ = NEXT (entry) (__VA_ARGS__);                 \
        if (fd_ >= 0 && fresh_)                                     \
            noteMade (dirfd, path, "a file");                       \
        fd_;                                                        \
    })

// open() and openat() with their 64-bit names, which take the mode only with O_CREAT or O_TMPFILE.
#define OPEN_ENTRY(entry)                                                  \
    int entry (const char* path, int flags, ...)                           \
    {                                                                      \
        va_list args;                                                      \
        va_start (args, flags);                                            \
        const mode_t mode = modeArgument (flags, args);                    \
        va_end (args);                                                     \
        return OPEN_AT (entry, AT_FDCWD, path, flags, path, flags, mode);  \
    }
#define OPENAT_ENTRY(entry)                                                  \
    int entry (int dirfd, const char* path, int flags, ...)                  \
    {                                                                        \
        va_list args;                                                        \
        va_start (args, flags);                                              \
        const mode_t mode = modeArgument (flags, args);                      \
        va_end (args);                                                       \
        return OPEN_AT (entry, dirfd, path, flags, dirfd, path, flags, mode); \
    }
OPEN_ENTRY (open)
OPEN_ENTRY (open64)
OPENAT_ENTRY (openat)
OPENAT_ENTRY (openat64)

int creat (const char* path, mode_t mode) { return OPEN_AT (creat, AT_FDCWD, path, O_CREAT, path, mode); }

int creat64 (const char* path, mode_t mode) { return OPEN_AT (creat64, AT_FDCWD, path, O_CREAT, path, mode); }

// The C library opens these streams inside, past open().
#define FOPEN(entry, path, mode, ...)                      \
    ({                                                      \
        const int fresh_ = fopensNewFile (path, mode);      \
        FILE* file_ = NEXT (entry) (__VA_ARGS__);           \
        if (file_ != NULL && fresh_)                        \
            noteMade (AT_FDCWD, path, "a file");            \
        file_;                                              \
    })

FILE* fopen (const char* path, const char* mode) { return FOPEN (fopen, path, mode, path, mode); }

FILE* fopen64 (const char* path, const char* mode) { return FOPEN (fopen64, path, mode, path, mode); }

FILE* freopen (const char* path, const char* mode, FILE* stream) { return FOPEN (freopen, path, mode, path, mode, stream); }

FILE* freopen64 (const char* path, const char* mode, FILE* stream) { return FOPEN (freopen64, path, mode, path, mode, stream); }

static int makesFolderOnFullDisk (int dirfd, const char* path);
static int noSpace (void);

int mkdir (const char* path, mode_t mode)
{
    if (makesFolderOnFullDisk (AT_FDCWD, path))
        return noSpace();
    const int result = NEXT (mkdir) (path, mode);
    if (result == 0)
        noteMade (AT_FDCWD, path, "a folder");
    return result;
}

int mkdirat (int dirfd, const char* path, mode_t mode)
{
    if (makesFolderOnFullDisk (dirfd, path))
        return noSpace();
    const int result = NEXT (mkdirat) (dirfd, path, mode);
    if (result == 0)
        noteMade (dirfd, path, "a folder");
    return result;
}

// The C library's temporary files and folders are made inside it, past open() and mkdir().
#define MAKE_TEMP(entry, pattern, ...)                  \
    ({                                                  \
        const int fd_ = NEXT (entry) (__VA_ARGS__);     \
        if (fd_ >= 0)                                   \
            noteMade (AT_FDCWD, pattern, "a file");     \
        fd_;                                            \
    })

int mkstemp (char* pattern) { return MAKE_TEMP (mkstemp, pattern, pattern); }
int mkstemp64 (char* pattern) { return MAKE_TEMP (mkstemp64, pattern, pattern); }
int mkostemp (char* pattern, int flags) { return MAKE_TEMP (mkostemp, pattern, pattern, flags); }
int mkostemp64 (char* pattern, int flags) { return MAKE_TEMP (mkostemp64, pattern, pattern, flags); }
int mkstemps (char* pattern, int suffix) { return MAKE_TEMP (mkstemps, pattern, pattern, suffix); }
int mkstemps64 (char* pattern, int suffix) { return MAKE_TEMP (mkstemps64, pattern, pattern, suffix); }
int mkostemps (char* pattern, int suffix, int flags) { return MAKE_TEMP (mkostemps, pattern, pattern, suffix, flags); }
int mkostemps64 (char* pattern, int suffix, int flags) { return MAKE_TEMP (mkostemps64, pattern, pattern, suffix, flags); }

char* mkdtemp (char* pattern)
{
    char* made = NEXT (mkdtemp) (pattern);
    if (made != NULL)
        noteMade (AT_FDCWD, made, "a folder");
    return made;
}

int bind (int fd, const struct sockaddr* address, socklen_t length)
{
    const int result = NEXT (bind) (fd, address, length);
    const size_t start = offsetof (struct sockaddr_un, sun_path);
    // A named Unix socket only: an abstract one (a leading zero byte) is no file.
    if (result == 0 && address != NULL && address->sa_family == AF_UNIX && length > start
        && ((const struct sockaddr_un*) address)->sun_path[0] != '\0')
    {
        char path[sizeof (((struct sockaddr_un*) 0)->sun_path) + 1];
        const size_t n = length - start < sizeof path - 1 ? length - start : sizeof path - 1;
        memcpy (path, ((const struct sockaddr_un*) address)->sun_path, n);
        path[n] = '\0';
        noteMade (AT_FDCWD, path, "a socket");
    }
    return result;
}

int rename (const char* from, const char* to)
{
    const int result = NEXT (rename) (from, to);
    if (result == 0)
        noteMade (AT_FDCWD, to, "renamed into it");
    return result;
}

int renameat (int fromDir, const char* from, int toDir, const char* to)
{
    const int result = NEXT (renameat) (fromDir, from, toDir, to);
    if (result == 0)
        noteMade (toDir, to, "renamed into it");
    return result;
}

int renameat2 (int fromDir, const char* from, int toDir, const char* to, unsigned int flags)
{
    const int result = NEXT (renameat2) (fromDir, from, toDir, to, flags);
    if (result == 0)
        noteMade (toDir, to, "renamed into it");
    return result;
}

// --- a full disk ------------------------------------------------------------------------------------
// The folders are read once, resolved as the kernel names them, so that a descriptor's path from
// /proc compares with them; no allocation, so that a write on any thread may ask.
#define FULL_DISK_FOLDERS 8
static char fullDiskFolders[FULL_DISK_FOLDERS][PATH_MAX];
static int fullDiskCount = -1;

static void readFullDiskFolders (void)
{
    int count = 0;
    const char* named = getenv ("PLEKTRA_TEST_FULL_DISK");
    while (named != NULL && *named != '\0' && count < FULL_DISK_FOLDERS)
    {
        const char* end = strchr (named, ':');
        const size_t length = end != NULL ? (size_t) (end - named) : strlen (named);
        char folder[PATH_MAX];
        if (length > 0 && length < sizeof folder)
        {
            memcpy (folder, named, length);
            folder[length] = '\0';
            resolvePath (AT_FDCWD, folder, fullDiskFolders[count], PATH_MAX);
            if (fullDiskFolders[count][0] != '\0')
                ++count;
        }
        named = end != NULL ? end + 1 : NULL;
    }
    __atomic_store_n (&fullDiskCount, count, __ATOMIC_RELEASE);
}

static int onFullDisk (const char* path)
{
    if (__atomic_load_n (&fullDiskCount, __ATOMIC_ACQUIRE) < 0)
        readFullDiskFolders();
    for (int i = 0; i < fullDiskCount; ++i)
        if (insideRoot (path, fullDiskFolders[i]) > 0)
            return 1;
    return 0;
}

// Whether a write to `fd` lands on a full disk: a regular file under one of the folders.
static int fdOnFullDisk (int fd)
{
    if (__atomic_load_n (&fullDiskCount, __ATOMIC_ACQUIRE) == 0)
        return 0;
    const int saved = errno;
    struct stat st;
    int full = 0;
    if (fstat (fd, &st) == 0 && S_ISREG (st.st_mode))
    {
        char link[64], path[PATH_MAX];
        snprintf (link, sizeof link, "/proc/self/fd/%d", fd);
        const ssize_t n = readlink (link, path, sizeof path - 1);
        if (n > 0)
        {
            path[n] = '\0';
            full = onFullDisk (path);
        }
    }
    errno = saved;
    return full;
}

static int noSpace (void)
{
    errno = ENOSPC;
    return -1;
}

#define REFUSED_ON_FULL_DISK(fd, entry, ...) \
    (fdOnFullDisk (fd) ? noSpace() : NEXT (entry) (__VA_ARGS__))

ssize_t write (int fd, const void* data, size_t size) { return REFUSED_ON_FULL_DISK (fd, write, fd, data, size); }
ssize_t pwrite (int fd, const void* data, size_t size, off_t at) { return REFUSED_ON_FULL_DISK (fd, pwrite, fd, data, size, at); }
ssize_t pwrite64 (int fd, const void* data, size_t size, off64_t at) { return REFUSED_ON_FULL_DISK (fd, pwrite64, fd, data, size, at); }
ssize_t writev (int fd, const struct iovec* parts, int count) { return REFUSED_ON_FULL_DISK (fd, writev, fd, parts, count); }
ssize_t pwritev (int fd, const struct iovec* parts, int count, off_t at) { return REFUSED_ON_FULL_DISK (fd, pwritev, fd, parts, count, at); }
ssize_t pwritev64 (int fd, const struct iovec* parts, int count, off64_t at) { return REFUSED_ON_FULL_DISK (fd, pwritev64, fd, parts, count, at); }
int fallocate (int fd, int mode, off_t at, off_t size) { return REFUSED_ON_FULL_DISK (fd, fallocate, fd, mode, at, size); }
int fallocate64 (int fd, int mode, off64_t at, off64_t size) { return REFUSED_ON_FULL_DISK (fd, fallocate64, fd, mode, at, size); }

// Cutting a file back needs no block; only a growth fails.
static int growsOnFullDisk (int fd, off64_t size)
{
    struct stat st;
    return fstat (fd, &st) == 0 && size > st.st_size && fdOnFullDisk (fd);
}
int ftruncate (int fd, off_t size) { return growsOnFullDisk (fd, size) ? noSpace() : NEXT (ftruncate) (fd, size); }
int ftruncate64 (int fd, off64_t size) { return growsOnFullDisk (fd, size) ? noSpace() : NEXT (ftruncate64) (fd, size); }

// posix_fallocate gives its error as its result, not in errno.
int posix_fallocate (int fd, off_t at, off_t size) { return fdOnFullDisk (fd) ? ENOSPC : NEXT (posix_fallocate) (fd, at, size); }
int posix_fallocate64 (int fd, off64_t at, off64_t size) { return fdOnFullDisk (fd) ? ENOSPC : NEXT (posix_fallocate64) (fd, at, size); }

// A stream writes through the C library's own write, past the guard's: it is refused at its entry,
// with the stream's error flag set as a failed write of its own would.
static size_t refusedStream (FILE* stream)
{
    stream->_flags |= _IO_ERR_SEEN;
    errno = ENOSPC;
    return 0;
}

size_t fwrite (const void* data, size_t size, size_t count, FILE* stream)
{
    if (stream != NULL && size > 0 && count > 0 && fdOnFullDisk (fileno (stream)))
        return refusedStream (stream);
    return NEXT (fwrite) (data, size, count, stream);
}

int fputs (const char* text, FILE* stream)
{
    if (stream != NULL && text != NULL && *text != '\0' && fdOnFullDisk (fileno (stream)))
        return (int) refusedStream (stream) - 1;
    return NEXT (fputs) (text, stream);
}

int fputc (int c, FILE* stream)
{
    if (stream != NULL && fdOnFullDisk (fileno (stream)))
        return (int) refusedStream (stream) - 1;
    return NEXT (fputc) (c, stream);
}

int fprintf (FILE* stream, const char* format, ...)
{
    if (stream != NULL && fdOnFullDisk (fileno (stream)))
        return (int) refusedStream (stream) - 1;
    va_list args;
    va_start (args, format);
    const int written = vfprintf (stream, format, args);
    va_end (args);
    return written;
}

// A new folder needs a block of its own.
static int makesFolderOnFullDisk (int dirfd, const char* path)
{
    if (__atomic_load_n (&fullDiskCount, __ATOMIC_ACQUIRE) == 0)
        return 0;
    const int saved = errno;
    char made[PATH_MAX];
    resolvePath (dirfd, path, made, sizeof made);
    const int full = made[0] != '\0' && onFullDisk (made);
    errno = saved;
    return full;
}

// --- a held reader ----------------------------------------------------------------------------------
// Read once, without allocation, so that a read on any thread may ask. The file is named as the
// kernel names it, so that a descriptor's path from /proc compares with it.
static char holdFile[PATH_MAX];
static long long holdOffset = -1;
static long holdMilliseconds = 0;
static int holdState = -1; // -1 not read yet, 0 none or spent, 1 armed

static void readHold (void)
{
    int state = 0;
    const char* named = getenv ("PLEKTRA_TEST_HOLD_READ");
    const char* last = named != NULL ? strrchr (named, ':') : NULL;
    const char* middle = last != NULL && last > named ? memrchr (named, ':', (size_t) (last - named)) : NULL;
    if (middle != NULL && middle > named && (size_t) (middle - named) < PATH_MAX)
    {
        char file[PATH_MAX];
        memcpy (file, named, (size_t) (middle - named));
        file[middle - named] = '\0';
        resolvePath (AT_FDCWD, file, holdFile, sizeof holdFile);
        holdOffset = strtoll (middle + 1, NULL, 10);
        holdMilliseconds = strtol (last + 1, NULL, 10);
        state = holdFile[0] != '\0' && holdOffset >= 0 && holdMilliseconds > 0;
    }
    int unread = -1;
    __atomic_compare_exchange_n (&holdState, &unread, state, 0, __ATOMIC_ACQ_REL, __ATOMIC_ACQUIRE);
}

// Sleeps when a read of `size` bytes from `at` in `fd` is the held one.
static void holdRead (int fd, long long at, size_t size)
{
    if (__atomic_load_n (&holdState, __ATOMIC_ACQUIRE) < 0)
        readHold();
    if (__atomic_load_n (&holdState, __ATOMIC_ACQUIRE) != 1 || size == 0)
        return;
    const int saved = errno;
    if (at < 0)
        at = (long long) lseek (fd, 0, SEEK_CUR);
    struct stat st;
    if (at >= 0 && at <= holdOffset && holdOffset < at + (long long) size && fstat (fd, &st) == 0 && S_ISREG (st.st_mode))
    {
        char link[64], path[PATH_MAX];
        snprintf (link, sizeof link, "/proc/self/fd/%d", fd);
        const ssize_t n = readlink (link, path, sizeof path - 1);
        int armed = 1;
        if (n > 0 && (path[n] = '\0', strcmp (path, holdFile) == 0)
            && __atomic_compare_exchange_n (&holdState, &armed, 0, 0, __ATOMIC_ACQ_REL, __ATOMIC_ACQUIRE))
        {
            struct timespec left = { holdMilliseconds / 1000, (holdMilliseconds % 1000) * 1000000L };
            while (nanosleep (&left, &left) != 0 && errno == EINTR) {}
        }
    }
    errno = saved;
}

static size_t partsSize (const struct iovec* parts, int count)
{
    size_t size = 0;
    for (int i = 0; parts != NULL && i < count; ++i)
        size += parts[i].iov_len;
    return size;
}

ssize_t read (int fd, void* data, size_t size) { holdRead (fd, -1, size); return NEXT (read) (fd, data, size); }
ssize_t pread (int fd, void* data, size_t size, off_t at) { holdRead (fd, at, size); return NEXT (pread) (fd, data, size, at); }
ssize_t pread64 (int fd, void* data, size_t size, off64_t at) { holdRead (fd, at, size); return NEXT (pread64) (fd, data, size, at); }
ssize_t readv (int fd, const struct iovec* parts, int count) { holdRead (fd, -1, partsSize (parts, count)); return NEXT (readv) (fd, parts, count); }
ssize_t preadv (int fd, const struct iovec* parts, int count, off_t at) { holdRead (fd, at, partsSize (parts, count)); return NEXT (preadv) (fd, parts, count, at); }
ssize_t preadv64 (int fd, const struct iovec* parts, int count, off64_t at) { holdRead (fd, at, partsSize (parts, count)); return NEXT (preadv64) (fd, parts, count, at); }

// A stream reads through the C library's own read, past the guard's: it is held at its entry, at the
// stream's own position.
size_t fread (void* data, size_t size, size_t count, FILE* stream)
{
    if (stream != NULL && size > 0 && count > 0 && __atomic_load_n (&holdState, __ATOMIC_ACQUIRE) != 0)
        holdRead (fileno (stream), (long long) ftello (stream), size * count);
    return NEXT (fread) (data, size, count, stream);
}
