#pragma once
// The PCI port-I/O library (libzarwdm.so, on Windows ZARWDM.dll) is linked at load time: RelOutPortB, RelInPortB and
// GetNumCards are always callable, and the program does not start without the library.
#include "ZarApi.h"
