/*
 * Runs the info command: it checks that the plug-in library exists, picks a host version, then
 * opens and starts the plug-in. It prints each registered plug-in and, for object plug-ins, the
 * container of a new object inserted into a temporary document. ListPlugin writes into string
 * buffers, and RunInfo copies them to the real streams only if no allocation failed in between.
 * The phase pointer lets the out-of-memory report name the last step reached.
 */
#include "Info.h"

#include "Commands.h"
#include "FileNames.h"
#include "PluginLoader.h"
#include "Printing.h"
#include "Symbols.h"

#include "sdk/sdk.h"

#include <iomanip>
#include <memory>
#include <new>
#include <sstream>

namespace host
{

namespace
{

std::string BaseName(const String& path)
{
    const std::string& text = path.GetStdString();
    // Only '/' splits the path: "src/a/b.cpp" gives "b.cpp", and a name without a slash comes back
    // whole.
    const std::size_t slash = text.find_last_of('/');
    return slash == std::string::npos ? text : text.substr(slash + 1);
}

void PrintConsole(std::ostream& out)
{
    for (const ConsoleLine& line : GetConsoleLines())
        out << "console: " << line.text.GetStdString() << "    [" << BaseName(line.file) << ":" << line.line
            << "]\n";
    // Clearing makes each console line print once, so the call after End shows only lines added
    // since the start.
    ClearConsoleLines();
}

// RunInfo's work; phase follows it, for the line that says memory ran out.
int ListPlugin(const InfoOptions& options, std::ostream& out, std::ostream& err, const char*& phase)
{
    std::string error;
    if (!PluginLibraryExists(options.pluginPath, error))
    {
        err << "wireloom-host: " << error << "\n";
        return 1;
    }
    // A positive --host-version wins; otherwise the library's file name has to yield the version.
    const Int32 version =
        options.hostVersion > 0 ? options.hostVersion : DefaultHostVersionForLibrary(options.pluginPath);
    if (version <= 0)
    {
        err << "wireloom-host: " << ShownFileName(options.pluginPath)
            << ": cannot tell the library's host generation from its name; give --host-version\n";
        // Exit code 2 separates an unknown host version from failures to find, open or start the
        // library, which return 1.
        return 2;
    }

    LoadedPlugin plugin;
    if (!plugin.Open(options.pluginPath, error))
    {
        err << "wireloom-host: " << error << "\n";
        return 1;
    }
    out << "host version " << version << ", plug-in directory " << plugin.GetDirectory() << "\n";
    const Bool started = plugin.Start(version, error);
    // The console is printed before started is checked, so messages from a failed start still
    // appear.
    PrintConsole(out);
    if (!started)
    {
        err << "wireloom-host: " << ShownFileName(options.pluginPath) << ": " << error << "\n";
        return 1;
    }

    phase = "listing what it registered";
    const SymbolTable symbols = LoadSymbols(plugin.GetDirectory());
    const auto plugins = GetRegisteredPlugins();
    if (plugins.empty())
        out << "registered: nothing (the plug-in does not register on this host version)\n";

    // Objects of the plug-in go before the library does, however the listing ends.
    std::unique_ptr<BaseDocument, void (*)(BaseDocument*)> document(
        BaseDocument::Alloc(), [](BaseDocument* doc) { BaseDocument::Free(doc); });
    BaseDocument* doc = document.get();
    // The throw reaches RunInfo's catch, which reports memory running out during "listing what it
    // registered".
    if (!doc)
        throw std::bad_alloc();
    for (const BasePlugin* registered : plugins)
    {
        out << "registered: " << registered->id << " \"" << registered->name.GetStdString()
            << "\" description \"" << registered->descriptionName.GetStdString() << "\" info 0x" << std::hex
            << std::uppercase << std::setw(8) << std::setfill('0') << registered->info << std::dec
            << std::setfill(' ') << " icon ";
        if (registered->icon && registered->icon->GetBw() > 0)
            out << registered->icon->GetBw() << "x" << registered->icon->GetBh() << "\n";
        else
            out << "none\n";

        // Only object plug-ins get a sample container; every other type shows just its
        // registration line.
        if (registered->type != PLUGINTYPE::OBJECT)
            continue;
        BaseObject* op = BaseObject::Alloc(registered->id);
        if (!op)
        {
            out << "  (a new object could not be created)\n";
            continue;
        }
        op->SetName(registered->name);
        doc->InsertObject(op, nullptr);
        out << "container of a new \"" << registered->name.GetStdString() << "\" ("
            << op->GetDataInstance()->GetCount() << " entries):\n";
        PrintContainer(out, *op->GetDataInstance(), symbols);
    }
    // The explicit reset is needed because leaving scope would free the document only after End
    // has run.
    document.reset();
    plugin.End();
    PrintConsole(out);
    return 0;
}

} // namespace

int RunInfo(const InfoOptions& options, std::ostream& out, std::ostream& err)
{
    // The listing is printed once it is whole, and only when no allocation failed on the way.
    const Int64 failures = GetAllocationFailureCount();
    const char* phase = "loading the plug-in";
    try
    {
        std::ostringstream listed, lines;
        const int code = ListPlugin(options, listed, lines, phase);
        // An allocation failure that was counted but never thrown still drops the whole buffered
        // listing and its error lines.
        if (GetAllocationFailureCount() != failures)
            return ReportMemoryRanOut(err, options.pluginPath, phase, "nothing was listed");
        out << listed.str();
        err << lines.str();
        return code;
    }
    catch (const std::bad_alloc&)
    {
        // phase still holds the last step set before the throw, for example "loading the plug-in"
        // if ListPlugin failed early.
        return ReportMemoryRanOut(err, options.pluginPath, phase, "nothing was listed");
    }
}

} // namespace host
