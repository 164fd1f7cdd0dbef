// The designer's drawing surface: the report's pages as designed, band by
// band under a title strip, every object drawn as it prints (fields shown as
// their [NAME], barcodes with sample digits).
//
// Mouse: a click selects an object (or a band); dragging moves it, dragging
// one of its eight handles resizes it, dragging a band's lower edge sets the
// band's height; an object dropped over another band moves into it. Keys:
// arrows move the selection by 0,5 mm (Ctrl: 0,1 mm), Shift+arrows resize it,
// Delete removes it. Positions snap to 0,5 mm unless Shift is held.
#pragma once

#include "platform/report/report.h"

#include <QImage>
#include <QWidget>

namespace report {

// A band by its place in the report: page and band index.
struct BandRef {
    int page = -1;
    int band = -1;
    bool valid() const { return page >= 0 && band >= 0; }
    bool operator==(const BandRef&) const = default;
};

class DesignCanvas : public QWidget {
    Q_OBJECT
public:
    explicit DesignCanvas(Report& report, QWidget* parent = nullptr);

    double zoom() const { return zoom_; } // pixels per millimetre
    void setZoom(double pixelsPerMm);

    QString selectedObject() const { return selected_; }
    BandRef selectedBand() const { return band_; }
    void select(const QString& objectName); // "" clears
    void selectBand(BandRef band);

    // Call after the design changed from outside (properties, new objects).
    void designChanged();

    // Where things are on the canvas, in widget pixels (for tests and the
    // designer's scrolling).
    QRectF objectRect(const QString& objectName) const;
    QRectF bandRect(BandRef band) const; // the band's area, without its title strip

    BandRef bandOf(const QString& objectName) const;
    Band* band(BandRef ref) const;

signals:
    void objectSelected(const QString& objectName);
    void bandSelected(report::BandRef band);
    void edited(); // an object moved or resized, or a band's height changed
    void deleteRequested();

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    QSize sizeHint() const override;

private:
    struct BandPlace {
        BandRef ref;
        double top = 0; // mm from the canvas top, below the title strip
        double left = 0, width = 0;
    };
    enum class Drag { None, Move, Resize, BandHeight };

    void layoutBands();
    void render();
    QPointF toMm(const QPointF& px) const;
    QPointF toPx(const QPointF& mm) const;
    const BandPlace* placeOf(BandRef ref) const;
    Object* selectedObjectPtr() const;
    int handleAt(const QPointF& px) const; // 0..7, -1 none
    QString objectAt(const QPointF& mm) const;
    BandRef bandEdgeAt(const QPointF& px) const;
    BandRef bandAt(const QPointF& mm) const;
    void moveIntoBandUnder(Object* obj);
    double snap(double mm, bool free) const;

    Report& report_;
    double zoom_ = 4.0;
    std::vector<BandPlace> places_;
    double heightMm_ = 0, widthMm_ = 0;
    QImage image_;
    bool dirty_ = true;

    QString selected_;
    BandRef band_;
    Drag drag_ = Drag::None;
    int handle_ = -1;
    QPointF pressMm_;
    QRectF startRect_;
    double startHeight_ = 0;
    bool moved_ = false;
};

} // namespace report
