// Preloaded into a process (LD_PRELOAD), makes mremap behave as on kernels before 6.17: a move to a
// fixed address unmaps the target range first, and a source range that spans more than one
// mapping is then refused with EFAULT. Counts the calls and the refusals for the test to read.
#define _GNU_SOURCE
#include <errno.h>
#include <fcntl.h>
#include <stdarg.h>
#include <stddef.h>
#include <sys/mman.h>
#include <sys/syscall.h>
#include <unistd.h>

__attribute__((visibility("default"))) long wireloom_old_kernel_mremap_calls = 0;
__attribute__((visibility("default"))) long wireloom_old_kernel_mremap_refusals = 0;

// The end of the mapping that holds address, 0 when none does, from /proc/self/maps, read without
// allocating (the caller may be an allocator).
static unsigned long MappingEnd(unsigned long address)
{
    const int file = open("/proc/self/maps", O_RDONLY | O_CLOEXEC);
    if (file < 0)
        return 0;
    char buffer[16384];
    // Each line starts "start-end "; field 0 is start, 1 end, 2 the rest of the line.
    unsigned long values[2] = {0, 0};
    int field = 0;
    unsigned long found = 0;
    ssize_t got;
    while (!found && (got = read(file, buffer, sizeof buffer)) > 0)
        for (ssize_t i = 0; i < got; ++i)
        {
            const char c = buffer[i];
            if (c == '\n')
            {
                if (values[0] <= address && address < values[1])
                {
                    found = values[1];
                    break;
                }
                values[0] = values[1] = 0;
                field = 0;
            }
            else if (field < 2 && c == '-')
                field = 1;
            else if (field < 2 && c == ' ')
                field = 2;
            else if (field < 2)
                values[field] = values[field] * 16 + (unsigned long)(c <= '9' ? c - '0' : c - 'a' + 10);
        }
    close(file);
    return found;
}

__attribute__((visibility("default"))) void* mremap(void* from, size_t oldSize, size_t newSize, int flags,
                                                    ...)
{
    void* to = NULL;
    if (flags & MREMAP_FIXED)
    {
        va_list args;
        va_start(args, flags);
        to = va_arg(args, void*);
        va_end(args);
        munmap(to, newSize);
    }
    __atomic_add_fetch(&wireloom_old_kernel_mremap_calls, 1, __ATOMIC_RELAXED);
    const unsigned long start = (unsigned long)from, end = MappingEnd(start);
    if (end == 0 || end - start < oldSize)
    {
        __atomic_add_fetch(&wireloom_old_kernel_mremap_refusals, 1, __ATOMIC_RELAXED);
        errno = EFAULT;
        return MAP_FAILED;
    }
    return (void*)syscall(SYS_mremap, from, oldSize, newSize, flags, to);
}
