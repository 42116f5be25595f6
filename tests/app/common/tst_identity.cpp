/*
 * Tests how the user files folder is found and how product identity is read from a version
 * information file. Both are driven through two environment variables and static members that
 * outlive a test row. init records those variables, each row overwrites them, and cleanup restores
 * them and points TEPInfoExe::VersionInfoPath back at the built-in resource, so rows do not depend
 * on their order. userFilesFolder builds a folder tree with links and plain files under a
 * temporary root before calling GetUserFilesFolder, and identity checks which ProductCodes fields
 * InitProductIdentity fills and which fall back to defaults.
 */
#include "app/common/EPInfoExe.h"
#include "app/common/ProductCodes.h"
#include "app/common/ProductIdentity.h"

#include "tests/support/TestFiles.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

namespace {

using testfiles::writeFile;

// The fallback result: the program's own folder with a trailing slash, since every folder returned
// is checked to end with one.
QString exeFolder()
{
    return QCoreApplication::applicationDirPath() + u'/';
}

}  // namespace

class TestIdentity : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();
    void userFilesFolder_data();
    void userFilesFolder();
    void identity_data();
    void identity();
    void builtInVersionInformation();
    void missingVersionInformationLeavesFields();

private:
    // Saved values, plus whether each variable was set, because a variable that is set but empty
    // (the "-" rows) differs from one that is not set at all.
    QByteArray m_oldDocs, m_oldRoot;
    bool m_hadDocs = false, m_hadRoot = false;
};

void TestIdentity::init()
{
    // Set-ness is read separately because qgetenv gives an empty array both for an unset variable
    // and for an empty one.
    m_hadDocs = qEnvironmentVariableIsSet("TARNWICK_COMMON_DOCUMENTS");
    m_hadRoot = qEnvironmentVariableIsSet("TARNWICK_SYSTEM_ROOT");
    m_oldDocs = qgetenv("TARNWICK_COMMON_DOCUMENTS");
    m_oldRoot = qgetenv("TARNWICK_SYSTEM_ROOT");
}

void TestIdentity::cleanup()
{
    m_hadDocs ? qputenv("TARNWICK_COMMON_DOCUMENTS", m_oldDocs) : qunsetenv("TARNWICK_COMMON_DOCUMENTS");
    m_hadRoot ? qputenv("TARNWICK_SYSTEM_ROOT", m_oldRoot) : qunsetenv("TARNWICK_SYSTEM_ROOT");
    // identity and missingVersionInformationLeavesFields change this static path, and
    // builtInVersionInformation needs the resource whatever ran before it.
    TEPInfoExe::VersionInfoPath = QStringLiteral(":/tarnwick/version.ini");
}

