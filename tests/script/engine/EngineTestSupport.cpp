/*
 * Builds assembler text for the engine tests and runs it. CallLine looks up a built-in key and
 * returns its CALLEX line, and the RunAsm pair loads a program once and collects the output of
 * repeated runs.
 */
#include "EngineTestSupport.h"

QString CallLine(const QString &key)
{
    TFuncList fl;
    RegisterMathFunctions(fl);
    RegisterStringFunctions(fl);
    RegisterMiscFunctions(fl);
    const qsizetype index = fl.IndexOf(key);
    if (index < 0)
        return QStringLiteral("ERR \"no such key\"");
    // The name is the part before the @. For example, "mid$@$n" gives "mid$", so the line becomes
    // "CALLEX$" followed by its identifier.
    const QString name = key.left(key.indexOf(u'@'));
    const QString mnemonic = name.endsWith(u'$')   ? QStringLiteral("CALLEX$")
                             : name.endsWith(u'#') ? QStringLiteral("CALLEX#")
                                                   : QStringLiteral("CALLEX");
    return mnemonic + u' ' + QString::number(fl.Id(index));
}

QStringList RunAsm(TDBasic &engine, const QStringList &lines, int runs)
{
    engine.LoadAssembler(lines);
    QStringList output;
    // The program is loaded once, and every run appends to the same output list.
    for (int run = 0; run < runs; ++run)
        engine.Execute(&output);
    return output;
}

QStringList RunAsm(const QStringList &lines, int runs)
{
    TDBasic engine;
    return RunAsm(engine, lines, runs);
}
