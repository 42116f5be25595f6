/*
 * Builds the table of 32 host built-ins that every compile receives, and the engine's user
 * interface. add_host_functions adds each entry to a TFuncList in table order, and
 * host_function_keys lists the same keys in that order. install_script_ui points the engine at one
 * AppScriptUi for the rest of the process.
 */
#include "app/scripting/HostFunctions.h"

#include "app/scripting/HostRoutines.h"
#include "platform/system/MessageSeam.h"
#include "script/ScriptUi.h"

#include <QClipboard>
#include <QGuiApplication>

#include <variant>

namespace CalibrationScript {

namespace {

using namespace routines;

struct HostEntry
{
    // The text handed unchanged to TFuncList::Add.
    const char *key;
    // Holds either a numeric or a string routine; std::visit below hands each one to the matching
    // Add overload.
    std::variant<TNumRoutine, TStrRoutine> routine;
};

// The order is part of the scripts' world: documented and kept.
const HostEntry host_entries[] = {
    {"getglobalnum@n", getglobalnum},   {"setglobalnum@nn", setglobalnum}, {"getglobal$@n", getglobal_s},
    {"setglobal$@n$", setglobal_s},     {"instr@$$", instr},               {"doevents@", doevents},
    {"false@", false_},                 {"true@", true_},                  {"setfield@$$", setfield},
    {"getfield$@$", getfield_s},        {"setdatefield@$n", setdatefield}, {"getdatefield@$", getdatefield},
    {"setnumfield@$n", setnumfield},    {"getnumfield@$", getnumfield},    {"now@", now},
    {"incdate@nnnn", incdate},          {"datestring$@n", datestring_s},   {"dosql@$", dosql},
    {"select@$", select_},               {"selectnext@", selectnext},       {"setselect@$$", setselect},
    {"getselect$@$", getselect_s},      {"refresh@", refresh},             {"executefile@$$", executefile},
    {"clearprint@", clearprint},        {"saveprint@$", saveprint},        {"scan$@", scan_s},
    {"setpage@n", setpage},             {"locaterow@$$n", locaterow},      {"printreport@$", printreport},
    {"previewreport@$", previewreport}, {"beep@", beep},
};

// The engine's user interface inside the program: the plain message box and input box of the seam (so tests and
// the headless run never wait on a window), and the system clipboard.
class AppScriptUi final : public TScriptUi
{
public:
    void ShowMessage(const QString &text) override { seam::plainMessage(text); }
    bool InputBox(const QString &caption, const QString &prompt, QString &value) override
    {
        return seam::inputBox(caption, prompt, value);
    }
    QString ClipboardText() override
    {
        // Without a QGuiApplication or a clipboard the script reads empty text, and a set below
        // does nothing.
        return qGuiApp && QGuiApplication::clipboard() ? QGuiApplication::clipboard()->text() : QString();
    }
    void SetClipboardText(const QString &text) override
    {
        if (qGuiApp && QGuiApplication::clipboard())
            QGuiApplication::clipboard()->setText(text);
    }
};

}  // namespace

void add_host_functions(TFuncList &list)
{
    for (const HostEntry &entry : host_entries)
        std::visit([&](auto routine) { list.Add(QString::fromLatin1(entry.key), routine); }, entry.routine);
}

QStringList host_function_keys()
{
    QStringList keys;
    for (const HostEntry &entry : host_entries)
        keys << QString::fromLatin1(entry.key);
    return keys;
}

void install_script_ui()
{
    // A function-local static lives until the process ends, so the pointer given to SetScriptUi
    // stays valid, and repeated calls pass the same object.
    static AppScriptUi ui;
    SetScriptUi(&ui);
}

}  // namespace CalibrationScript
