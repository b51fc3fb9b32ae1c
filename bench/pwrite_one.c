/* The least a program can do to patch the byte durably: open, one pwrite,
 * fdatasync, close. huespin's cost is measured against this. */
#include <fcntl.h>
#include <unistd.h>

int main(int argc, char *argv[])
{
    unsigned char colour_index = 236;
    int fd;

    if (argc != 2 || (fd = open(argv[1], O_RDWR | O_NOCTTY)) == -1)
        return 1;
    if (pwrite(fd, &colour_index, 1, 50) != 1 || fdatasync(fd) == -1 || close(fd) == -1)
        return 1;
    return 0;
}
