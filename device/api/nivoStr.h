/*
 * Lets callers mix narrow and wide text without knowing which form is stored. narrowText() and
 * wideText() store a text when given one and return the current one when given null, and the
 * pointers they return belong to the object. Assigning, appending and toUpper() return the object
 * itself, so such calls can be chained.
 */
#pragma once

#include <cstddef>

// A text held in a narrow and a wide form, converted on demand; the form assigned last is the
// master. Texts are bounded by the 1024-character conversion buffers (1023 characters).
class nivoStr
{
public:
    // Leaves out the terminator, so a buffer for the longest text needs maxChars + 1 elements.
    static constexpr int maxChars = 1023;

    explicit nivoStr (const char* text = nullptr, int unused = 0);
    virtual ~nivoStr();
    nivoStr (const nivoStr& other);
    nivoStr& operator= (const nivoStr& other);

    virtual const char* narrowText (const char* text = nullptr, int unused = 0);
    virtual const wchar_t* wideText (const wchar_t* text = nullptr, int unused = 0);
    virtual nivoStr* assign (nivoStr* other, int count);
    virtual nivoStr* appendWide (const wchar_t* text, int count);
    virtual nivoStr* appendNarrow (const char* text, int count);
    virtual nivoStr* appendString (nivoStr* other, int count);
    virtual int getSize();
    virtual int compareWide (const wchar_t* text, int count);
    virtual int compareNarrow (const char* text, int count);
    virtual int compareString (nivoStr* other, int count);
    virtual int compareWideNoCase (const wchar_t* text, int count);
    virtual int compareNarrowNoCase (const char* text, int count);
    virtual int compareStringNoCase (nivoStr* other, int count);
    // Shorthands outside the virtual table; the count of 0 asks for a comparison of the whole
    // texts.
    int compareWide (const wchar_t* text) { return compareWide (text, 0); }
    int compareNarrow (const char* text) { return compareNarrow (text, 0); }
    int compareString (nivoStr* other) { return compareString (other, 0); }
    virtual nivoStr* toUpper();
    virtual int reserveNarrow (int n);
    virtual int reserveWide (int n);
    virtual int formatWide (const wchar_t* format, ...);
    virtual int formatNarrow (const char* format, ...);
    virtual int formatString (nivoStr* format, ...);

private:
    void setNarrow (const char* text, std::size_t length);
    void setWide (const wchar_t* text, std::size_t length);
    void makeNarrowValid();
    void makeWideValid();

    // Owned by the object and null until first needed; it holds narrowSize + 1 characters.
    char* narrow = nullptr;
    // True while the buffer matches the current text; both flags may be true at once.
    bool narrowValid = false;
    int narrowSize = 0;
    wchar_t* wide = nullptr;
    bool wideValid = false;
    int wideSize = 0;
};
