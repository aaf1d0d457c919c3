#pragma once
// The progress store on the page: the browser's file system lives in memory, so the
// store's file is kept in the page's localStorage as well (and in IndexedDB, which reaches
// the disk sooner). Its bytes are put back before the store opens, and every time SQLite
// syncs the file (each commit) they are written there again, synchronously, before the
// commit returns: a win is stored before the game goes on, and a reload, a closed tab or a
// killed browser loses nothing.
#include <string>

namespace sp::web {

// Puts back the file at path from the page's storage, then keeps it there after every
// sync. "" once it is kept, else the one line saying why progress lives in memory only
// (private browsing, storage refused).
std::string keepFileOnPage(const std::string& path);

}  // namespace sp::web
