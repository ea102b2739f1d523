#include "externals/Kelpie/library/CAudioFileReadBase.h"

#include "externals/Kelpie/library/CMultiString.h"

int CAudioFileReadBase::setDateFromFileTime()
{
    char date[11];
    char time[9];
    const int ok = getFileTime (date, time);
    metaData.getField (CAudioMetaData::date)->setNarrow (date, -1, false);
    metaData.getField (CAudioMetaData::time)->setNarrow (time, -1, false);
    return ok;
}
