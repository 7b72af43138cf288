/*
 * The loader.  A module is NAME.so on the module path; it exports one
 * descriptor that gives its start routine, export table, resources and heap
 * needs.  LoadLibrary takes a module name, never a path, so a caller's
 * string cannot make it open an arbitrary file.
 */
#include "modules.h"

#include <dlfcn.h>
#include <limits.h>
#include <stdlib.h>
#include <string.h>
#include <unistd.h>

#include <sstream>
#include <vector>

#include "handle_table.h"
#include "kernel_internal.h"
#include "local_heap.h"

namespace {

// Instances below 32 are LoadLibrary's error values.
constexpr uint16_t FirstInstance = 32;

// The host is an entry in the same table as the loaded modules. Its null library pointer is what
// sets it apart: the search by name, the count of loaded modules and FreeLibrary skip an entry
// without a library.
struct ModuleState {
    platform::HandleTable<platform::Module, 6> modules{0, FirstInstance};
    HINSTANCE host = 0;
    std::string modulePath;
    std::vector<platform::ModuleUnloadObserver> observers;
};

// The static is built on the first call, so a static initialiser elsewhere that registers an
// observer or sets the path still finds a constructed table.
ModuleState& state() {
    static ModuleState instance;
    return instance;
}

bool acceptableName(const char* name) {
    if (name == NULL || name[0] == '\0' || strlen(name) > 64) return false;
    if (strchr(name, '/') != NULL || strchr(name, '\\') != NULL || strstr(name, "..") != NULL) return false;
    return true;
}

// "KD-7310" and "KD-7310.DLL" name the same module.
std::string baseName(const char* name) {
    std::string base = name;
    // The comparison ignores case, and the suffix is cut only when something stands before it:
    // "KD-7310.dll" shrinks from 11 characters to 7, while ".DLL" alone stays as it is.
    if (base.size() > 4 && lstrcmpi(base.c_str() + base.size() - 4, ".DLL") == 0) base.resize(base.size() - 4);
    return base;
}

std::string executableDirectory() {
    char path[PATH_MAX];
    // readlink does not write a terminating zero, so one byte of the buffer is held back for it.
    // On failure the current directory stands in.
    ssize_t n = readlink("/proc/self/exe", path, sizeof path - 1);
    if (n <= 0) return ".";
    path[n] = '\0';
    char* slash = strrchr(path, '/');
    if (slash != NULL) *slash = '\0';
    return path;
}

// The order is the priority, because findModuleFile takes the first hit: the lib directory next to
// the executable's own, then the SetModulePath list, then KD_MODULE_PATH. With "a:b" set and "c"
// in the environment, the search runs lib, a, b, c. The list is rebuilt for each search, so a
// changed setting counts from the next one.
std::vector<std::string> searchDirectories() {
    std::vector<std::string> directories = {executableDirectory() + "/../lib"};
    std::string settings = state().modulePath;
    const char* environment = getenv("KD_MODULE_PATH");
    if (environment != NULL) settings += std::string(settings.empty() ? "" : ":") + environment;
    std::stringstream list(settings);
    std::string directory;
    // A doubled or trailing colon yields an empty entry. Kept, it would turn into "/NAME.so" and
    // search the root directory.
    while (std::getline(list, directory, ':'))
        if (!directory.empty()) directories.push_back(directory);
    return directories;
}

std::string findModuleFile(const std::string& name) {
    for (const std::string& directory : searchDirectories()) {
        std::string candidate = directory + "/" + name + ".so";
        if (access(candidate.c_str(), R_OK) == 0) return candidate;
    }
    return "";
}

// Returns 0 when no loaded module has the name, which LoadLibrary relies on to go on and search
// for the file.
HINSTANCE loadedInstance(const std::string& name) {
    HINSTANCE found = 0;
    state().modules.forEach([&](uint16_t handle, platform::Module& module) {
        if (module.library != nullptr && lstrcmpi(module.name.c_str(), name.c_str()) == 0) found = handle;
    });
    return found;
}

void runUnloadObservers(HINSTANCE instance) {
    for (platform::ModuleUnloadObserver observer : state().observers) observer(instance);
}

// Everything of a module but its WEP: observers, heap, code, handle.
void unloadModule(HINSTANCE instance) {
    platform::Module* module = state().modules.find(instance);
    if (module == nullptr) return;
    // The observers run first, while the instance can still be looked up and its heap and code are
    // still there for them to release what they hold.
    runUnloadObservers(instance);
    platform::destroyLocalHeap(instance);
    // The library pointer is copied out because the table entry is given up before dlclose. The
    // code goes last, since the descriptor and resource pointers in the entry lead into the
    // library's memory.
    void* library = module->library;
    state().modules.remove(instance);
    if (library != nullptr) dlclose(library);
}

typedef int16_t (*ExitProcedure)(int16_t);

}   // namespace

