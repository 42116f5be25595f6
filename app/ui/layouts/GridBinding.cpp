#include "app/ui/layouts/GridBinding.h"

#include "app/common/MymessageVCL.h"
#include "platform/db/DataSource.h"
#include "platform/db/Dataset.h"
#include "platform/db/DatasetModel.h"
#include "platform/db/DbError.h"
#include "platform/grid/GridView.h"

#include <memory>

void bind_grid(GridView *view, DataSource *source)
{
    if (QAbstractItemModel *old = view->model(); old && old->parent() == view)
        old->deleteLater();
    auto *model = new DatasetModel(source, view);
    view->setModel(model);

    // While the rows are read again (an append, a refresh) the view puts back the focus it had; that is no move of
    // the user's and must not post a record just appended. Afterwards the view follows the dataset's record.
    auto resetting = std::make_shared<bool>(false);
    QObject::connect(model, &QAbstractItemModel::modelAboutToBeReset, view, [resetting] { *resetting = true; });
    QObject::connect(model, &QAbstractItemModel::modelReset, view, [resetting, view, source] {
        *resetting = false;
        if (Dataset *dataset = source->dataset(); dataset && dataset->recNo() >= 0
                                                  && view->focusedSourceRow() != dataset->recNo())
            view->setFocusedSourceRow(dataset->recNo(), true);
    });
    QObject::connect(view, &GridView::focusedRowChanged, model, [source, resetting](int row) {
        Dataset *dataset = source->dataset();
        if (*resetting || !dataset || row < 0 || row == dataset->recNo())
            return;
        try {
            dataset->moveTo(row);   // a move posts a pending edit, which may fail
        } catch (const DbError &error) {
            DbError told = error;
            told.setAction(QStringLiteral("Saving the record"));
            message_box(QStringLiteral("Changes could not be saved"), told.message(), 0);
        }
    });
    // Records are named by the dataset's key, so the selection outlives a refresh that re-reads the rows.
    auto name_key = [view, source] {
        if (Dataset *dataset = source->dataset(); dataset && !dataset->keyField().isEmpty())
            view->setKeyField(dataset->keyField());
    };
    name_key();
    QObject::connect(source, &DataSource::rowsReset, model, name_key);
    // The grid follows the dataset's moves made by code (a locate, another page's navigation): the record is focused
    // and selected alone, so a command on the selected rows acts on the record in sight.
    QObject::connect(source, &DataSource::currentChanged, model, [view](int row) {
        if (row >= 0 && view->focusedSourceRow() != row)
            view->setFocusedSourceRow(row, true);
    });
    // The grid opens on the record the commands of its page act on, highlighted.
    if (Dataset *dataset = source->dataset(); dataset && dataset->isActive() && dataset->recNo() >= 0)
        view->setFocusedSourceRow(dataset->recNo(), true);
}
