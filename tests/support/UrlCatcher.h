#pragma once

// Receives what the program hands to the desktop, in place of the desktop:
// QDesktopServices::setUrlHandler(scheme, &catcher, "open"). A test that uses it lists this header among its
// sources, so its meta-object is made.
#include <QList>
#include <QObject>
#include <QUrl>

class UrlCatcher : public QObject
{
    Q_OBJECT
public:
    QList<QUrl> urls;
public slots:
    void open(const QUrl &url) { urls.append(url); }
};
