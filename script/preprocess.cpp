#include "script/preprocess.h"

#include <algorithm>
#include <string>
#include <unordered_map>
#include <utility>

namespace {

// Names are folded once so that X and x share one cell and F@n and f@N one function.
QString Fold(const QString &name) { return name.toLower(); }

// The same folding into a buffer that is kept between calls. The scanner takes only ASCII characters into a name,
// so changing A to Z is all that toLower would do.
std::u16string_view FoldInto(QStringView name, std::u16string &out)
{
    out.resize(size_t(name.size()));
    for (qsizetype k = 0; k < name.size(); ++k) {
        const QChar c = name[k];
        out[size_t(k)] = c >= u'A' && c <= u'Z' ? char16_t(c.unicode() + 32)
                         : c.unicode() < 128    ? c.unicode()
                                                : c.toLower().unicode();
    }
    return out;
}

// Folded variable names and their numbers. Names are short and looked up once per line of the text: FNV-1a over
// the UTF-16 units, and look-ups by view, without making a key.
struct NameHash
{
    using is_transparent = void;
    size_t operator()(std::u16string_view name) const noexcept
    {
        quint64 h = 14695981039346656037ull;
        for (char16_t c : name)
            h = (h ^ c) * 1099511628211ull;
        return size_t(h);
    }
};
using NameTable = std::unordered_map<std::u16string, qint64, NameHash, std::equal_to<>>;

const char *MnemonicOf(TAsmToken kind)
{
    switch (kind) {
    case atkpush: return "PUSH";
    case atkpushs: return "PUSH$";
    case atkpushi: return "PUSH#";
    case atkPopStore: return "POPSTORE";
    case atkPopstores: return "POPSTORE$";
    case atkpopstorei: return "POPSTORE#";
    case atkForcycle: return "FORCYCLE";
    case atkCallex: return "CALLEX";
    case atkCallexs: return "CALLEX$";
    case atkCallexi: return "CALLEX#";
    case atkComma: return ",";
    case atkInitfunc: return "INITFUNC";
    case atkJump: return "JUMP";
    case atkCall: return "CALL";
    case atkPopnjump: return "POPNJUMP";
    default: return "";
    }
}

bool IsVariableLine(TAsmToken k)
{
    return k == atkpush || k == atkpushs || k == atkpushi || k == atkPopStore || k == atkPopstores
        || k == atkpopstorei || k == atkForcycle;
}

bool IsStoreLine(TAsmToken k) { return k == atkPopStore || k == atkPopstores || k == atkpopstorei; }

}  // namespace

QString TPreprocess::ResultText(TPreResult result)
{
    switch (result) {
    case prok: return QStringLiteral("OK");
    case prlabel: return QStringLiteral("Unknown Label");
    case prvariable: return QStringLiteral("Unknown variable");
    case prfunction: return QStringLiteral("Unknown function with such parameters");
    case prparams: return QStringLiteral("Wrong parameters");
    }
    return QString();
}

// Every pass runs even after a failure; the failure set last is the one reported.
TPreResult TPreprocess::PreProcessing(TAsmText &source, const TFuncList &funcs)
{
    preresult = prok;
    ls = &source;
    userfuncs.clear();
    if (ls->size() < 2) {
        ls->clear();
        ls->append(u"END");
        return prok;
    }
    AssignTokens();
    AssignCommas();
    EnumVars();
    AssignLabels();
    AssignIfcrlf();
    AssignIf();
    AssignBreak();
    AssignContinue();
    AssignRepeat();
    AssignWhile();
    AssignFuncs(funcs);
    SkipFuncs();
    if (preresult != prok)
        FindErrline();
    return preresult;
}

void TPreprocess::AssignTokens()
{
    kinds.resize(ls->size());
    for (qsizetype i = 0; i < ls->size(); ++i)
        kinds[i] = ls->Kind(i);
}

// The text of the line's second token: a view into the line, or into `made` when the text had to be made.
QStringView TPreprocess::Operand(qsizetype line, QString &made)
{
    apars.LoadLine(ls->data(line));
    const TAsmTokenView t = apars.ScanOperand();
    if (!t.zeroFirst)
        return t.text;
    made = TAsmParser::TextOf(t);
    return made;
}

qint64 TPreprocess::NumberOperand(qsizetype line, bool *ok)
{
    QString made;
    return Operand(line, made).toLongLong(ok);
}

void TPreprocess::Rewrite(qsizetype line, TAsmToken kind, qint64 operand)
{
    ls->replace(line, kind, QLatin1String(MnemonicOf(kind)), operand);
}

void TPreprocess::Fail(TPreResult result, qsizetype line, const QString &message)
{
    ls->replace(line, QString(QStringLiteral("ERR \"") + message + u'"'));
    preresult = result;
    errline = qint32(line);
}

