/* The floor of reading a data file on one thread: reads FILE in blocks and
 * converts every number of its "x,y" lines with std::from_chars, nothing
 * else (no rules of the format, no storing). Prints the count and a sum of
 * the values so that the work cannot be left out.
 *     from_chars_floor FILE */
#include <charconv>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <unistd.h>
#include <vector>

int main(int argc, char **argv)
{
    if (argc != 2) {
        fprintf(stderr, "usage: from_chars_floor FILE\n");
        return 2;
    }
    int fd = open(argv[1], O_RDONLY);
    if (fd < 0) {
        perror(argv[1]);
        return 1;
    }
    std::vector<char> buf(1 << 20);
    size_t kept = 0; /* the start of a number cut by the block's end */
    long count = 0;
    double sum = 0;
    for (;;) {
        ssize_t n = read(fd, buf.data() + kept, buf.size() - kept);
        if (n < 0) {
            perror(argv[1]);
            return 1;
        }
        const char *p = buf.data(), *end = buf.data() + kept + n;
        for (;;) {
            while (p < end && (*p == ',' || *p == '\r' || *p == '\n'))
                p++;
            const char *stop = p;
            while (stop < end && *stop != ',' && *stop != '\r' && *stop != '\n')
                stop++;
            if (stop == end && n > 0)
                break; /* the rest comes with the next block */
            if (p == end)
                break;
            double v;
            std::from_chars(p, stop, v);
            sum += v;
            count++;
            p = stop;
        }
        kept = (size_t)(end - p);
        memmove(buf.data(), p, kept);
        if (n == 0)
            break;
    }
    close(fd);
    printf("%ld numbers, sum %g\n", count, sum);
    return 0;
}
