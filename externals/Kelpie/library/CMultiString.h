#pragma once

#include <cstddef>
#include <memory>

// A fixed-capacity text kept both as narrow (system code page, UTF-8 here) and as wide text; the form
// written last is converted to the other only when that other is read.
class CMultiString
{
public:
    explicit CMultiString (unsigned capacity);
    virtual ~CMultiString();

    CMultiString (const CMultiString&) = delete;
    CMultiString& operator= (const CMultiString&) = delete;

    // A negative count takes the whole text; the count is cut to the capacity. With trimming, blanks at
    // the end of the copied run become zeros.
    void setWide (const wchar_t* text, long count, bool trimTrailingBlanks);
    void setNarrow (const char* text, long count, bool trimTrailingBlanks);

    const wchar_t* getWide();
    const char* getNarrow();

    // Zero the buffer, mark that form newer and hand it out to be filled (at most capacity units).
    wchar_t* clearWide();
    char* clearNarrow();
    void clear();

    bool isEmpty();
    size_t getWideLength();
    size_t getNarrowLength();
    unsigned getCapacity() const noexcept { return capacity; }
    unsigned getWideSize() const noexcept { return capacity + 1; }
    unsigned getNarrowSize() const noexcept { return capacity + 1; }

private:
    std::unique_ptr<char[]> narrow;
    std::unique_ptr<wchar_t[]> wide;
    bool wideIsNewer = false;
    bool narrowIsNewer = false;
    unsigned capacity;
};
