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
    std::string name;                  // upper case, as in the descriptor
    const ModuleDescriptor* descriptor = nullptr;
    std::filesystem::path file;        // host path of the module's file
    void* library = nullptr;           // dlopen handle; null for a built-in module
    HMODULE handle = 0;
    int users = 0;
    std::vector<Module*> imports;
    bool builtin = false;
    bool importsLoaded = false;   // a built-in module links its libraries while it is in use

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

    // Loads (or takes one more use of) a module and the libraries it links. Null, with the reason
    // in `error`, when it cannot be loaded.
    Module* acquire(std::string_view name, std::string* error = nullptr);
    void release(Module* module);

    Module* byHandle(HMODULE handle) const;
    Module* byName(std::string_view name) const;
    // Whether the first word of a command line names a module of the system: its file name
    // (any path before it dropped) in any case, with or without its extension.
    bool namesModule(std::string_view programName) const;
    bool isLoaded(std::string_view name) const { return byName(name) != nullptr; }

    // Instances of program modules and the module of each.
    HINSTANCE newInstance(Module* module);
    void dropInstance(HINSTANCE instance);
    Module* moduleOfInstance(HINSTANCE instance) const;

private:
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

}  // namespace tz
