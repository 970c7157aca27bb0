/* Preloaded into the program by a test: the entropy source fails. */
#include <errno.h>
#include <stddef.h>

int getentropy(void* buffer, size_t length)
{
    (void)buffer;
    (void)length;
    errno = EIO;
    return -1;
}
