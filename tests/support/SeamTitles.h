#pragma once

#include "platform/system/MessageSeam.h"

#include <QList>
#include <QStringList>

namespace testseam {

// The titles of the questions the seam received, in order: what a test compares against what the user saw.
inline QStringList titles(const QList<seam::Question> &questions)
{
    QStringList list;
    for (const seam::Question &question : questions)
        list << question.title;
    return list;
}

}  // namespace testseam