void TPreprocess::AssignCommas()
{
    errline = 0;
    qint64 k = 0;
    for (qsizetype i = 0; i < ls->size(); ++i)
        if (kinds[i] == atkComma)
            Rewrite(i, atkComma, ++k);
}

// Globals are numbered in the order of their names; the names of a function's frame line are its locals, numbered
// from the frame base so that the machine finds them at base + 100 + number.
void TPreprocess::EnumVars()
{
    // Each name once, folded; folded names sort as the names do without regard to case.
    NameTable globals;
    std::u16string folded;
    QString made;
    for (qsizetype i = 0; i < ls->size(); ++i)
        if (IsStoreLine(kinds[i]))
            globals.try_emplace(std::u16string(FoldInto(Operand(i, made), folded)), 0);
    std::vector<const std::u16string *> names;
    names.reserve(globals.size());
    for (const auto &entry : globals)
        names.push_back(&entry.first);
    std::sort(names.begin(), names.end(), [](const std::u16string *a, const std::u16string *b) { return *a < *b; });
    for (size_t g = 0; g < names.size(); ++g)
        globals.find(*names[g])->second = qint64(g);
    const qint64 nullCell = qint64(globals.size());   // after every real name, so it never moves one

    std::vector<std::u16string> locals;   // folded
    qint64 nl = 0;
    for (qsizetype i = 0; i < ls->size(); ++i) {
        const TAsmToken kind = kinds[i];
        if (kind == atkEndfunc) {
            locals.clear();
        } else if (kind == atkFunction && i + 1 < ls->size()) {
            const QString key = Fold(Operand(i, made).toString());
            if (!userfuncs.contains(key))
                userfuncs.insert(key, i);
            apars.LoadLine(ls->data(++i));
            apars.NextString();   // the asterisk
            nl = apars.NextString().toLongLong();
            locals.clear();
            for (QString name = apars.NextString(); !name.isEmpty() && name != u'*'; name = apars.NextString())
                locals.push_back(Fold(u'@' + name).toStdU16String());
            Rewrite(i, atkInitfunc, nl);
        } else if (IsVariableLine(kind)) {
            const QStringView name = Operand(i, made);
            const std::u16string_view key = FoldInto(name, folded);
            const auto local = std::find(locals.begin(), locals.end(), key);
            const auto global = globals.find(key);
            if (local != locals.end())
                Rewrite(i, kind, nl - (local - locals.begin()) - 100);
            else if (global != globals.end())
                Rewrite(i, kind, global->second);
            else if (name == NullPointerCell)
                Rewrite(i, kind, nullCell);
            else {
                Fail(prvariable, i, QStringLiteral("Unassigned variable ") + name.mid(1, 20).toString());
                return;
            }
        }
    }
}

void TPreprocess::AssignLabels()
{
    QHash<qint64, qsizetype> labels;
    for (qsizetype i = 0; i < ls->size(); ++i) {
        if (kinds[i] != atkNumber)
            continue;
        apars.LoadLine(ls->data(i));
        const qint64 n = apars.Scan().text.toLongLong();   // a whole number: its text is its own
        if (n > 0 && !labels.contains(n))
            labels.insert(n, i);
    }
    for (qsizetype i = 0; i < ls->size(); ++i) {
        if (kinds[i] != atkJump && kinds[i] != atkCall)
            continue;
        bool ok = false;
        const qint64 n = NumberOperand(i, &ok);
        const auto found = ok ? labels.constFind(n) : labels.constEnd();
        if (found != labels.constEnd())
            Rewrite(i, kinds[i], *found);
        else
            Fail(prlabel, i, QStringLiteral("Label not found: %1").arg(i));
    }
}

void TPreprocess::AssignIfcrlf()
{
    for (qsizetype i = 0; i < ls->size(); ++i) {
        if (kinds[i] != atkpopnjump_crlf)
            continue;
        qsizetype target = i + 1;
        while (target < ls->size() && kinds[target] != atkComma)
            ++target;
        Rewrite(i, atkPopnjump, std::min(target, LastLine()));
    }
}

// Blocks nest, so one pass with a stack pairs every opening line with its closing line, innermost first; an
// opening line that is never closed pairs with the last line.
void TPreprocess::PairBlocks(TAsmToken open, TAsmToken close, const std::function<void(qsizetype, qsizetype)> &pair)
{
    QVector<qsizetype> opened;
    for (qsizetype i = 0; i < ls->size(); ++i) {
        if (kinds[i] == open)
            opened.append(i);
        else if (kinds[i] == close && !opened.isEmpty())
            pair(opened.takeLast(), i);
    }
    while (!opened.isEmpty())
        pair(opened.takeLast(), LastLine());
}

