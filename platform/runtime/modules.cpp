#include "runtime/modules.h"

#include <dlfcn.h>

#include <algorithm>
#include <cstring>
#include <system_error>

#include "dos/dos_directory.h"

namespace tz {

// Changes a to z only; other bytes stay as they are, whatever the locale.
std::string upperAscii(std::string_view text) {
    std::string out(text);
    for (char& c : out)
        if (c >= 'a' && c <= 'z')
            c = static_cast<char>(c - 'a' + 'A');
    return out;
}

namespace {

bool equalNoCase(std::string_view a, std::string_view b) {
    return upperAscii(a) == upperAscii(b);
}

}  // namespace

FARPROC Module::findExport(LPCSTR nameOrOrdinal) const {
    if (!nameOrOrdinal)
        return nullptr;
    for (std::size_t i = 0; i < descriptor->exportCount; ++i) {
        const ExportEntry& e = descriptor->exports[i];
        // A small integer in place of a pointer is an ordinal and must not be read as text: the
        // value 5 matches the entry with ordinal 5.
        if (IS_INTRESOURCE(nameOrOrdinal)) {
            if (e.ordinal == static_cast<WORD>(reinterpret_cast<std::uintptr_t>(nameOrOrdinal)))
                return e.address;
        } else if (equalNoCase(e.name, nameOrOrdinal)) {
            return e.address;
        }
    }
    return nullptr;
}

const char* Module::findString(UINT id) const {
    for (std::size_t i = 0; i < descriptor->stringCount; ++i)
        if (descriptor->strings[i].id == id)
            return descriptor->strings[i].text;
    return nullptr;
}

const DialogTemplate* Module::findDialog(LPCSTR nameOrId) const {
    if (!nameOrId)
        return nullptr;
    for (std::size_t i = 0; i < descriptor->dialogCount; ++i) {
        const DialogTemplate& d = descriptor->dialogs[i];
        if (IS_INTRESOURCE(nameOrId)) {
            // Templates are named; an integer id matches a name written as "#id".
            std::string wanted = "#" + std::to_string(reinterpret_cast<std::uintptr_t>(nameOrId));
            // The id 100 looks for exactly "#100", while names given as text match without regard
            // to case.
            if (wanted == d.name)
                return &d;
        } else if (equalNoCase(d.name, nameOrId)) {
            return &d;
        }
    }
    return nullptr;
}

ModuleLoader::ModuleLoader(std::filesystem::path moduleDir) : moduleDir_(std::move(moduleDir)) {}

ModuleLoader::~ModuleLoader() {
    // Unload what is left, users first: a module's imports are released by its unloading.
    for (bool progress = true; progress;) {
        progress = false;
        for (auto& m : modules_) {
            if (m->builtin || !m->library)
                continue;
            // Only loaded files count as importers here, so a built-in module does not hold back
            // the libraries it linked.
            bool imported = std::any_of(modules_.begin(), modules_.end(), [&](const auto& other) {
                return other->library &&
                       std::find(other->imports.begin(), other->imports.end(), m.get()) != other->imports.end();
            });
            if (!imported) {
                // Forces the release to unload, however many uses were never given back.
                m->users = 1;
                release(m.get());
                progress = true;
                // The release changed modules_, so the walk over it has to start again.
                break;
            }
        }
    }
}

WORD ModuleLoader::nextHandle() {
    // Instance and module handles share one space, spaced like the old selectors.
    for (;;) {
        WORD h = nextHandle_;
        nextHandle_ = static_cast<WORD>(nextHandle_ + 0x10);
        // After 0xFFF0 the sum wraps to 0 and is lifted to 0x0100. Handle 0 has to stay free
        // because lookups take it for no module.
        if (nextHandle_ < 0x0100)
            nextHandle_ = 0x0100;
        if (!byHandle(h) && !instances_.count(h))
            return h;
    }
}

void ModuleLoader::registerBuiltin(const ModuleDescriptor& descriptor, std::filesystem::path file) {
    auto m = std::make_unique<Module>();
    m->name = upperAscii(descriptor.name);
    m->descriptor = &descriptor;
    m->file = std::move(file);
    m->builtin = true;
    m->handle = nextHandle();
    m->users = 1;  // never unloaded
    modules_.push_back(std::move(m));
}

// For "tool" this tries TOOL, TOOL.EXE and TOOL.DLL, in that order. Directories are passed over,
// and the error code keeps a failing file check from throwing.
std::optional<std::filesystem::path> ModuleLoader::locate(std::string_view name) const {
    const std::string wanted = upperAscii(name);
    const auto dir = dos::dosDirectory(moduleDir_);
    auto file = [&](const std::string& fileName) -> std::optional<std::filesystem::path> {
        for (const auto* entry : dir->withLongName(fileName)) {
            std::error_code ec;
            const auto path = moduleDir_ / entry->hostName;
            if (std::filesystem::is_regular_file(path, ec))
                return path;
        }
        return std::nullopt;
    };
    if (auto found = file(wanted))
        return found;
    // Without an extension a name means a program or a library, never a data file beside it.
    for (const char* ext : {".EXE", ".DLL"}) {
        if (auto found = file(wanted + ext))
            return found;
    }
    return std::nullopt;
}

Module* ModuleLoader::byHandle(HMODULE handle) const {
    if (!handle)
        return nullptr;
    for (const auto& m : modules_)
        if (m->handle == handle)
            return m.get();
    return nullptr;
}

// Cuts at a colon too, so "C:TOOL.EXE" gives "TOOL.EXE". The result points into the caller's text.
std::string_view moduleFileName(std::string_view name) {
    if (auto slash = name.find_last_of("\\/:"); slash != std::string_view::npos)
        name = name.substr(slash + 1);
    return name;
}

// When TOOL.DRV is not there, the part before the first dot is tried, which may find TOOL.EXE or
// TOOL.DLL.
std::optional<std::filesystem::path> ModuleLoader::fileOf(std::string_view fileName) const {
    if (auto file = locate(fileName))
        return file;
    const auto dot = fileName.find('.');
    if (dot == std::string_view::npos)
        return std::nullopt;
    return locate(fileName.substr(0, dot));
}

// Answers without loading anything. A path that ends in a slash leaves an empty name and is no
// module.
bool ModuleLoader::namesModule(std::string_view name) const {
    const std::string_view fileName = moduleFileName(name);
    return !fileName.empty() && (byName(fileName) || fileOf(fileName));
}

Module* ModuleLoader::byName(std::string_view name) const {
    std::string wanted = upperAscii(name);
    // A name may come with an extension or a path, as a file name does.
    auto slash = wanted.find_last_of("\\/:");
    if (slash != std::string::npos)
        wanted = wanted.substr(slash + 1);
    // "C:\BIN\tool.exe" gives TOOL.EXE and the stem TOOL, and either may match. Without a dot both
    // are the same.
    std::string stem = wanted.substr(0, wanted.find('.'));
    for (const auto& m : modules_)
        if (m->name == wanted || m->name == stem)
            return m.get();
    return nullptr;
}

Module* ModuleLoader::acquire(std::string_view name, std::string* error) {
    name = moduleFileName(name);
    if (Module* m = byName(name)) {
        // A built-in module links its libraries at its first use. This comes before the use is
        // counted, so a failure leaves the count as it was.
        if (m->builtin && !m->importsLoaded) {
            if (!loadImports(*m->descriptor, m->imports, error, 0))
                return nullptr;
            m->importsLoaded = true;
        }
        ++m->users;
        return m;
    }
    const auto file = fileOf(name);
    if (!file) {
        if (error)
            *error = "no module " + std::string(name) + " in " + moduleDir_.string();
        return nullptr;
    }
    return loadFile(*file, error, 0);
}

Module* ModuleLoader::loadFile(const std::filesystem::path& file, std::string* error, int depth) {
    // A module enters the table only after its imports are loaded, so byName cannot notice a
    // circle; the depth does. Depths 0 to 8 pass, which allows a chain of nine files.
    if (depth > 8) {
        if (error)
            *error = "modules link each other in a circle";
        return nullptr;
    }
    // RTLD_NOW makes an unresolved symbol fail here instead of in a later call, and RTLD_LOCAL
    // keeps one module's symbols from serving another.
    void* library = dlopen(file.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (!library) {
        if (error)
            *error = dlerror();
        return nullptr;
    }
    using DescriptorFn = const ModuleDescriptor* (*)();
    auto fn = reinterpret_cast<DescriptorFn>(dlsym(library, kDescriptorSymbol));
    if (!fn) {
        if (error)
            *error = file.string() + " is not a module of the system";
        dlclose(library);
        return nullptr;
    }
    const ModuleDescriptor* descriptor = fn();
    // The module's own name is known only once its file is open, so this check cannot come
    // earlier.
    if (Module* same = byName(descriptor->name)) {
        // Already loaded under another file name: one more use of it.
        dlclose(library);
        ++same->users;
        return same;
    }
    std::vector<Module*> imports;
    // Imports are ready before this module's libMain runs. If one fails, loadImports has already
    // given back the others and only this file is left to close.
    if (!loadImports(*descriptor, imports, error, depth)) {
        dlclose(library);
        return nullptr;
    }
    auto m = std::make_unique<Module>();
    m->name = upperAscii(descriptor->name);
    m->descriptor = descriptor;
    m->file = file;
    m->library = library;
    m->handle = nextHandle();
    m->users = 1;
    m->imports = std::move(imports);
    Module* raw = m.get();
    modules_.push_back(std::move(m));
    // The module is in the table by now, so its handle can already be looked up while libMain
    // runs.
    if (raw->isLibrary() && descriptor->libMain) {
        char empty[1] = {0};
        if (!descriptor->libMain(raw->handle, raw->handle, descriptor->heapSize, empty)) {
            if (error)
                *error = raw->name + " refused to start";
            // Makes the release below unload it even if its start added uses.
            raw->users = 1;
            release(raw);
            return nullptr;
        }
    }
    return raw;
}

bool ModuleLoader::loadImports(const ModuleDescriptor& descriptor, std::vector<Module*>& imports, std::string* error,
                               int depth) {
    for (std::size_t i = 0; i < descriptor.importCount; ++i) {
        Module* imported = byName(descriptor.imports[i]);
        if (imported) {
            ++imported->users;
        } else if (auto importFile = locate(descriptor.imports[i])) {
            imported = loadFile(*importFile, error, depth + 1);
        }
        if (!imported) {
            for (Module* m : imports) release(m);
            imports.clear();
            if (error && error->empty())
                *error = std::string("missing library ") + descriptor.imports[i];
            return false;
        }
        imports.push_back(imported);
    }
    return true;
}

void ModuleLoader::release(Module* module) {
    if (!module)
        return;
    if (module->builtin) {
        // Registration holds one use; the last real user gives back the libraries it linked.
        if (module->users > 1 && --module->users == 1 && module->importsLoaded) {
            std::vector<Module*> imports = std::move(module->imports);
            module->imports.clear();
            module->importsLoaded = false;
            for (Module* m : imports) release(m);
        }
        return;
    }
    if (--module->users > 0)
        return;
    unload(module);
}

void ModuleLoader::unload(Module* module) {
    if (module->isLibrary()) {
        using WepFn = int (*)(int);
        if (FARPROC wep = module->findExport("WEP"))
            reinterpret_cast<WepFn>(wep)(0);
    }
    std::vector<Module*> imports = module->imports;
    void* library = module->library;
    auto it = std::find_if(modules_.begin(), modules_.end(), [&](const auto& m) { return m.get() == module; });
    modules_.erase(it);
    if (library)
        dlclose(library);
    for (Module* m : imports) release(m);
}

// Counts no use, and dropInstance gives none back: the map holds a bare pointer, so the module
// must stay acquired as long as its instance exists.
HINSTANCE ModuleLoader::newInstance(Module* module) {
    HINSTANCE h = nextHandle();
    instances_[h] = module;
    return h;
}

void ModuleLoader::dropInstance(HINSTANCE instance) {
    instances_.erase(instance);
}

// A library has no entry among the instances; its module handle serves as its instance, as in the
// call to libMain.
Module* ModuleLoader::moduleOfInstance(HINSTANCE instance) const {
    if (auto it = instances_.find(instance); it != instances_.end())
        return it->second;
    return byHandle(instance);
}

}  // namespace tz
