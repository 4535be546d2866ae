// Memory block: room for a long column of values, taken from the system in
// whole pages. It grows in place (its pages are remapped, never copied), a
// page takes memory only once written, and a block moved into another gives
// its pages back as they are copied: a column of N values costs N values,
// also while it grows and while columns are joined.
#pragma once

#include <cstddef>

class TMemoryBlock
{
  public:
    TMemoryBlock() = default;
    TMemoryBlock(const TMemoryBlock &) = delete;
    TMemoryBlock &operator=(const TMemoryBlock &) = delete;
    ~TMemoryBlock();

    void *Data() const
    {
        return Start;
    }
    size_t Size() const
    {
        return Bytes;
    }
    // Room for Wanted bytes, the first Size() of them kept; false, with the
    // block as it was, when the system has no more.
    bool Resize(size_t Wanted);
    // Copies the first Count bytes into Target and frees the block, giving
    // its pages back as it goes. Blocks can be moved side by side.
    void MoveTo(void *Target, size_t Count);
    void Swap(TMemoryBlock &Other);

  private:
    void Free();
    void *Start = nullptr;
    size_t Bytes = 0;  // asked for
    size_t Mapped = 0; // whole pages, 0 while on the heap
};