// Folders are given relative to a temporary root; "<exe>" is the program's own folder.
void TestIdentity::userFilesFolder_data()
{
    QTest::addColumn<QString>("documents");     // "-": look-up fails (set but empty)
    QTest::addColumn<QStringList>("folders");   // made under the root; "a->b" makes a link a to b
    QTest::addColumn<QByteArray>("registry");   // text of etc/xdg/Orvane Software/Tarnwick.ini, "@" = root
    QTest::addColumn<QString>("expected");

    // The "@" is replaced by the temporary root at run time, so the value becomes <root>/shared,
    // under the section that matches the VersionKey "1.0" set before the call.
    const QByteArray shared("[1.0]\nUserFilesPath=@/shared\n");
    QTest::newRow("documents folder with Orvane/Tarnwick")
        << "docs" << QStringList{"docs/Orvane/Tarnwick"} << QByteArray() << "docs/Orvane/Tarnwick/";
    QTest::newRow("documents folder given with a trailing slash")
        << "docs/" << QStringList{"docs/Orvane/Tarnwick"} << QByteArray() << "docs/Orvane/Tarnwick/";
    // The documents look-up succeeded but has no Orvane/Tarnwick, so the result is the program
    // folder even though the registry names an existing folder.
    QTest::newRow("missing Orvane/Tarnwick: program folder, registry not asked")
        << "docs" << QStringList{"docs", "shared/Orvane/Tarnwick"} << shared << "<exe>";
    QTest::newRow("Orvane without Tarnwick") << "docs" << QStringList{"docs/Orvane"} << QByteArray() << "<exe>";
    QTest::newRow("link to an existing folder counts")
        << "docs" << QStringList{"real", "docs/Orvane", "docs/Orvane/Tarnwick->real"} << QByteArray()
        << "docs/Orvane/Tarnwick/";
    QTest::newRow("dangling link does not")
        << "docs" << QStringList{"docs/Orvane", "docs/Orvane/Tarnwick->gone"} << QByteArray() << "<exe>";
    // Only a folder, or a link to one, counts; a plain file named Tarnwick falls back to the
    // program folder.
    QTest::newRow("a file of that name does not")
        << "docs" << QStringList{"docs/Orvane", "docs/Orvane/Tarnwick=file"} << QByteArray() << "<exe>";
    QTest::newRow("look-up failed: registry folder")
        << "-" << QStringList{"shared/Orvane/Tarnwick"} << shared << "shared/Orvane/Tarnwick/";
    QTest::newRow("look-up failed: registry value with trailing slash")
        << "-" << QStringList{"shared/Orvane/Tarnwick"} << QByteArray("[1.0]\nUserFilesPath=@/shared/\n")
        << "shared/Orvane/Tarnwick/";
    QTest::newRow("look-up failed: registry folder missing")
        << "-" << QStringList{"shared"} << shared << "<exe>";
    QTest::newRow("look-up failed: empty registry value")
        << "-" << QStringList{"shared/Orvane/Tarnwick"} << QByteArray("[1.0]\nUserFilesPath=\n") << "<exe>";
    // The section name must equal VersionKey, so a value under [2.0] is ignored.
    QTest::newRow("look-up failed: value under another version key")
        << "-" << QStringList{"shared/Orvane/Tarnwick"} << QByteArray("[2.0]\nUserFilesPath=@/shared\n")
        << "<exe>";
    QTest::newRow("look-up failed: no registry file")
        << "-" << QStringList{"shared/Orvane/Tarnwick"} << QByteArray() << "<exe>";
}

void TestIdentity::userFilesFolder()
{
    QFETCH(QString, documents);
    QFETCH(QStringList, folders);
    QFETCH(QByteArray, registry);
    QFETCH(QString, expected);
    QTemporaryDir root;
    const QDir r(root.path());
    for (const QString &f : folders) {
        // "a->b" makes a link named a that points at b, both under the root; the link's target
        // need not exist (the dangling row).
        if (f.contains("->")) {
            const QStringList parts = f.split("->");
            QVERIFY(QFile::link(r.filePath(parts[1]), r.filePath(parts[0])));
        } else if (f.endsWith("=file")) {
            writeFile(r.filePath(f.chopped(5)), "x");
        } else {
            QVERIFY(r.mkpath(f));
        }
    }
    // "-" sets the variable to an empty value, the case the rows call a failed look-up; any other
    // value becomes an absolute path under the root.
    qputenv("TARNWICK_COMMON_DOCUMENTS", documents == "-" ? QByteArray() : r.filePath(documents).toUtf8());
    // The registry file below is written under the root that this variable names.
    qputenv("TARNWICK_SYSTEM_ROOT", root.path().toUtf8());
    // An empty registry column means no file is written at all.
    if (!registry.isEmpty())
        writeFile(r.filePath("etc/xdg/Orvane Software/Tarnwick.ini"), registry.replace('@', root.path().toUtf8()));

    // Set on every row because identity leaves a different key behind.
    ProductCodes::VersionKey = QStringLiteral("1.0");
    const QString folder = GetUserFilesFolder("Orvane Software", "Tarnwick", "Orvane");
    // r.filePath keeps the trailing slash of the expected folder, so "docs/Orvane/Tarnwick/"
    // becomes <root>/docs/Orvane/Tarnwick/.
    QCOMPARE(folder, expected == "<exe>" ? exeFolder() : r.filePath(expected));
    QVERIFY(folder.endsWith(u'/'));
    // Covers the "docs/" row, where joining a trailing slash to the rest must not double it.
    QVERIFY(!folder.contains("//"));
}

