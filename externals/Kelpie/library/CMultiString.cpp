/*
 * Holds one text in two zero-terminated buffers, with two flags that tell which form is ahead of
 * the other. Writing one form sets its flag and drops the other's, so at most one is set. Reading
 * the opposite form converts the whole buffer once and drops the flag; with neither set, both
 * buffers count as equal.
 */
#include "externals/Kelpie/library/CMultiString.h"

#include "externals/Kelpie/library/util/UnicodeUtil.h"

#include <cstring>
#include <cwchar>

CMultiString::CMultiString (unsigned cap)
    : narrow (new char[cap + 1]()), wide (new wchar_t[cap + 1]()), capacity (cap)
{
}

CMultiString::~CMultiString() = default;

void CMultiString::setWide (const wchar_t* text, long count, bool trimTrailingBlanks)
{
    size_t n = count < 0 ? std::wcslen (text) : static_cast<size_t> (count);
    if (n > capacity)
        n = capacity;
    // Clearing all units first puts a terminator behind the copy wherever it stops. It also means
    // text must not point into this same buffer.
    std::wmemset (wide.get(), 0, capacity + 1);
    size_t i = 0;
    for (; i < n && text[i] != 0; ++i)
        wide[i] = text[i];
    if (trimTrailingBlanks)
        for (size_t k = n; k > 0 && wide[k - 1] == L' '; --k)
            wide[k - 1] = 0;
    wideIsNewer = true;
    narrowIsNewer = false;
}

void CMultiString::setNarrow (const char* text, long count, bool trimTrailingBlanks)
{
    size_t n = count < 0 ? std::strlen (text) : static_cast<size_t> (count);
    if (n > capacity)
        n = capacity;
    std::memset (narrow.get(), 0, capacity + 1);
    size_t i = 0;
    for (; i < n && text[i] != 0; ++i)
        narrow[i] = text[i];
    if (trimTrailingBlanks)
        for (size_t k = n; k > 0 && narrow[k - 1] == ' '; --k)
            narrow[k - 1] = 0;
    narrowIsNewer = true;
    wideIsNewer = false;
}

const wchar_t* CMultiString::getWide()
{
    if (narrowIsNewer)
    {
        kelpie::narrowToWide (narrow.get(), wide.get(), capacity + 1);
        narrowIsNewer = false;
    }
    return wide.get();
}

const char* CMultiString::getNarrow()
{
    if (wideIsNewer)
    {
        kelpie::wideToNarrow (wide.get(), narrow.get(), capacity + 1);
        wideIsNewer = false;
    }
    return narrow.get();
}

wchar_t* CMultiString::clearWide()
{
    // The flag is set before the caller has written anything, so the buffer has to be filled
    // before getNarrow is called: that call drops the flag, and later changes through the pointer
    // would not be converted.
    std::wmemset (wide.get(), 0, capacity + 1);
    wideIsNewer = true;
    narrowIsNewer = false;
    return wide.get();
}

char* CMultiString::clearNarrow()
{
    std::memset (narrow.get(), 0, capacity + 1);
    narrowIsNewer = true;
    wideIsNewer = false;
    return narrow.get();
}

void CMultiString::clear()
{
    std::memset (narrow.get(), 0, capacity + 1);
    std::wmemset (wide.get(), 0, capacity + 1);
    wideIsNewer = narrowIsNewer = false;
}

// Not const, since looking at the narrow form may convert a newer wide text first.
bool CMultiString::isEmpty()
{
    return getNarrow()[0] == 0;
}

size_t CMultiString::getWideLength()
{
    return std::wcslen (getWide());
}

size_t CMultiString::getNarrowLength()
{
    return std::strlen (getNarrow());
}
