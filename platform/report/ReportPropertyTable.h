#pragma once

#include "platform/report/ReportDesignProperties.h"

#include <QTableWidget>

class ReportDesignDocument;

// The property table of the designer: one row per property of the selected item (the page when nothing is
// selected), each with an editor of its kind. A changed value is written at once, as one undo step, to every
// selected item of the same sort. Editors are named "Property_" + the row's label without spaces.
class ReportPropertyTable : public QTableWidget
{
    Q_OBJECT
public:
    ReportPropertyTable(ReportDesignDocument *document, QWidget *parent = nullptr);

    void setDataSetNames(const QStringList &names) { dataSets_ = names; }
    // Shows the properties of the selection; reads them again later on (after the edit that is running).
    void showItems(const QStringList &names);
    void refresh();
    QWidget *editor(const QString &label) const;

signals:
    // The selected item took a new name.
    void renamed(const QStringList &names);

private:
    QWidget *makeEditor(int row, const DesignProperty &property, const QVariant &value);
    void commit(int row, const QVariant &value);

    ReportDesignDocument *document_;
    QStringList names_, dataSets_;
    QList<DesignProperty> properties_;
    bool refreshQueued_ = false;
};
