/*
 * Keeps one text in two buffers and converts it only when the other form is asked for. New text
 * enters through setNarrow() or setWide(), which mark their own form valid and the other stale;
 * narrowText() and wideText() then refresh a stale form. Appending works on the wide form, so no
 * character is lost to the narrow one on the way. Returned pointers lead into the object's own
 * buffers and die when a later call replaces that buffer. Text beyond maxChars is cut without a
 * report.
 */
#include "device/api/nivoStr.h"

#include <algorithm>
#include <cctype>
#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <cwchar>
#include <cwctype>
#include <strings.h>

// The narrow form is the 8-bit code page of the original platform's western systems, taken as
// Latin-1: each byte is one character, and a wide character beyond it becomes '?'.
namespace
{
// Looks at no more than count characters, so the text needs no terminator within that length.
std::size_t boundedLength (const char* t, std::size_t count)
{
    std::size_t n = 0;
    while (n < count && t[n] != 0)
        ++n;
    return n;
}

std::size_t boundedLength (const wchar_t* t, std::size_t count)
{
    std::size_t n = 0;
    while (n < count && t[n] != 0)
        ++n;
    return n;
}

// A shorter text ends the loop at its terminator, before anything behind it is read: "ab" against
// "abc" differs at index 2, where 0 is less than 'c', and gives -1.
int compareNoCase (const wchar_t* a, const wchar_t* b, std::size_t count)
{
    for (std::size_t i = 0; i < count; ++i)
    {
        const auto x = std::towlower (static_cast<wint_t> (a[i])), y = std::towlower (static_cast<wint_t> (b[i]));
        if (x != y)
            return x < y ? -1 : 1;
        if (x == 0)
            return 0;
    }
    return 0;
}
} // namespace

nivoStr::nivoStr (const char* text, int)
{
    // A null text leaves both forms invalid and both buffers unallocated until the first read.
    if (text != nullptr)
        narrowText (text);
}

nivoStr::~nivoStr()
{
    delete[] narrow;
    delete[] wide;
}

// The member initialisers have already set the pointers to null and the flags to false, so the
// assignment starts from a valid empty object.
nivoStr::nivoStr (const nivoStr& other)
{
    *this = other;
}

nivoStr& nivoStr::operator= (const nivoStr& other)
{
    if (this == &other)
        return *this;
    // The wide form is preferred when both are valid, because the narrow one may hold '?' for
    // characters it cannot express. One form is enough; the other is converted when needed.
    if (other.wideValid)
        setWide (other.wide, std::wcslen (other.wide));
    else if (other.narrowValid)
        setNarrow (other.narrow, std::strlen (other.narrow));
    else
        narrowValid = wideValid = false;
    return *this;
}

void nivoStr::setNarrow (const char* text, std::size_t length)
{
    length = std::min<std::size_t> (length, maxChars);
    // Copy first: the text may live in our own buffer.
    char copy[maxChars + 1];
    std::memcpy (copy, text, length);
    copy[length] = 0;
    // Growing frees the old buffer, which is why the text had to be copied out before this point.
    // The size leaves out the terminator.
    if (narrow == nullptr || narrowSize < static_cast<int> (length))
        reserveNarrow (static_cast<int> (length));
    std::memcpy (narrow, copy, length + 1);
    narrowValid = true;
    // The wide buffer stays allocated for later use, but its content is now out of date.
    wideValid = false;
}

void nivoStr::setWide (const wchar_t* text, std::size_t length)
{
    length = std::min<std::size_t> (length, maxChars);
    wchar_t copy[maxChars + 1];
    std::wmemcpy (copy, text, length);
    copy[length] = 0;
    if (wide == nullptr || wideSize < static_cast<int> (length))
        reserveWide (static_cast<int> (length));
    std::wmemcpy (wide, copy, length + 1);
    wideValid = true;
    narrowValid = false;
}

void nivoStr::makeNarrowValid()
{
    // With neither form valid there is no source to convert from, so that case leaves too.
    if (narrowValid || ! wideValid)
        return;
    const auto n = std::wcslen (wide);
    if (narrow == nullptr || narrowSize < static_cast<int> (n))
        reserveNarrow (static_cast<int> (n));
    // Running up to and including n carries the terminator over. U+00E9 becomes the byte 0xE9,
    // while U+20AC lies beyond 255 and becomes '?'. The lower bound matters where wchar_t is
    // signed.
    for (std::size_t i = 0; i <= n; ++i)
        narrow[i] = wide[i] >= 0 && wide[i] < 256 ? static_cast<char> (static_cast<unsigned char> (wide[i])) : '?';
    narrowValid = true;
}

