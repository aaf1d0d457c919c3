#include "app/web/lasting_file.h"

#include <emscripten.h>
#include <sqlite3.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <vector>

namespace sp::web {

namespace {

// Two copies are kept. localStorage's is written before the commit returns, so a reload or
// a closed tab loses nothing; but the browser writes it to disk only seconds later, so a
// killed browser could lose a win. The copy in IndexedDB (which the page opens and reads
// before the game starts, as Module['progressDb'] and Module['progressFiles']) is on disk
// a moment after the commit. Each copy carries a count of the commits, and the newer one
// is put back. localStorage holds text only: its copy is "COUNT:" and a char per byte.
// clang-format off
EM_JS(int, pageStorageUsable, (), {
    try {
        var probe = 'starpath-probe';
        localStorage.setItem(probe, '1');
        localStorage.removeItem(probe);
        return 1;
    } catch (e) {
        return 0;
    }
});

// Finds the newer copy; its length, or -1 when nothing is kept.
EM_JS(int, pageFindKept, (const char* keyText), {
    var key = UTF8ToString(keyText), best = null, count = -1;
    var text = localStorage.getItem(key);
    if (text !== null) {
        var m = /^([0-9]+):/.exec(text);
        if (m) {
            count = +m[1];
            text = text.slice(m[0].length);
            best = new Uint8Array(text.length);
            for (var i = 0; i < text.length; ++i) best[i] = text.charCodeAt(i) & 255;
        }
    }
    var other = (Module['progressFiles'] || {})[key];
    if (other && other.count > count) {
        count = other.count;
        best = other.bytes;
    }
    Module['keptCount'] = Math.max(count, 0);
    Module['keptBytes'] = best;
    return best ? best.length : -1;
});

EM_JS(void, pageKeptBytes, (unsigned char* out), {
    HEAPU8.set(Module['keptBytes'], out);
    Module['keptBytes'] = null;
});

// 1 once stored; 0 when the storage is full or refused. The page is told when it fills and
// when it takes the file again.
EM_JS(int, pageStore, (const char* keyText, const unsigned char* bytes, int n), {
    var key = UTF8ToString(keyText), count = (Module['keptCount'] || 0) + 1;
    var parts = [];
    for (var i = 0; i < n; i += 8192)
        parts.push(String.fromCharCode.apply(null, HEAPU8.subarray(bytes + i, bytes + Math.min(n, i + 8192))));
    try {
        localStorage.setItem(key, count + ':' + parts.join(""));
    } catch (e) {
        if (!Module['storageWasFull'] && Module['storageFull']) Module['storageFull']();
        Module['storageWasFull'] = true;
        return 0;
    }
    Module['keptCount'] = count;
    if (Module['storageWasFull'] && Module['storageSaved']) Module['storageSaved']();
    Module['storageWasFull'] = false;
    var db = Module['progressDb'];
    if (db) {
        try {
            var t = db.transaction('files', 'readwrite', {durability: 'strict'});
            t.objectStore('files').put({count: count, bytes: HEAPU8.slice(bytes, bytes + n)}, key);
        } catch (e) {
            console.log('starpath: the second copy of progress was not written (' + e + ')');
        }
    }
    return 1;
});
// clang-format on

std::string gPath, gKey;
sqlite3_vfs* gBase = nullptr;

// A file of the underlying system with the one file kept on the page marked.
struct KeptFile {
    sqlite3_file base;
    bool kept;
    sqlite3_file* real() { return reinterpret_cast<sqlite3_file*>(this + 1); }
};

KeptFile* kept(sqlite3_file* f) { return reinterpret_cast<KeptFile*>(f); }

bool storeFile() {
    std::ifstream in(gPath, std::ios::binary);
    if (!in) return false;
    std::vector<unsigned char> bytes((std::istreambuf_iterator<char>(in)),
                                     std::istreambuf_iterator<char>());
    return pageStore(gKey.c_str(), bytes.data(), int(bytes.size())) == 1;
}

int keptClose(sqlite3_file* f) {
    sqlite3_file* r = kept(f)->real();
    return r->pMethods ? r->pMethods->xClose(r) : SQLITE_OK;
}
int keptRead(sqlite3_file* f, void* p, int n, sqlite3_int64 at) {
    return kept(f)->real()->pMethods->xRead(kept(f)->real(), p, n, at);
}
int keptWrite(sqlite3_file* f, const void* p, int n, sqlite3_int64 at) {
    return kept(f)->real()->pMethods->xWrite(kept(f)->real(), p, n, at);
}
int keptTruncate(sqlite3_file* f, sqlite3_int64 size) {
    return kept(f)->real()->pMethods->xTruncate(kept(f)->real(), size);
}
// The commit's sync: the file as it now stands goes to the page's storage, or the commit
// fails as on a full disk (and the store tries again later).
int keptSync(sqlite3_file* f, int flags) {
    int rc = kept(f)->real()->pMethods->xSync(kept(f)->real(), flags);
    if (rc != SQLITE_OK || !kept(f)->kept) return rc;
    return storeFile() ? SQLITE_OK : SQLITE_FULL;
}
int keptFileSize(sqlite3_file* f, sqlite3_int64* size) {
    return kept(f)->real()->pMethods->xFileSize(kept(f)->real(), size);
}
int keptLock(sqlite3_file* f, int level) {
    return kept(f)->real()->pMethods->xLock(kept(f)->real(), level);
}
int keptUnlock(sqlite3_file* f, int level) {
    return kept(f)->real()->pMethods->xUnlock(kept(f)->real(), level);
}
int keptCheckReservedLock(sqlite3_file* f, int* out) {
    return kept(f)->real()->pMethods->xCheckReservedLock(kept(f)->real(), out);
}
int keptFileControl(sqlite3_file* f, int op, void* arg) {
    return kept(f)->real()->pMethods->xFileControl(kept(f)->real(), op, arg);
}
int keptSectorSize(sqlite3_file* f) {
    return kept(f)->real()->pMethods->xSectorSize(kept(f)->real());
}
int keptDeviceCharacteristics(sqlite3_file* f) {
    return kept(f)->real()->pMethods->xDeviceCharacteristics(kept(f)->real());
}

// Version 1 of the methods: no shared memory or memory mapping, which a rollback journal
// does not need.
const sqlite3_io_methods kKeptMethods = {1,
                                         keptClose,
                                         keptRead,
                                         keptWrite,
                                         keptTruncate,
                                         keptSync,
                                         keptFileSize,
                                         keptLock,
                                         keptUnlock,
                                         keptCheckReservedLock,
                                         keptFileControl,
                                         keptSectorSize,
                                         keptDeviceCharacteristics,
                                         nullptr,
                                         nullptr,
                                         nullptr,
                                         nullptr,
                                         nullptr,
                                         nullptr};

int keptOpen(sqlite3_vfs*, sqlite3_filename name, sqlite3_file* f, int flags, int* outFlags) {
    KeptFile* k = kept(f);
    std::memset(k, 0, sizeof(KeptFile));
    int rc = gBase->xOpen(gBase, name, k->real(), flags, outFlags);
    if (rc != SQLITE_OK) return rc;
    std::error_code ec;
    k->kept = (flags & SQLITE_OPEN_MAIN_DB) && name &&
              std::filesystem::weakly_canonical(name, ec) == std::filesystem::path(gPath);
    k->base.pMethods = &kKeptMethods;
    return SQLITE_OK;
}

int keptDelete(sqlite3_vfs*, const char* name, int syncDir) {
    return gBase->xDelete(gBase, name, syncDir);
}
int keptAccess(sqlite3_vfs*, const char* name, int flags, int* out) {
    return gBase->xAccess(gBase, name, flags, out);
}
int keptFullPathname(sqlite3_vfs*, const char* name, int n, char* out) {
    return gBase->xFullPathname(gBase, name, n, out);
}

sqlite3_vfs gVfs;

// Puts the saved bytes back where the store will open its file.
void restore() {
    int n = pageFindKept(gKey.c_str());
    if (n < 0) return;
    std::vector<unsigned char> bytes(std::size_t(n) + 1);
    pageKeptBytes(bytes.data());
    std::error_code ec;
    std::filesystem::create_directories(std::filesystem::path(gPath).parent_path(), ec);
    std::ofstream out(gPath, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()), n);
}

}  // namespace

std::string keepFileOnPage(const std::string& path) {
    if (!pageStorageUsable())
        return "progress: this browser keeps nothing for the page (private browsing or storage "
               "refused); progress lives in memory for this visit";
    std::error_code ec;
    gPath = std::filesystem::weakly_canonical(path, ec).string();
    if (gPath.empty()) gPath = path;
    gKey = "starpath:" + gPath;
    restore();
    if (sqlite3_initialize() != SQLITE_OK || !(gBase = sqlite3_vfs_find(nullptr)))
        return "progress: the store cannot be kept on the page; progress lives in memory for "
               "this visit";
    gVfs = *gBase;
    gVfs.pNext = nullptr;
    gVfs.iVersion = 1;
    gVfs.szOsFile = int(sizeof(KeptFile)) + gBase->szOsFile;
    gVfs.zName = "kept-on-page";
    gVfs.pAppData = nullptr;
    gVfs.xOpen = keptOpen;
    gVfs.xDelete = keptDelete;
    gVfs.xAccess = keptAccess;
    gVfs.xFullPathname = keptFullPathname;
    sqlite3_vfs_register(&gVfs, 1);
    return "";
}

}  // namespace sp::web
