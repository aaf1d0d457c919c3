// Built only by the layering test, which expects this to fail: media/ sees no frame header.
#include "frame/bars.h"
