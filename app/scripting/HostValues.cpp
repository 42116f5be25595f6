// Values kept between runs, instr, true and false, and the print buffer.
#include "app/scripting/CalibrationScript.h"
#include "app/scripting/HostRoutines.h"

#include "app/common/ProductCodes.h"

namespace CalibrationScript::routines {

namespace {

// A slot number is 1 to 10 before its fraction is cut; any other number reaches no slot.
int slot_index(double number)
{
    return number >= 1 && number <= 10 ? int(number) : 0;
}

}  // namespace

double getglobalnum()
{
    const int index = slot_index(num_arg(1, 1));
    return index ? ScriptGlobalNumbers[index] : 0;
}

double setglobalnum()
{
    if (const int index = slot_index(num_arg(2, 1)))
        ScriptGlobalNumbers[index] = num_arg(2, 2);
    return 0;
}

void getglobal_s(QString &result)
{
    if (const int index = slot_index(num_arg(1, 1)))
        result = ScriptGlobalStrings[index];
}

void setglobal_s(QString &result)
{
    result = str_arg(2, 2);
    if (const int index = slot_index(num_arg(2, 1)))
        ScriptGlobalStrings[index] = result;
}

double instr()
{
    const QString &text = str_arg(2, 1), &part = str_arg(2, 2);
    if (part.isEmpty())
        return 0;   // an empty text is found nowhere
    return double(text.indexOf(part, 0, Qt::CaseSensitive) + 1);
}

double false_() { return False; }
double true_() { return True; }

double clearprint()
{
    if (PrintBuffer)
        PrintBuffer->clear();
    return 0;
}

// One item a line, each ended by CR LF, in the engine's 8-bit text encoding (the same as savetext$).
double saveprint()
{
    if (!PrintBuffer)
        return False;
    QString text;
    for (const QString &line : std::as_const(*PrintBuffer))
        text += line + QStringLiteral("\r\n");
    return WriteTextFile(in_user_data_folder(str_arg(1, 1)), text) ? True : False;
}

}  // namespace CalibrationScript::routines

namespace CalibrationScript {

// A folder part is anything up to a slash, a backslash or a drive colon; a bare name lives in the user data folder.
QString in_user_data_folder(const QString &name)
{
    const bool hasFolder = name.contains(u'/') || name.contains(u'\\') || (name.size() > 1 && name.at(1) == u':');
    if (!hasFolder)
        return ProductCodes::UserDataPath + name;
    return QString(name).replace(u'\\', u'/');
}

}  // namespace CalibrationScript