void nivoStr::makeWideValid()
{
    if (wideValid || ! narrowValid)
        return;
    const auto n = std::strlen (narrow);
    if (wide == nullptr || wideSize < static_cast<int> (n))
        reserveWide (static_cast<int> (n));
    // Without the step through unsigned char, the byte 0xE9 would turn negative where char is
    // signed, instead of becoming 233.
    for (std::size_t i = 0; i <= n; ++i)
        wide[i] = static_cast<wchar_t> (static_cast<unsigned char> (narrow[i]));
    wideValid = true;
}

// Sets and reads in one method: a given text is stored first, and null just asks for the current
// one. The result is not null in either case.
const char* nivoStr::narrowText (const char* text, int)
{
    if (text != nullptr)
        setNarrow (text, std::strlen (text));
    else
        makeNarrowValid();
    // Nothing was ever stored in this form, so a zero-filled buffer of one character serves as the
    // empty text.
    if (narrow == nullptr)
        reserveNarrow (0);
    return narrow;
}

const wchar_t* nivoStr::wideText (const wchar_t* text, int)
{
    if (text != nullptr)
        setWide (text, std::wcslen (text));
    else
        makeWideValid();
    if (wide == nullptr)
        reserveWide (0);
    return wide;
}

nivoStr* nivoStr::assign (nivoStr* other, int count)
{
    if (other == nullptr)
        return this;
    const wchar_t* t = other->wideText();
    // Here a count of 0 or less gives an empty text, unlike in the comparisons, where it means the
    // whole text. Assigning an object to itself works because setWide() copies before it writes.
    setWide (t, boundedLength (t, static_cast<std::size_t> (std::clamp (count, 0, maxChars))));
    return this;
}

nivoStr* nivoStr::appendWide (const wchar_t* text, int count)
{
    if (text == nullptr)
        return this;
    wchar_t joined[maxChars + 1];
    const wchar_t* mine = wideText();
    const auto have = std::min<std::size_t> (std::wcslen (mine), maxChars);
    // Only the room that is left gets filled: with 1000 characters held, at most 23 more are
    // added.
    const auto add = std::min (boundedLength (text, static_cast<std::size_t> (std::max (count, 0))), maxChars - have);
    std::wmemcpy (joined, mine, have);
    std::wmemcpy (joined + have, text, add);
    setWide (joined, have + add);
    return this;
}

nivoStr* nivoStr::appendNarrow (const char* text, int count)
{
    if (text == nullptr)
        return this;
    // A temporary object does the widening, so bytes are read as Latin-1 here as well. Each byte
    // gives one wide character, which is why n still fits as the count.
    nivoStr converted;
    const auto n = boundedLength (text, static_cast<std::size_t> (std::clamp (count, 0, maxChars)));
    char part[maxChars + 1];
    std::memcpy (part, text, n);
    part[n] = 0;
    converted.narrowText (part);
    return appendWide (converted.wideText(), static_cast<int> (n));
}

nivoStr* nivoStr::appendString (nivoStr* other, int count)
{
    if (other == nullptr || other == this)
    {
        if (other == this)
        {
            // Appending a text to itself reads from a copy, so source and target do not share a
            // buffer.
            nivoStr copy (*this);
            return appendWide (copy.wideText(), count);
        }
        return this;
    }
    return appendWide (other->wideText(), count);
}

// Gives the capacity of the valid buffer, not the length of the text: after reserveNarrow (100)
// and storing "abc" it is still 100.
int nivoStr::getSize()
{
    if (narrowValid)
        return narrowSize;
    if (wideValid)
        return wideSize;
    return 0;
}

int nivoStr::compareWide (const wchar_t* text, int count)
{
    // A null text sorts below every text, even an empty one.
    if (text == nullptr)
        return 1;
    const wchar_t* mine = wideText();
    // Without a positive count the limit covers the longer of the two, since the capacity is at
    // least our own length. A text that is merely a prefix of the other therefore does not count
    // as equal.
    const auto n = count > 0 ? static_cast<std::size_t> (count) : std::max<std::size_t> (std::wcslen (text), static_cast<std::size_t> (getSize()));
    return std::wcsncmp (mine, text, n);
}

int nivoStr::compareNarrow (const char* text, int count)
{
    if (text == nullptr)
        return 1;
    // Comparing in the narrow form means that our characters beyond Latin-1 take part as '?'.
    const char* mine = narrowText();
    const auto n = count > 0 ? static_cast<std::size_t> (count) : std::max<std::size_t> (std::strlen (text), static_cast<std::size_t> (getSize()));
    return std::strncmp (mine, text, n);
}

