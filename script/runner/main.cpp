// tarnwick-basic: runs a BASIC script, or an assembler text with --asm, without the application.
// Output lines go to standard output, every message the engine shows to standard error as "message: <text>".

#include "script/ScriptUi.h"
#include "script/dbasic.h"
#include "script/podarray.h"
#include "script/textfile.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QStringDecoder>
#include <QTextStream>

#include <cstdio>

namespace {

class TConsoleUi final : public TScriptUi
{
public:
    explicit TConsoleUi(bool answerInput) : answerInput(answerInput) {}

    void ShowMessage(const QString &text) override
    {
        err << "message: " << text << Qt::endl;
    }
    bool InputBox(const QString &, const QString &, QString &value) override
    {
        if (!answerInput)
            return false;
        const QString line = in.readLine();
        if (line.isNull())
            return false;   // end of input answers Cancel
        value = line;
        return true;
    }
    QString ClipboardText() override { return clipboard; }
    void SetClipboardText(const QString &text) override { clipboard = text; }

private:
    bool answerInput;
    QString clipboard;
    QTextStream in{stdin};
    QTextStream err{stderr};
};

bool ReadBytes(const QString &fileName, QByteArray &bytes)
{
    // Larger than any script: the compiler holds the whole text and more.
    constexpr qint64 ScriptLimit = 64 * 1024 * 1024;
    bool cut = false;
    return scripttext::read(fileName, ScriptLimit, &bytes, &cut) && !cut;
}

// The lines of the text; CR LF, CR and LF each end a line.
QStringList Lines(QString text)
{
    text.replace(QStringLiteral("\r\n"), QStringLiteral("\n")).replace(u'\r', u'\n');
    QStringList lines = text.split(u'\n');
    if (!lines.isEmpty() && lines.last().isEmpty())
        lines.removeLast();   // the final line end closes the last line; it starts no new one
    return lines;
}

// The lines as TDBasic::Compile joins them, each followed by CR LF, decoded from UTF-8 in one pass over the bytes
// (line ends are single bytes in UTF-8, so the text between them decodes on its own).
QString CompileText(QByteArrayView bytes)
{
    const char *from = bytes.data();
    const qsizetype size = bytes.size();
    qsizetype ends = 0;
    for (qsizetype k = 0; k < size; ++k)
        ends += from[k] == '\n' || from[k] == '\r';
    // A UTF-8 text never has more UTF-16 units than bytes.
    QString made(size + ends + 2, Qt::Uninitialized);
    QChar *to = made.data();
    TPodBlock::Prefault(to, size_t(made.size()) * sizeof(QChar));
    QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    qsizetype start = 0;
    for (qsizetype k = 0; k <= size; ++k) {
        if (k < size && from[k] != '\n' && from[k] != '\r')
            continue;
        to = decoder.appendToBuffer(to, bytes.sliced(start, k - start));
        if (k == size)
            break;
        *to++ = u'\r';
        *to++ = u'\n';
        if (from[k] == '\r' && k + 1 < size && from[k + 1] == '\n')
            ++k;
        start = k + 1;
    }
    if (size > 0 && from[size - 1] != '\n' && from[size - 1] != '\r') {
        *to++ = u'\r';
        *to++ = u'\n';
    }
    made.truncate(to - made.constData());
    return made;
}

}  // namespace

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    QCommandLineParser parser;
    parser.setApplicationDescription(QStringLiteral("Runs a BASIC script or an assembler text."));
    parser.addHelpOption();
    const QCommandLineOption asmOption(QStringLiteral("asm"), QStringLiteral("The file is assembler text."));
    const QCommandLineOption runsOption(QStringLiteral("runs"), QStringLiteral("Run the program N times."),
                                        QStringLiteral("N"), QStringLiteral("1"));
    const QCommandLineOption inputOption(QStringLiteral("input"),
                                         QStringLiteral("Answer INPUT from standard input, one line each."));
    parser.addOptions({asmOption, runsOption, inputOption});
    parser.addPositionalArgument(QStringLiteral("file"), QStringLiteral("The script or assembler file."));
    parser.process(app);
    if (parser.positionalArguments().size() != 1)
        parser.showHelp(2);

    const QString fileName = parser.positionalArguments().constFirst();
    QByteArray bytes;
    if (!ReadBytes(fileName, bytes)) {
        std::fprintf(stderr, "cannot read %s\n", qPrintable(fileName));
        return 2;
    }
    TConsoleUi ui(parser.isSet(inputOption));
    SetScriptUi(&ui);

    // The built-ins get their identifiers in registration order, so a hand-written assembler text can call them
    // (abs@n is 0, pointer#@n is 57).
    TFuncList builtins;
    RegisterMathFunctions(builtins);
    RegisterStringFunctions(builtins);
    RegisterMiscFunctions(builtins);

    TDBasic engine;
    if (parser.isSet(asmOption)) {
        engine.LoadAssembler(Lines(QString::fromUtf8(bytes)));
    } else {
        QString source = CompileText(bytes);
        bytes = QByteArray();
        const int result = engine.CompilePchar(source, nullptr);
        if (result != 0) {
            std::fprintf(stderr, "compile: %d\n", result);
            SetScriptUi(nullptr);
            return 1;
        }
    }
    QStringList output;
    const int runs = parser.value(runsOption).toInt();
    for (int run = 0; run < runs; ++run)
        engine.Execute(&output);
    SetScriptUi(nullptr);

    QTextStream out(stdout);
    for (const QString &line : std::as_const(output))
        out << line << '\n';
    return 0;
}
