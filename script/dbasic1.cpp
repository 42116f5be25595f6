#include "script/dbasic1.h"

#include "script/dbasic2.h"

TBasicManager::TBasicManager()
    : exec(new TExecutive)
{
}

TBasicManager::~TBasicManager()
{
    delete exec;
}

// Stand-in until the compiler lands: every compile fails as a block left open, so nothing is loaded.
int TBasicManager::Compile(const QString &, QStringList *, QStringList &asmOut, const TFuncList *, bool)
{
    asmOut.clear();
    return -1;
}
