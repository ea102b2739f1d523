/*
 * Owns the text fields and reads numbers out of the date and time by fixed character positions.
 * All fields are allocated in the constructor, so the other methods use them without a null test.
 */
#include "externals/Kelpie/library/CAudioMetaData.h"

#include "externals/Kelpie/library/CMultiString.h"

#include <cstdlib>
#include <cstring>
#include <string>

namespace
{
constexpr unsigned fieldCapacity = 128;
}

CAudioMetaData::CAudioMetaData()
{
    for (auto& f : fields)
        f = std::make_unique<CMultiString> (fieldCapacity);
}

CAudioMetaData::~CAudioMetaData() = default;

CMultiString* CAudioMetaData::getField (unsigned index) const
{
    return index < numFields ? fields[index].get() : nullptr;
}

void CAudioMetaData::clear()
{
    for (auto& f : fields)
        f->clear();
}

void CAudioMetaData::copyFrom (const CAudioMetaData& other)
{
    if (&other == this)
        return;
    for (unsigned i = 0; i < numFields; ++i)
        fields[i]->setWide (other.fields[i]->getWide(), -1, true);
}

int CAudioMetaData::datePart (size_t start, size_t width) const
{
    // With "2004-07-15", getMonth takes two characters from position 5 and gets 7. With "2004"
    // alone the text is shorter than 7, so the month is -1 while the year still reads.
    const char* text = fields[date]->getNarrow();
    if (std::strlen (text) < start + width)
        return -1;
    const int v = std::atoi (std::string (text + start, width).c_str());
    return v > 0 ? v : -1;
}

int CAudioMetaData::timePart (size_t start) const
{
    const char* text = fields[time]->getNarrow();
    if (std::strlen (text) < start + 2)
        return -1;
    // Two blanks mean an unset part. They need their own test because atoi would turn them into 0,
    // which is a valid hour, minute or second.
    if (text[start] == ' ' && text[start + 1] == ' ')
        return -1;
    return std::atoi (std::string (text + start, 2).c_str());
}

bool CAudioMetaData::isYearSet() const
{
    return getYear() > 0;
}

int CAudioMetaData::getYear() const
{
    return datePart (0, 4);
}

int CAudioMetaData::getMonth() const
{
    return datePart (5, 2);
}

int CAudioMetaData::getDay() const
{
    return datePart (8, 2);
}

int CAudioMetaData::getHour() const
{
    return timePart (0);
}

int CAudioMetaData::getMinute() const
{
    return timePart (3);
}

int CAudioMetaData::getSecond() const
{
    return timePart (6);
}