namespace platform {

// Only this lookup turns 0 into the host. FreeLibrary, GetProcAddress and GetModuleDescriptor go
// to the table directly and make no such substitution.
Module* findModule(HINSTANCE instance) {
    if (instance == 0) instance = state().host;
    return state().modules.find(instance);
}

// Observers are called in the order they were added, and nothing here takes one out again, so the
// function must stay callable for as long as modules can be unloaded.
void addModuleUnloadObserver(ModuleUnloadObserver observer) { state().observers.push_back(observer); }

}   // namespace platform

extern "C" {

// A repeated load only raises the reference count and does not run the start routine again, so
// every successful call needs its own FreeLibrary.
HINSTANCE LoadLibrary(LPCSTR moduleName) {
    if (!acceptableName(moduleName)) return LOADLIBRARY_NOT_FOUND;
    std::string name = baseName(moduleName);
    if (HINSTANCE loaded = loadedInstance(name)) {
        state().modules.find(loaded)->references++;
        return loaded;
    }
    std::string path = findModuleFile(name);
    if (path.empty()) return LOADLIBRARY_NOT_FOUND;
    // RTLD_NOW makes an unresolved symbol fail here and not in the middle of a later call.
    // RTLD_LOCAL keeps the module's symbols, among them the descriptor name all modules share, out
    // of the global scope.
    void* library = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (library == nullptr) return LOADLIBRARY_BAD_MODULE;
    auto* descriptor = static_cast<const ModuleDescriptor*>(dlsym(library, MODULE_DESCRIPTOR_SYMBOL));
    if (descriptor == nullptr || descriptor->version != MODULE_DESCRIPTOR_VERSION || descriptor->start == nullptr) {
        dlclose(library);
        return LOADLIBRARY_BAD_MODULE;
    }
    platform::Module module;
    module.name = name;
    module.path = path;
    module.library = library;
    module.descriptor = descriptor;
    module.resources = descriptor->resources;
    module.references = 1;
    // The module is in the table before its start routine runs, so that routine can already use
    // its instance to reach resources, exports and its heap.
    HINSTANCE instance = state().modules.add(module);
    if (instance == 0) {
        dlclose(library);
        return LOADLIBRARY_OUT_OF_MEMORY;
    }
    platform::setLocalReserve(instance, descriptor->heapReserve);
    char commandLine[1] = {0};
    // A failed start goes straight to unloadModule and not through FreeLibrary, so WEP is not
    // called for a module that never finished starting.
    if (!descriptor->start(instance, instance, descriptor->heapSize, commandLine)) {
        unloadModule(instance);
        return LOADLIBRARY_INIT_FAILED;
    }
    return instance;
}

void FreeLibrary(HINSTANCE instance) {
    platform::Module* module = state().modules.find(instance);
    if (module == nullptr || module->library == nullptr) return;
    // After two loads the first call takes the count from 2 to 1 and returns; the second reaches 0
    // and unloads. WEP then runs before the observers, with the module's entry, heap and code
    // still in place.
    if (--module->references > 0) return;
    auto exitProcedure = reinterpret_cast<ExitProcedure>(GetProcAddress(instance, "WEP"));
    if (exitProcedure != nullptr) exitProcedure(0);
    unloadModule(instance);
}

FARPROC GetProcAddress(HINSTANCE instance, LPCSTR nameOrOrdinal) {
    platform::Module* module = state().modules.find(instance);
    if (module == nullptr || module->descriptor == nullptr || nameOrOrdinal == NULL) return nullptr;
    const ModuleDescriptor* descriptor = module->descriptor;
    for (WORD i = 0; i < descriptor->exportCount; i++) {
        const ModuleExport& entry = descriptor->exports[i];
        // An ordinal travels in the pointer value itself, so it has to be recognised before
        // lstrcmpi would read it as an address. Names match without regard to case, and the first
        // matching entry wins.
        bool match = IS_INTRESOURCE(nameOrOrdinal)
                         ? entry.ordinal == static_cast<WORD>(reinterpret_cast<uintptr_t>(nameOrOrdinal))
                         : lstrcmpi(entry.name, nameOrOrdinal) == 0;
        if (match) return entry.proc;
    }
    return nullptr;
}

// The reference count stays untouched, so the result must not be paired with a FreeLibrary. A name
// that is not loaded gives 0.
HMODULE GetModuleHandle(LPCSTR moduleName) {
    if (moduleName == NULL) return state().host;
    std::string name = baseName(moduleName);
    if (lstrcmpi(name.c_str(), "HOST") == 0) return state().host;
    return loadedInstance(name);
}

// The size includes the terminating zero, and the result is the length that was stored, not the
// full length of a path that had to be cut.
int GetModuleFileName(HINSTANCE instance, LPSTR buffer, int size) {
    platform::Module* module = platform::findModule(instance);
    if (module == nullptr || buffer == NULL || size <= 0) return 0;
    lstrcpyn(buffer, module->path.c_str(), size);
    return lstrlen(buffer);
}

const ModuleDescriptor* GetModuleDescriptor(HINSTANCE instance) {
    platform::Module* module = state().modules.find(instance);
    return module == nullptr ? nullptr : module->descriptor;
}

// Procedure instances were thunks that loaded the data segment; the local
// calls here find their segment by themselves, so the procedure serves as is.
FARPROC MakeProcInstance(FARPROC proc, HINSTANCE instance) { return proc; }
void FreeProcInstance(FARPROC proc) { (void)proc; }

void SetModulePath(LPCSTR directories) { state().modulePath = directories == NULL ? "" : directories; }

// Only the first successful call creates the host and its heap. Later calls ignore heapSize and
// just store the existing instance in the caller's slot, so it can be called repeatedly.
HINSTANCE PlatformStartHostWith(WORD* dataSegmentSlot, WORD heapSize) {
    ModuleState& s = state();
    if (s.host == 0) {
        platform::Module host;
        host.name = "HOST";
        host.path = executableDirectory();
        host.references = 1;
        s.host = s.modules.add(host);
        if (s.host != 0 && heapSize != 0) LocalInit(s.host, 0, heapSize);
    }
    if (dataSegmentSlot != NULL) *dataSegmentSlot = s.host;
    return s.host;
}

// The table is kept by pointer, not copied, so it must outlive its use. The host has to be started
// first, or the call has no entry to change.
void PlatformSetHostResources(const ResourceTable* resources) {
    platform::Module* host = state().modules.find(state().host);
    if (host != nullptr) host->resources = resources;
}

DWORD PlatformLoadedModules(void) {
    DWORD count = 0;
    state().modules.forEach([&](uint16_t, platform::Module& module) {
        if (module.library != nullptr) count++;
    });
    return count;
}
}
