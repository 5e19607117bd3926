// Starting programs: a module of the system as a task, anything else as an outside program.
#include "runtime/runtime.h"

#include "dos/dos_directory.h"
#include "dos/dos_path.h"
#include "kernel/process_launcher.h"

namespace tz {

ProgramCommand splitProgramCommand(std::string_view commandLine) {
    ProgramCommand command;
    const std::size_t start = commandLine.find_first_not_of(' ');
    if (start == std::string_view::npos)
        return command;
    const std::size_t end = commandLine.find(' ', start);
    command.program =
        std::string(commandLine.substr(start, end == std::string_view::npos ? std::string_view::npos : end - start));
    if (end != std::string_view::npos)
        command.rest = std::string(commandLine.substr(end + 1));
    return command;
}

// Asks with the same split and the same namesModule as startProgram, so the two agree. True does
// not promise a start: the module may fail to load or prove to be a library.
bool Runtime::startsModule(std::string_view commandLine) const {
    const ProgramCommand command = splitProgramCommand(commandLine);
    return !command.program.empty() && modules_.namesModule(command.program);
}

UINT Runtime::startProgram(std::string_view commandLine, int show) {
    const std::string line(commandLine);
    const ProgramCommand command = splitProgramCommand(line);
    if (command.program.empty())
        return EXEC_FILE_NOT_FOUND;
    // A module of the system starts as a task; a name with a path still names the module's file.
    if (modules_.namesModule(command.program)) {
        std::string error;
        Module* module = modules_.acquire(command.program, &error);
        if (!module) {
            lastLoadError_ = error;
            return EXEC_FILE_NOT_FOUND;
        }
        if (module->isLibrary()) {
            modules_.release(module);
            return EXEC_NOT_A_PROGRAM;
        }
        return startModuleTask(module, command.rest, show);
    }

    ProcessLauncher::Request request;
    request.commandLine = line;
    request.shownCommandLine = shownCommandLine(line);
    request.trustedPrograms = options_.trustedPrograms;
    request.drivesEnvironment = drives_->toEnvironment();
    // The aliases shown here that the stand-in's own listings would not give.
    request.aliasPins = [] {
        auto pins = dos::keptAliasPins();
        return pins.empty() ? std::string() : dos::formatAliasPins(pins);
    };
    auto dir = dos::resolve(*drives_, currentTask().dos, ".");
    request.workingDirectory = dir ? *dir : std::filesystem::path("/");
    request.searchPath = options_.programPath;
    request.resolveDosPath = [this](std::string_view dosPath) {
        return dos::resolve(*drives_, currentTask().dos, dosPath);
    };
    const auto window = driver_->openProgramWindow(request.shownCommandLine);
    if (window)
        request.stdio = ProcessLauncher::Stdio{window->stdio.input, window->stdio.output, window->stdio.terminal};
    auto started = launcher_->start(request);
    ProgramRecord record;
    record.commandLine = line;
    record.workingDirectory = request.workingDirectory;
    record.result = started.result;
    record.processId = started.processId;
    record.window = window ? window->handle : 0;
    programs_.push_back(record);
    (void)show;
    return started.result;
}

std::string Runtime::shownCommandLine(std::string_view commandLine) const {
    return options_.shownCommandLine ? options_.shownCommandLine(commandLine) : std::string(commandLine);
}

}  // namespace tz
