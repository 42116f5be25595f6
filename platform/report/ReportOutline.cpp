// The outline of a prepared report, read from the marks the layout leaves on the first item of each printed group
// header.
#include "platform/report/PreparedReport.h"

#include <algorithm>

QList<OutlineEntry> PreparedReport::outline() const
{
    QList<OutlineEntry> roots;
    std::vector<OutlineEntry *> open;   // the last entry at each depth
    for (size_t p = 0; p < pages.size(); ++p)
        for (const PreparedItem &item : pages[p].items) {
            if (item.outlineLevel < 0)
                continue;
            // A level below one not printed hangs from the deepest open entry.
            const size_t depth = std::min(size_t(item.outlineLevel), open.size());
            open.resize(depth);
            QList<OutlineEntry> &list = depth == 0 ? roots : open.back()->children;
            list.append({item.outlineText, int(p), item.rect.top(), {}});
            open.push_back(&list.last());
        }
    return roots;
}
