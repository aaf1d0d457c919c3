// Built only by the layering test, which expects this to fail: the engine sees no frame header.
#include "frame/bars.h"
