#pragma once
// Picture files through SDL_image, loaded the first time one is read or written: only
// screenshots and pictures kept as files need it, and with its codec libraries linked it
// would cost every start a millisecond before the first frame.
#include <SDL.h>

namespace sp::front {

// The picture in the file, or null with SDL_GetError saying why.
SDL_Surface* loadImageFile(const char* path);
// 0 once written; else SDL_GetError says why.
int savePngFile(SDL_Surface* s, const char* path);

}  // namespace sp::front
