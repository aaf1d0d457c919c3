// Built only by the layering test, which expects this to fail: media/ is built without SDL.
#include <SDL.h>
