// Memory block on mmap and mremap, and on the heap while small.
#include "MemoryBlock.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <sys/mman.h>
#include <unistd.h>
#include <utility>

// Smaller blocks live on the C library's heap: a mapping of their own would
// cost more in the calls to make and unmake it than they hold.
static constexpr size_t HeapBytes = 16 << 10;

static size_t WholePages(size_t Bytes)
{
    static const size_t Page = size_t(sysconf(_SC_PAGESIZE));
    return (Bytes + Page - 1) / Page * Page;
}

TMemoryBlock::~TMemoryBlock()
{
    Free();
}

void TMemoryBlock::Free()
{
    if (Mapped > 0)
        munmap(Start, Mapped);
    else
        std::free(Start);
    Start = nullptr;
    Bytes = Mapped = 0;
}

bool TMemoryBlock::Resize(size_t Wanted)
{
    if (Wanted <= HeapBytes && Mapped == 0) {
        void *Moved = std::realloc(Start, std::max<size_t>(Wanted, 1));
        if (!Moved)
            return false;
        Start = Moved;
        Bytes = Wanted;
        return true;
    }
    const size_t Pages = WholePages(std::max<size_t>(Wanted, 1));
    if (Pages != Mapped) {
        void *Moved = Mapped > 0 ? mremap(Start, Mapped, Pages, MREMAP_MAYMOVE)
                                 : mmap(nullptr, Pages, PROT_READ | PROT_WRITE,
                                        MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
        if (Moved == MAP_FAILED)
            return false;
        if (Mapped == 0 && Start) { // from the heap into pages of its own
            std::memcpy(Moved, Start, Bytes);
            std::free(Start);
        }
        Start = Moved;
        Mapped = Pages;
    }
    Bytes = Wanted;
    return true;
}

void TMemoryBlock::MoveTo(void *Target, size_t Count)
{
    constexpr size_t Slice = 1 << 20; // pages given back after each
    auto *From = static_cast<char *>(Start);
    auto *To = static_cast<char *>(Target);
    for (size_t Done = 0; Done < Count;) {
        const size_t Part = std::min(Slice, Count - Done);
        std::memcpy(To + Done, From + Done, Part);
        Done += Part;
        if (Part == Slice && Mapped > 0)
            madvise(From + Done - Slice, Slice, MADV_DONTNEED);
    }
    Free();
}

void TMemoryBlock::Swap(TMemoryBlock &Other)
{
    std::swap(Start, Other.Start);
    std::swap(Bytes, Other.Bytes);
    std::swap(Mapped, Other.Mapped);
}
