#pragma once

#include <array>
#include <memory>

class CMultiString;

// The eight text fields that travel with audio: 0 album, 1 title, 2 artist, 3 genre, 4 location,
// 5 date (YYYY-MM-DD or a year alone), 6 time (HH:MM:SS), 7 software. Each holds 128 characters.
class CAudioMetaData
{
public:
    enum Field
    {
        album = 0,
        title = 1,
        artist = 2,
        genre = 3,
        location = 4,
        date = 5,
        time = 6,
        software = 7,
        numFields = 8
    };

    CAudioMetaData();
    virtual ~CAudioMetaData();

    CAudioMetaData (const CAudioMetaData&) = delete;
    CAudioMetaData& operator= (const CAudioMetaData&) = delete;

    // Null for an index of 8 or more.
    CMultiString* getField (unsigned index) const;
    void clear();
    // Each field takes the other's wide text with trailing blanks removed.
    void copyFrom (const CAudioMetaData& other);

    bool isYearSet() const;
    // -1 when the field is too short or the value is not usable (date parts must be above 0).
    int getYear() const;
    int getMonth() const;
    int getDay() const;
    int getHour() const;
    int getMinute() const;
    int getSecond() const;

private:
    int datePart (size_t start, size_t width) const;
    int timePart (size_t start) const;

    std::array<std::unique_ptr<CMultiString>, numFields> fields;
};