// Every line of `kind` with the line that closes the innermost loop around it (WHILE and REPEAT open a loop,
// ENDWHILE and UNTIL close one), or the last line when none does.
void TPreprocess::ForEachInLoop(TAsmToken kind, const std::function<void(qsizetype, qsizetype)> &resolve)
{
    QVector<QVector<qsizetype>> waiting(1);   // per open loop, its lines of `kind`; the first entry: outside any
    for (qsizetype i = 0; i < ls->size(); ++i) {
        const TAsmToken k = kinds[i];
        if (k == atkWhile || k == atkRepeat) {
            waiting.append(QVector<qsizetype>());
        } else if (k == kind) {
            waiting.last().append(i);
        } else if (k == atkEndWhile || k == atkUntil) {
            const QVector<qsizetype> lines = waiting.size() > 1 ? waiting.takeLast() : std::exchange(waiting[0], {});
            for (const qsizetype line : lines)
                resolve(line, i);
        }
    }
    for (const QVector<qsizetype> &lines : waiting)
        for (const qsizetype line : lines)
            resolve(line, LastLine());
}

void TPreprocess::AssignIf()
{
    struct OpenIf
    {
        qsizetype ifLine;
        qsizetype elseLine;
    };
    QVector<OpenIf> opened;
    auto close = [this](const OpenIf &block, qsizetype endif) {
        if (block.elseLine >= 0) {
            Rewrite(block.elseLine, atkJump, endif);
            Rewrite(block.ifLine, atkPopnjump, block.elseLine + 1);
        } else {
            Rewrite(block.ifLine, atkPopnjump, endif);
        }
    };
    for (qsizetype i = 0; i < ls->size(); ++i) {
        if (kinds[i] == atkpopnjump_endif)
            opened.append({i, -1});
        else if (kinds[i] == atkElse && !opened.isEmpty())
            opened.last().elseLine = i;   // a later ELSE of the same block replaces an earlier one
        else if (kinds[i] == atkEndif && !opened.isEmpty())
            close(opened.takeLast(), i);
    }
    while (!opened.isEmpty())
        close(opened.takeLast(), LastLine());
}

void TPreprocess::AssignBreak()
{
    ForEachInLoop(atkBreak, [this](qsizetype line, qsizetype close) {
        Rewrite(line, atkJump, std::min(close + 1, LastLine()));
    });
}

// CONTINUE goes to the loop's test: the ENDWHILE (which jumps back to it) or the first line of the UNTIL condition.
void TPreprocess::AssignContinue()
{
    ForEachInLoop(atkContinue, [this](qsizetype line, qsizetype close) {
        Rewrite(line, atkJump, kinds[close] == atkUntil ? NumberOperand(close) : close);
    });
}

void TPreprocess::AssignRepeat()
{
    PairBlocks(atkRepeat, atkUntil, [this](qsizetype repeat, qsizetype until) {
        if (kinds[until] == atkUntil)
            Rewrite(until, atkPopnjump, repeat);
    });
}

void TPreprocess::AssignWhile()
{
    PairBlocks(atkWhile, atkEndWhile, [this](qsizetype loop, qsizetype end) {
        const qint64 test = NumberOperand(loop);   // the first line of the loop's test
        Rewrite(loop, atkPopnjump, std::min(end + 1, LastLine()));
        if (kinds[end] == atkEndWhile)
            Rewrite(end, atkJump, test);
    });
}

// A user function shadows a host routine, which shadows a built-in of the same key.
void TPreprocess::AssignFuncs(const TFuncList &fl)
{
    // The list's keys by their case folding, each with its first entry: a look-up per call instead of a walk.
    QHash<QString, qint32> routines;
    for (qsizetype k = fl.Count() - 1; k >= 0; --k)
        routines.insert(fl.Key(k).toCaseFolded(), fl.Id(k));
    for (qsizetype i = 0; i < ls->size(); ++i) {
        const TAsmToken kind = kinds[i];
        if (kind != atkCallex && kind != atkCallexs && kind != atkCallexi)
            continue;
        apars.LoadLine(ls->data(i));
        const TAsmTokenView operand = apars.ScanOperand();
        if (operand.kind != atkString) {
            ls->replace(i, u"ERR \"Callex sintax\"");
            continue;
        }
        const QString text = operand.text.toString();
        const auto user = userfuncs.constFind(Fold(text));
        if (user != userfuncs.constEnd()) {
            Rewrite(i, atkCall, *user + 1);
            continue;
        }
        const auto routine = routines.constFind(text.toCaseFolded());
        if (routine != routines.constEnd())
            Rewrite(i, kind, *routine);
        else
            Fail(prfunction, i, QStringLiteral("Unknown function ") + text);
    }
}

void TPreprocess::SkipFuncs()
{
    for (qsizetype i = 0; i < ls->size(); ++i)
        if (kinds[i] == atkFunction) {
            qsizetype end = i;
            while (end < LastLine() && kinds[end] != atkEndfunc)
                ++end;
            Rewrite(i, atkJump, end);
        }
}

void TPreprocess::FindErrline()
{
    qint32 markers = 0;
    for (qsizetype i = 0; i <= errline && i < ls->size(); ++i)
        if (kinds[i] == atkComma)
            ++markers;
    errline = markers;
}
