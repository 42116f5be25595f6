#pragma once

#include <QSplitter>

#include <functional>

// A page's splitter bar between two panes: 9 pixels thick, outlined in mid-grey, dragged by the user or placed by
// code. Its position is the bar's left edge (top edge for a vertical splitter) in the splitter's own coordinates;
// the bound keeps it where the page wants it, at every placement, every drag and every resize. The first pane keeps
// its size when the page grows, so a stored position means the same after the window is resized.
class PageSplitter : public QSplitter
{
    Q_OBJECT

public:
    // Position wanted and the splitter's extent (width, or height for a vertical splitter) -> position allowed.
    using Bound = std::function<int(int position, int extent)>;

    explicit PageSplitter(Qt::Orientation orientation, QWidget *parent = nullptr);

    void setBound(Bound bound);
    // Places the bar at the bounded position. Before the splitter has its size the position is kept and bounded
    // when the size arrives.
    void place(int position);
    int position() const;
    int extent() const;

signals:
    // The bar settled at a new position (placed, dragged or pushed back into range).
    void placed(int position);

protected:
    void resizeEvent(QResizeEvent *event) override;
    void showEvent(QShowEvent *event) override;

private:
    void apply();

    Bound bound_;
    int position_ = 0;
    bool applying_ = false;
};
