#pragma once

// What the layout tests share: a fresh user data folder, and the four grid views of the layout files.
#include "app/common/ProductCodes.h"
#include "app/data/TarnwickTypes.h"
#include "app/ui/layouts/GridLayouts.h"
#include "platform/grid/GridView.h"

#include <QAbstractItemModel>
#include <QDir>
#include <QTemporaryDir>

#include <memory>

namespace layoutfixture {

// A new temporary folder whose "userdata" subfolder is the user data folder; before any layout was applied.
inline std::unique_ptr<QTemporaryDir> freshUserData()
{
    auto dir = std::make_unique<QTemporaryDir>();
    ProductCodes::UserDataPath = dir->filePath(QStringLiteral("userdata")) + QLatin1Char('/');
    QDir().mkpath(ProductCodes::UserDataPath);
    TarnwickTypes::layout_ready = false;
    return dir;
}

// The four views in file order over one model, each named as the main window names it.
struct FourViews
{
    explicit FourViews(QAbstractItemModel *model)
    {
        const char *names[] = {"cxFindGageGridDBTableView1", "cxOverdueGridDBTableView1",
                               "cxCalibrationHistoryGridDBTableView1", "cxCheckinGridDBTableView1"};
        for (int i = 0; i < 4; ++i) {
            views[i].setObjectName(QLatin1String(names[i]));
            views[i].setModel(model);
        }
    }
    GridLayouts layouts() { return GridLayouts({&views[0], &views[1], &views[2], &views[3]}); }

    GridView views[4];
};

}  // namespace layoutfixture
