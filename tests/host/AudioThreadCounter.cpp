// A preloaded (LD_PRELOAD) counter of the calls that a real-time thread must never make: memory
// allocation and release, locks, waits, sleeps and a few system calls. It counts only on a thread
// that armed it, and only the calls that the plug-in makes: those with a frame of the plug-in's
// module on the stack, unless the way from that frame to the call passes through one of the host
// services that a real host provides without waiting (its data-exchange queue, its message
// delivery and its parameter queues), whose own bookkeeping in the test host is the host's
// business. So a message that the plug-in has the host allocate counts; the test host's lock in
// its queue does not.
//
//   audioThreadCounterArm (addressInHost, addressInPlugin);   // on the thread to watch
//   ... process calls ...
//   audioThreadCounterDisarm ();
//   audioThreadCounterTake (report, size);                    // calls counted, and which
#include <dlfcn.h>
#include <execinfo.h>
#include <pthread.h>
#include <sched.h>
#include <semaphore.h>
#include <sys/mman.h>
#include <sys/syscall.h>
#include <time.h>
#include <unistd.h>

#include <atomic>
#include <cstdarg>
#include <cstdint>
#include <cstdio>
#include <cstring>

extern "C"
{
    void* __libc_malloc (size_t);
    void* __libc_calloc (size_t, size_t);
    void* __libc_realloc (void*, size_t);
    void __libc_free (void*);
    void* __libc_memalign (size_t, size_t);
}

namespace
{
#define TLS __attribute__ ((tls_model ("initial-exec"))) thread_local

TLS bool armed = false;
TLS bool inside = false; // in the counter's own work: nested calls pass straight on

const void* hostBase = nullptr;
const void* pluginBase = nullptr;
std::atomic<int> counted{0};
char report[4096];
size_t reportLength = 0;

// Host services a real-time host offers on its audio thread: its data-exchange queue, its message
// delivery and its parameter queues (the output changes the plug-in reports).
const char* const kHostServices[] = {"HostDataExchange", "ConnectionProxy", "ParameterChanges"};

const void* baseOf (const void* address)
{
    Dl_info info{};
    return dladdr (address, &info) != 0 ? info.dli_fbase : nullptr;
}

// One line per counted call: the call, the host function it went through (if any) and the
// plug-in's frame as an offset into its module (addr2line -f -C -e <module> <offset>).
void note (const char* call, const char* through, uintptr_t offset)
{
    if (reportLength + 200 >= sizeof (report))
        return;
    reportLength += static_cast<size_t> (std::snprintf (
        report + reportLength, sizeof (report) - reportLength, "  %s, through %.80s, at 0x%lx\n",
        call, through, static_cast<unsigned long> (offset)));
}

// Called at every hooked entry; counts the call when the plug-in made it.
void check (const char* call)
{
    if (!armed || inside)
        return;
    inside = true;
    void* frames[64];
    const int depth = backtrace (frames, 64);
    bool throughService = false;
    const char* hostFrame = nullptr;
    for (int i = 1; i < depth; ++i)
    {
        Dl_info info{};
        if (dladdr (frames[i], &info) == 0)
            continue;
        if (info.dli_fbase == hostBase)
        {
            for (const char* name : kHostServices)
                throughService = throughService ||
                                 (info.dli_sname != nullptr && std::strstr (info.dli_sname, name));
            if (hostFrame == nullptr)
                hostFrame = info.dli_sname;
            continue;
        }
        if (info.dli_fbase != pluginBase)
            continue;
        if (!throughService)
        {
            counted.fetch_add (1);
            const uintptr_t offset = reinterpret_cast<uintptr_t> (frames[i]) -
                                     reinterpret_cast<uintptr_t> (info.dli_fbase);
            note (call, hostFrame != nullptr ? hostFrame : "nothing of the host", offset);
        }
        break;
    }
    inside = false;
}

// The functions wrapped, looked up when the library loads: dlsym allocates, so never later.
const char* const kWrapped[] = {"mmap",
                                "munmap",
                                "pthread_mutex_lock",
                                "pthread_mutex_trylock",
                                "pthread_rwlock_rdlock",
                                "pthread_rwlock_wrlock",
                                "pthread_spin_lock",
                                "pthread_cond_wait",
                                "pthread_cond_timedwait",
                                "sem_wait",
                                "sem_timedwait",
                                "nanosleep",
                                "clock_nanosleep",
                                "usleep",
                                "sleep",
                                "sched_yield",
                                "syscall",
                                "write",
                                "read",
                                "open",
                                "close"};
constexpr size_t kWrappedCount = sizeof (kWrapped) / sizeof (kWrapped[0]);
void* wrapped[kWrappedCount];

void* original (const char* name)
{
    for (size_t i = 0; i < kWrappedCount; ++i)
        if (std::strcmp (kWrapped[i], name) == 0)
            return wrapped[i];
    return nullptr;
}

// The first backtrace loads the unwinder, which allocates: also done here, before anything is
// armed.
__attribute__ ((constructor)) void warmUp()
{
    for (size_t i = 0; i < kWrappedCount; ++i)
        wrapped[i] = dlsym (RTLD_NEXT, kWrapped[i]);
    void* frames[4];
    backtrace (frames, 4);
}
} // namespace

