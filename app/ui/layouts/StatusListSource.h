#pragma once

#include <QIcon>
#include <QStringList>

#include <functional>

// Where the grids' status editors read the status list: the ten captions ("<number>, <description>, <icon file>";
// one without a comma is not in use) and the icon of a status number. The unit that keeps the status list sets
// both; until it does, no status is offered and no icon is drawn, and the status columns still show their values.
namespace StatusListSource {

inline std::function<QStringList()> captions;
inline std::function<QIcon(int status)> icon;

inline QStringList current_captions() { return captions ? captions() : QStringList(); }
inline QIcon icon_of(int status) { return icon ? icon(status) : QIcon(); }

}  // namespace StatusListSource
