#pragma once

#include <QHash>
#include <QPointer>
#include <QString>
#include <QUuid>
#include <QWidget>

class CanvasController;
class OverlaySession;
class QSlider;
class QVBoxLayout;

// The floating bar of an overlay comparison: the colour and opacity of this sheet and of
// every layer, adding a layer and giving it a colour, lining a layer up by matched
// points, narrowing the comparison to a region, the export and closing. It holds no state
// of its own: each control reads the comparison and writes it back. Its rows are made
// again when what they show changes; a change of opacity alone leaves them (and the
// slider being dragged) in place.
class OverlayBar : public QWidget
{
    Q_OBJECT

public:
    explicit OverlayBar(CanvasController* canvas, QWidget* parent = nullptr);

    // Brings the rows in line with the comparison.
    void sync();

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    OverlaySession* session() const;
    // Everything the rows show but the opacities: the rows are made again when it changes.
    QString shape() const;
    void rebuild();
    QWidget* layerRow(QWidget* parent, const QString& name, const QString& accessibleName, const QUuid& id);
    QWidget* pendingRows(QWidget* parent);
    QWidget* addRow(QWidget* parent);
    QWidget* regionRow(QWidget* parent);
    QWidget* alignmentControls(QWidget* parent);

    QPointer<CanvasController> m_canvas;
    QVBoxLayout* m_column = nullptr;
    QPointer<QWidget> m_rows;
    QString m_shape;
    // The opacity slider of each row by layer id (the null id for this sheet).
    QHash<QUuid, QPointer<QSlider>> m_sliders;
};