extern "C"
{
    __attribute__ ((visibility ("default"))) void
    audioThreadCounterArm (const void* addressInHost, const void* addressInPlugin)
    {
        hostBase = baseOf (addressInHost);
        pluginBase = baseOf (addressInPlugin);
        armed = true;
    }

    __attribute__ ((visibility ("default"))) void audioThreadCounterDisarm()
    {
        armed = false;
    }

    // The calls counted since the last take, and a line for each of the first of them.
    __attribute__ ((visibility ("default"))) int audioThreadCounterTake (char* text, size_t size)
    {
        if (text != nullptr && size > 0)
        {
            std::snprintf (text, size, "%.*s", static_cast<int> (reportLength), report);
        }
        reportLength = 0;
        return counted.exchange (0);
    }

    // Memory.
    void* malloc (size_t size)
    {
        check ("malloc");
        return __libc_malloc (size);
    }
    void* calloc (size_t count, size_t size)
    {
        check ("calloc");
        return __libc_calloc (count, size);
    }
    void* realloc (void* pointer, size_t size)
    {
        check ("realloc");
        return __libc_realloc (pointer, size);
    }
    void free (void* pointer)
    {
        if (pointer != nullptr)
            check ("free");
        __libc_free (pointer);
    }
    void* aligned_alloc (size_t alignment, size_t size)
    {
        check ("aligned_alloc");
        return __libc_memalign (alignment, size);
    }
    void* memalign (size_t alignment, size_t size)
    {
        check ("memalign");
        return __libc_memalign (alignment, size);
    }
    int posix_memalign (void** out, size_t alignment, size_t size)
    {
        check ("posix_memalign");
        void* pointer = __libc_memalign (alignment, size);
        if (pointer == nullptr)
            return 12; // ENOMEM
        *out = pointer;
        return 0;
    }
    void* mmap (void* address, size_t length, int protection, int flags, int fd, off_t offset)
    {
        check ("mmap");
        static auto real =
            reinterpret_cast<void* (*)(void*, size_t, int, int, int, off_t)> (original ("mmap"));
        return real (address, length, protection, flags, fd, offset);
    }
    int munmap (void* address, size_t length)
    {
        check ("munmap");
        static auto real = reinterpret_cast<int (*) (void*, size_t)> (original ("munmap"));
        return real (address, length);
    }

    // Locks and waits.
    int pthread_mutex_lock (pthread_mutex_t* mutex)
    {
        check ("pthread_mutex_lock");
        static auto real =
            reinterpret_cast<int (*) (pthread_mutex_t*)> (original ("pthread_mutex_lock"));
        return real (mutex);
    }
    int pthread_mutex_trylock (pthread_mutex_t* mutex)
    {
        check ("pthread_mutex_trylock");
        static auto real =
            reinterpret_cast<int (*) (pthread_mutex_t*)> (original ("pthread_mutex_trylock"));
        return real (mutex);
    }
    int pthread_rwlock_rdlock (pthread_rwlock_t* lock)
    {
        check ("pthread_rwlock_rdlock");
        static auto real =
            reinterpret_cast<int (*) (pthread_rwlock_t*)> (original ("pthread_rwlock_rdlock"));
        return real (lock);
    }
    int pthread_rwlock_wrlock (pthread_rwlock_t* lock)
    {
        check ("pthread_rwlock_wrlock");
        static auto real =
            reinterpret_cast<int (*) (pthread_rwlock_t*)> (original ("pthread_rwlock_wrlock"));
        return real (lock);
    }
    int pthread_spin_lock (pthread_spinlock_t* lock)
    {
        check ("pthread_spin_lock");
        static auto real =
            reinterpret_cast<int (*) (pthread_spinlock_t*)> (original ("pthread_spin_lock"));
        return real (lock);
    }
    int pthread_cond_wait (pthread_cond_t* condition, pthread_mutex_t* mutex)
    {
        check ("pthread_cond_wait");
        static auto real = reinterpret_cast<int (*) (pthread_cond_t*, pthread_mutex_t*)> (
            original ("pthread_cond_wait"));
        return real (condition, mutex);
    }
    int pthread_cond_timedwait (pthread_cond_t* condition, pthread_mutex_t* mutex,
                                const struct timespec* until)
    {
        check ("pthread_cond_timedwait");
        static auto real =
            reinterpret_cast<int (*) (pthread_cond_t*, pthread_mutex_t*, const struct timespec*)> (
                original ("pthread_cond_timedwait"));
        return real (condition, mutex, until);
    }
    int sem_wait (sem_t* semaphore)
    {
        check ("sem_wait");
        static auto real = reinterpret_cast<int (*) (sem_t*)> (original ("sem_wait"));
        return real (semaphore);
    }
    int sem_timedwait (sem_t* semaphore, const struct timespec* until)
    {
        check ("sem_timedwait");
        static auto real =
            reinterpret_cast<int (*) (sem_t*, const struct timespec*)> (original ("sem_timedwait"));
        return real (semaphore, until);
    }

    // Sleeps.
    int nanosleep (const struct timespec* duration, struct timespec* remaining)
    {
        check ("nanosleep");
        static auto real = reinterpret_cast<int (*) (const struct timespec*, struct timespec*)> (
            original ("nanosleep"));
        return real (duration, remaining);
    }
    int clock_nanosleep (clockid_t clock, int flags, const struct timespec* duration,
                         struct timespec* remaining)
    {
        check ("clock_nanosleep");
        static auto real =
            reinterpret_cast<int (*) (clockid_t, int, const struct timespec*, struct timespec*)> (
                original ("clock_nanosleep"));
        return real (clock, flags, duration, remaining);
    }
    int usleep (useconds_t microseconds)
    {
        check ("usleep");
        static auto real = reinterpret_cast<int (*) (useconds_t)> (original ("usleep"));
        return real (microseconds);
    }
    unsigned int sleep (unsigned int seconds)
    {
        check ("sleep");
        static auto real = reinterpret_cast<unsigned int (*) (unsigned int)> (original ("sleep"));
        return real (seconds);
    }
    int sched_yield()
    {
        check ("sched_yield");
        static auto real = reinterpret_cast<int (*)()> (original ("sched_yield"));
        return real();
    }

    // System calls: the raw entry (futex waits of atomics go through it) and file I/O.
    long syscall (long number, ...)
    {
        check ("syscall");
        va_list arguments;
        va_start (arguments, number);
        long a[6];
        for (long& value : a)
            value = va_arg (arguments, long);
        va_end (arguments);
        static auto real = reinterpret_cast<long (*) (long, ...)> (original ("syscall"));
        return real (number, a[0], a[1], a[2], a[3], a[4], a[5]);
    }
    ssize_t write (int fd, const void* data, size_t size)
    {
        check ("write");
        static auto real =
            reinterpret_cast<ssize_t (*) (int, const void*, size_t)> (original ("write"));
        return real (fd, data, size);
    }
    ssize_t read (int fd, void* data, size_t size)
    {
        check ("read");
        static auto real = reinterpret_cast<ssize_t (*) (int, void*, size_t)> (original ("read"));
        return real (fd, data, size);
    }
    int open (const char* path, int flags, ...)
    {
        check ("open");
        va_list arguments;
        va_start (arguments, flags);
        const int mode = va_arg (arguments, int);
        va_end (arguments);
        static auto real = reinterpret_cast<int (*) (const char*, int, ...)> (original ("open"));
        return real (path, flags, mode);
    }
    int close (int fd)
    {
        check ("close");
        static auto real = reinterpret_cast<int (*) (int)> (original ("close"));
        return real (fd);
    }
}
