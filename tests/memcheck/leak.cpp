// Loses one block on purpose: the sanitizer build must report it, or its
// clean runs of the whole suite would prove nothing.
#include <cstdlib>
#include <cstring>

static void *volatile kept;

int main()
{
    kept = std::malloc(64);
    std::memset(kept, 1, 64);
    kept = nullptr;
    return 0;
}
