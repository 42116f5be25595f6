#pragma once

#include "platform/db/DataSource.h"

#include <QDialog>
#include <QPointer>

class QPlainTextEdit;
class QPushButton;

// The memo dialog bound to a data field: shows the field of the source's current record, editable or read-only.
// OK on an editable memo writes the text into the field and posts; OK on a read-only memo, or the close box,
// writes nothing.
class TMemoForm : public QDialog
{
    Q_OBJECT
public:
    explicit TMemoForm(QWidget *parent = nullptr);

    // The binding stays until the next call binds elsewhere; the text is read from the field.
    void bind(DataSource *source, const QString &fieldName);
    DataSource *dataSource() const { return source_; }
    QString dataField() const { return field_; }
    void setReadOnly(bool readOnly);
    bool isReadOnly() const;

    void FormActivate();
    // OK: store an edited memo; a failed post is shown and the dialog stays open, the text kept.
    void TeEffectButton1Click();

    QPlainTextEdit *DBMemo1 = nullptr;
    QPushButton *BitBtn1 = nullptr;

protected:
    void showEvent(QShowEvent *event) override;

private:
    QPointer<DataSource> source_;
    QString field_;
};

// Created once at start, after the main window; lives until the process ends.
inline TMemoForm *MemoForm = nullptr;