int nivoStr::compareString (nivoStr* other, int count)
{
    return other == nullptr ? 1 : compareWide (other->wideText(), count);
}

int nivoStr::compareWideNoCase (const wchar_t* text, int count)
{
    if (text == nullptr)
        return 1;
    const wchar_t* mine = wideText();
    const auto n = count > 0 ? static_cast<std::size_t> (count) : std::max<std::size_t> (std::wcslen (text), static_cast<std::size_t> (getSize()));
    return compareNoCase (mine, text, n);
}

int nivoStr::compareNarrowNoCase (const char* text, int count)
{
    if (text == nullptr)
        return 1;
    const char* mine = narrowText();
    const auto n = count > 0 ? static_cast<std::size_t> (count) : std::max<std::size_t> (std::strlen (text), static_cast<std::size_t> (getSize()));
    return ::strncasecmp (mine, text, n);
}

int nivoStr::compareStringNoCase (nivoStr* other, int count)
{
    return other == nullptr ? 1 : compareWideNoCase (other->wideText(), count);
}

nivoStr* nivoStr::toUpper()
{
    // Each valid form is changed in place, because both flags stay set and either buffer may be
    // read next. The cast is needed as toupper() is undefined for negative values other than EOF.
    if (narrowValid)
        for (char* c = narrow; *c != 0; ++c)
            *c = static_cast<char> (std::toupper (static_cast<unsigned char> (*c)));
    if (wideValid)
        for (wchar_t* c = wide; *c != 0; ++c)
            *c = static_cast<wchar_t> (std::towupper (static_cast<wint_t> (*c)));
    return this;
}

// Grows the buffer but never shrinks it. Growing discards the old content and clears the valid
// flag, so a text held only in this form is lost; callers fill the buffer afterwards.
int nivoStr::reserveNarrow (int n)
{
    n = std::clamp (n, 0, maxChars);
    if (narrowSize < n || narrow == nullptr)
    {
        delete[] narrow;
        narrowSize = n;
        // The extra character is for the terminator, and the zero fill makes the new buffer an
        // empty text at once.
        narrow = new char[static_cast<std::size_t> (n) + 1] {};
        narrowValid = false;
    }
    return narrowSize;
}

int nivoStr::reserveWide (int n)
{
    n = std::clamp (n, 0, maxChars);
    if (wideSize < n || wide == nullptr)
    {
        delete[] wide;
        wideSize = n;
        wide = new wchar_t[static_cast<std::size_t> (n) + 1] {};
        wideValid = false;
    }
    return wideSize;
}

int nivoStr::formatWide (const wchar_t* format, ...)
{
    if (format == nullptr)
        return wideSize;
    wchar_t buffer[maxChars + 1];
    va_list args;
    va_start (args, format);
    // Unlike vsnprintf(), this reports a text that does not fit as a negative number and not as
    // the length it would need.
    const int n = std::vswprintf (buffer, maxChars + 1, format, args);
    va_end (args);
    // A text that does not fit is cut at the buffer's end rather than dropped.
    buffer[maxChars] = 0;
    setWide (buffer, n < 0 ? std::wcslen (buffer) : std::min<std::size_t> (static_cast<std::size_t> (n), maxChars));
    return wideSize;
}

int nivoStr::formatNarrow (const char* format, ...)
{
    if (format == nullptr)
        return narrowSize;
    char buffer[maxChars + 1];
    va_list args;
    va_start (args, format);
    const int n = std::vsnprintf (buffer, sizeof buffer, format, args);
    va_end (args);
    // vsnprintf() returns the full length even when it cuts: for 2000 characters the buffer holds
    // 1023, so the length is limited to that. A negative result stores an empty text.
    setNarrow (buffer, n < 0 ? 0 : std::min<std::size_t> (static_cast<std::size_t> (n), maxChars));
    // This is the buffer's capacity, which can be larger than the text just written.
    return narrowSize;
}

int nivoStr::formatString (nivoStr* format, ...)
{
    if (format == nullptr)
        return narrowSize;
    char pattern[maxChars + 1];
    std::snprintf (pattern, sizeof pattern, "%s", format->narrowText());
    char buffer[maxChars + 1];
    va_list args;
    va_start (args, format);
    const int n = std::vsnprintf (buffer, sizeof buffer, pattern, args);
    va_end (args);
    setNarrow (buffer, n < 0 ? 0 : std::min<std::size_t> (static_cast<std::size_t> (n), maxChars));
    return narrowSize;
}
