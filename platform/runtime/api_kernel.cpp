// The KERNEL and DOS routines over the runtime: global memory, modules, strings of resources,
// starting programs and the DOS services.
#include <algorithm>
#include <cstring>

#include "dos/dos_path.h"
#include "kernel/files.h"
#include "kernel/global_heap.h"
#include "runtime/runtime.h"

using tz::Runtime;

namespace {

Runtime& rt() {
    return Runtime::instance();
}

}  // namespace

HGLOBAL GlobalAlloc(UINT flags, DWORD bytes) {
    return rt().heap().alloc(flags, bytes);
}
LPVOID GlobalLock(HGLOBAL h) {
    return rt().heap().lock(h);
}
BOOL GlobalUnlock(HGLOBAL h) {
    return rt().heap().unlock(h) ? TRUE : FALSE;
}
HGLOBAL GlobalFree(HGLOBAL h) {
    return rt().heap().free(h);
}
DWORD GlobalSize(HGLOBAL h) {
    return rt().heap().size(h);
}
BOOL UnlockSegment(UINT) {
    return TRUE;
}

// Size counts the terminating zero and the result does not: a 12-character path with size 5 gives
// 4 characters, a zero and the result 4. The buffer is emptied before the lookups, so a failure in
// them leaves an empty string.
int GetModuleFileName(HINSTANCE hInst, LPSTR lpFilename, int size) {
    if (!lpFilename || size <= 0)
        return 0;
    lpFilename[0] = 0;
    tz::Module* m = rt().modules().moduleOfInstance(hInst);
    if (!m)
        return 0;
    auto dos = rt().drives().toDosPath(m->file);
    if (!dos)
        return 0;
    std::size_t n = std::min(dos->size(), static_cast<std::size_t>(size) - 1);
    std::memcpy(lpFilename, dos->data(), n);
    lpFilename[n] = 0;
    return static_cast<int>(n);
}

HMODULE GetModuleHandle(LPCSTR moduleName) {
    if (!moduleName)
        return 0;
    tz::Module* m = rt().modules().byName(moduleName);
    return m ? m->handle : 0;
}

// A module that loads has one more use, which FreeLibrary gives back. A null name and a failed
// load give the same code, because acquire is not handed a string for the reason.
HINSTANCE LoadLibrary(LPCSTR lpLibFileName) {
    if (!lpLibFileName)
        return EXEC_FILE_NOT_FOUND;
    tz::Module* m = rt().modules().acquire(lpLibFileName);
    return m ? m->handle : EXEC_FILE_NOT_FOUND;
}

void FreeLibrary(HINSTANCE hLib) {
    rt().modules().release(rt().modules().byHandle(hLib));
}

FARPROC GetProcAddress(HINSTANCE hModule, LPCSTR lpProcName) {
    tz::Module* m = rt().modules().moduleOfInstance(hModule);
    return m ? m->findExport(lpProcName) : nullptr;
}

FARPROC MakeProcInstance(FARPROC proc, HINSTANCE) {
    return proc;
}
void FreeProcInstance(FARPROC) {}

UINT WinExec(LPCSTR lpCmdLine, int nCmdShow) {
    if (!lpCmdLine)
        return EXEC_FILE_NOT_FOUND;
    return rt().startProgram(lpCmdLine, nCmdShow);
}

BOOL NamesSystemModule(LPCSTR lpCmdLine) {
    return lpCmdLine && rt().startsModule(lpCmdLine) ? TRUE : FALSE;
}

// Takes an instance or a module handle. The result 0 stands for an unknown module, an unknown id
// and an empty string alike; a longer text is cut to size - 1 characters.
int LoadString(HINSTANCE hInst, UINT id, LPSTR buffer, int size) {
    if (!buffer || size <= 0)
        return 0;
    buffer[0] = 0;
    tz::Module* m = rt().modules().moduleOfInstance(hInst);
    const char* text = m ? m->findString(id) : nullptr;
    if (!text)
        return 0;
    std::size_t n = std::min(std::strlen(text), static_cast<std::size_t>(size) - 1);
    std::memcpy(buffer, text, n);
    buffer[n] = 0;
    return static_cast<int>(n);
}

BYTE DosSelectDisk(BYTE drive) {
    return static_cast<BYTE>(tz::dos::selectDisk(rt().drives(), rt().currentTask().dos, drive));
}

BYTE DosGetCurrentDisk() {
    return static_cast<BYTE>(tz::dos::getCurrentDisk(rt().currentTask().dos));
}

WORD DosChangeDir(LPCSTR path) {
    if (!path)
        return static_cast<WORD>(tz::dos::DosError::PathNotFound);
    return static_cast<WORD>(tz::dos::changeDir(rt().drives(), rt().currentTask().dos, path));
}

HFILE OpenFile(LPCSTR lpFileName, OFSTRUCT* lpReOpenBuff, UINT style) {
    return rt().files().open(rt().drives(), rt().currentTask().dos, lpFileName, lpReOpenBuff, style);
}
LONG _llseek(HFILE h, LONG offset, int origin) {
    return rt().files().seek(h, offset, origin);
}
UINT _lread(HFILE h, void* buffer, UINT bytes) {
    return rt().files().read(h, buffer, bytes);
}
UINT _lwrite(HFILE h, const void* buffer, UINT bytes) {
    return rt().files().write(h, buffer, bytes);
}
HFILE _lclose(HFILE h) {
    return rt().files().close(h);
}
