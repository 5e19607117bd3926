// Modules of the system: shared objects in the module directory, or modules built into the program
// that runs the runtime. A library is loaded once and shared by every task; a program module gets a
// task for each start. A module stays loaded while anything uses it.
#pragma once

#include <filesystem>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "tzmodule.h"

namespace tz {

struct Module {
    std::string name;  // upper case, as in the descriptor
    const ModuleDescriptor* descriptor = nullptr;
    std::filesystem::path file;  // host path of the module's file
    void* library = nullptr;     // dlopen handle; null for a built-in module
    HMODULE handle = 0;
    int users = 0;
    std::vector<Module*> imports;
    bool builtin = false;
    bool importsLoaded = false;  // a built-in module links its libraries while it is in use

    bool isLibrary() const { return descriptor->kind == ModuleKind::Library; }
    FARPROC findExport(LPCSTR nameOrOrdinal) const;
    const char* findString(UINT id) const;
    const DialogTemplate* findDialog(LPCSTR nameOrId) const;
};

class ModuleLoader {
public:
    explicit ModuleLoader(std::filesystem::path moduleDir);
    ~ModuleLoader();
    ModuleLoader(const ModuleLoader&) = delete;
    ModuleLoader& operator=(const ModuleLoader&) = delete;

    const std::filesystem::path& moduleDir() const { return moduleDir_; }

    void registerBuiltin(const ModuleDescriptor& descriptor, std::filesystem::path file);

    // The file of a module of that name in the module directory, found without regard to case,
    // with or without an extension.
    std::optional<std::filesystem::path> locate(std::string_view name) const;

    // Loads (or takes one more use of) the module that `name` names (namesModule) and the
    // libraries it links. Null, with the reason in `error`, when it cannot be loaded.
    Module* acquire(std::string_view name, std::string* error = nullptr);
    void release(Module* module);

    Module* byHandle(HMODULE handle) const;
    Module* byName(std::string_view name) const;
    // The one rule for what names a module of the system, for WinExec, LoadLibrary and the host
    // alike: the file name (any path before it dropped), in any case, with or without its
    // extension, of a module loaded by that name or of a module file in the module directory.
    bool namesModule(std::string_view name) const;
    bool isLoaded(std::string_view name) const { return byName(name) != nullptr; }

    // Instances of program modules and the module of each.
    HINSTANCE newInstance(Module* module);
    void dropInstance(HINSTANCE instance);
    Module* moduleOfInstance(HINSTANCE instance) const;

private:
    // The module file of a file name: as it stands, else by the stem before its extension.
    std::optional<std::filesystem::path> fileOf(std::string_view fileName) const;
    Module* loadFile(const std::filesystem::path& file, std::string* error, int depth);
    bool loadImports(const ModuleDescriptor& descriptor, std::vector<Module*>& imports, std::string* error, int depth);
    void unload(Module* module);
    WORD nextHandle();

    std::filesystem::path moduleDir_;
    std::vector<std::unique_ptr<Module>> modules_;
    std::map<HINSTANCE, Module*> instances_;
    WORD nextHandle_ = 0x0100;
};

std::string upperAscii(std::string_view text);
// A module's name or file name without the path before it.
std::string_view moduleFileName(std::string_view name);

}  // namespace tz
