/*
 * Hands every caller one shared alerts object, constructed on first use.
 */
#include "common/import/CPKImportAlerts.h"

CPKImportAlerts& CPKImportAlerts::get()
{
    static CPKImportAlerts alerts;
    return alerts;
}
