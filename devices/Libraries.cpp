/*
 * The single process-wide set of slots, all null and unloaded until bound.
 */
#include "Libraries.h"

TDeviceLibraries Libraries;
