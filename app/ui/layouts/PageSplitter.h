#pragma once

#include <QSplitter>

#include <functional>

// A page's splitter bar between two panes: 9 pixels thick, outlined in mid-grey, dragged by the user or placed by
// code. Its position is the bar's left edge (top edge for a vertical splitter) in the splitter's own coordinates;
// the bound keeps it where the page wants it, at every placement, every drag and every resize. By default the first
// pane keeps its size when the page grows; with a grow share it takes that share of every change of the extent
// after the bar was placed, so a position stored at one window size still means the same at that size. Where the
// panes' minimum sizes hold the bar back, its position is where it really stands, which is what a layout stores.
class PageSplitter : public QSplitter
{
    Q_OBJECT

public:
    // Position wanted and the splitter's extent (width, or height for a vertical splitter) -> position allowed.
    using Bound = std::function<int(int position, int extent)>;

    explicit PageSplitter(Qt::Orientation orientation, QWidget *parent = nullptr);

    void setBound(Bound bound);
    // The share (0 to 1) of a growing or shrinking extent that the first pane takes; 0 by default.
    void setGrowShare(double share);
    // Places the bar at the bounded position. Before the splitter has its size the position is kept and bounded
    // when the size arrives.
    void place(int position);
    int position() const;
    int extent() const;

signals:
    // The bar settled at a new position (placed, dragged or pushed back into range).
    void placed(int position);

protected:
    QSplitterHandle *createHandle() override;
    void resizeEvent(QResizeEvent *event) override;
    void showEvent(QShowEvent *event) override;

private:
    void apply();

    Bound bound_;
    int position_ = 0;
    double growShare_ = 0.0;
    double exact_ = 0.0;      // the position with the fractions the grow share leaves
    int placedExtent_ = -1;   // the extent the position was last applied at; -1 before the first layout
    bool applying_ = false;
};