void TestIdentity::identity_data()
{
    QTest::addColumn<QByteArray>("versionInfo");   // "-": no file at all
    QTest::addColumn<QString>("versionString");
    QTest::addColumn<QString>("versionKey");
    QTest::addColumn<QString>("product");
    QTest::addColumn<QString>("company");
    QTest::addColumn<QString>("trademarks");
    QTest::newRow("complete")
        << QByteArray("[040904E4]\nCompanyName=Acme\nFileVersion=2.5.1.7\nLegalTradeMarks=TM\nProductName=Gauge\n")
        << "2.5.1.7" << "2.5" << "Gauge" << "Acme" << "TM";
    QTest::newRow("no product or company names")
        << QByteArray("[040904E4]\nFileVersion=1.2.3.4\n") << "1.2.3.4" << "1.2" << "Tarnwick" << "Orvane Software"
        << "";
    QTest::newRow("short version") << QByteArray("[040904E4]\nFileVersion=7\n") << "7" << "7" << "Tarnwick"
                                   << "Orvane Software" << "";
    // Only the 040904E4 section is read (the built-in FLangId is 0409), so a German section yields
    // empty version strings and the default names.
    QTest::newRow("other language only") << QByteArray("[040704E4]\nFileVersion=9.9\nProductName=X\n") << ""
                                         << "" << "Tarnwick" << "Orvane Software" << "";
    QTest::newRow("empty file") << QByteArray() << "" << "" << "Tarnwick" << "Orvane Software" << "";
    QTest::newRow("no file") << QByteArray("-") << "" << "" << "Tarnwick" << "Orvane Software" << "";
}

void TestIdentity::identity()
{
    QFETCH(QByteArray, versionInfo);
    QFETCH(QString, versionString);
    QFETCH(QString, versionKey);
    QFETCH(QString, product);
    QFETCH(QString, company);
    QFETCH(QString, trademarks);
    QTemporaryDir dir;
    if (versionInfo != "-")
        writeFile(dir.filePath("version.ini"), versionInfo);
    TEPInfoExe::VersionInfoPath = dir.filePath("version.ini");
    // A documents folder without Orvane/Tarnwick, so the folder returned is the program folder.
    qputenv("TARNWICK_COMMON_DOCUMENTS", dir.path().toUtf8());   // no Orvane/Tarnwick in it

    // Stale values show that InitProductIdentity overwrites both fields, even with empty strings.
    ProductCodes::VersionString = ProductCodes::VersionKey = QStringLiteral("stale");
    const QString folder = InitProductIdentity();
    QCOMPARE(ProductCodes::VersionString, versionString);
    QCOMPARE(ProductCodes::VersionKey, versionKey);
    QCOMPARE(ProductCodes::ProductTitle, product);
    QCOMPARE(ProductCodes::CompanyTitle, company);
    QCOMPARE(ProductCodes::TrademarksText, trademarks);
    QCOMPARE(folder, exeFolder());
}

void TestIdentity::builtInVersionInformation()
{
    TEPInfoExe info;
    QCOMPARE(info.FLangId, QStringLiteral("0409"));
    // Before Execute nothing is filled in except the language id.
    QVERIFY(info.FFileVersion.isEmpty() && info.FProductName.isEmpty());
    info.Execute();
    QCOMPARE(info.FProductName, QStringLiteral("Tarnwick"));
    QCOMPARE(info.FCompanyName, QStringLiteral("Orvane Software"));
    QVERIFY(info.FFileVersion.count(u'.') == 3);
}

void TestIdentity::missingVersionInformationLeavesFields()
{
    // When the file is missing, Execute changes no field, so a value set beforehand survives.
    TEPInfoExe::VersionInfoPath = QStringLiteral("/nonexistent/version.ini");
    TEPInfoExe info;
    info.FProductName = QStringLiteral("kept");
    info.Execute();
    QCOMPARE(info.FProductName, QStringLiteral("kept"));
}

QTEST_GUILESS_MAIN(TestIdentity)
#include "tst_identity.moc"
