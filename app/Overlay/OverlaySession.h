#pragma once

#include "Canvas/PaneSession.h"

#include "OverlayEngine/OverlaySessionModel.h"
#include "Pdf/PdfDocument.h"

#include <QByteArray>
#include <QList>
#include <QSet>
#include <QString>
#include <QUuid>

#include <functional>
#include <memory>
#include <optional>
#include <utility>

class CanvasController;
class OverlayAlignTool;
class OverlayCompositeCache;
class OverlayRegionTool;
class VectorSnapIndex;

// Overlay comparison on one pane: other sheets laid over the pane's current sheet in
// colour, lined up by matched points, narrowed to a region, exported as a PDF. The model
// (layers, colours, alignment, region) is the kit's; this adds the pane: the composite
// drawn beneath the markups, the two tools that take the pointer while points are
// matched or a region swept, the floating bar, the sheets offered as layers and the
// export. Nothing of it changes the drawing. While it runs the sheets show without their
// stored watermarks. It ends when its base sheet leaves the screen or the drawing's
// sheets change. Main thread only.
class OverlaySession : public PaneSession
{
public:
    // An open drawing, as the window that shows it names it.
    struct OpenDrawing
    {
        PdfDocument document;
        QString name;
        // Its file; empty when never saved.
        QString path;
    };
    // One item of the bar's add-layer menu.
    struct LayerSource
    {
        QString title;
        std::function<void()> choose;
    };

    OverlaySession(CanvasController& canvas, int basePageIndex);
    ~OverlaySession() override;

    // Starts a comparison on the current sheet, in place of one that runs; nothing without
    // a sheet. An open text edit is committed first; calibrating, cropping or aligning a
    // snip ends.
    static OverlaySession* begin(CanvasController& canvas);
    // Ends the comparison running, else starts one: the View menu's and tool bar's switch.
    static void toggle(CanvasController& canvas);
    // The drawings open in the program, the pane's own included; set by the application.
    static std::function<QList<OpenDrawing>()>& openDrawings();

    int basePageIndex() const { return m_basePageIndex; }
    OverlaySessionModel& model() { return *m_model; }
    const OverlaySessionModel& model() const { return *m_model; }

    // --- Layers -------------------------------------------------------------------------------

    // What the add-layer menu offers: another sheet of this drawing (with two sheets or
    // more), each other open drawing with sheets (at the base sheet's index, kept within
    // it), and a PDF file.
    QList<LayerSource> layerSources();
    // Proposes the PDF file at path as the next layer; false, with the reason, when it
    // cannot be read.
    bool proposeFile(const QString& path, QString* error = nullptr);
    // Asks for a PDF file and proposes it.
    void chooseLayerFile();

    // --- Snapping ----------------------------------------------------------------------------

    // The linework of the base sheet (the pane's own index) and of a layer (read on a
    // worker once its alignment begins); null until ready, and a click is then taken as it
    // lands.
    std::shared_ptr<const VectorSnapIndex> baseSnapIndex();
    std::shared_ptr<const VectorSnapIndex> layerSnapIndex(const QUuid& layerID);

    // --- Export -------------------------------------------------------------------------------

    // The file name proposed for the export.
    QString proposedExportName() const;
    // Writes the composite with the base sheet's markups on top to path (as a whole, or not
    // at all); false with the reason when it was not written. The file of an open drawing
    // is refused.
    bool exportPDF(const QString& path, QString* error = nullptr);
    // Asks where to export and exports, telling the user when it failed.
    void exportOverlayPDF();

    OverlayAlignTool* alignTool() const { return m_alignTool.get(); }
    OverlayRegionTool* regionTool() const { return m_regionTool.get(); }
    OverlayCompositeCache* compositeCache() const { return m_cache.get(); }

    ToolController* tool() override;
    int toolRank() const override { return overlayInstrument; }
    int escapeRank() const override { return overlayComparison; }
    // Escape steps back out of the alignment or the region sweep; the comparison itself
    // stays.
    bool escape() override;
    void draw(QPainter& painter, Layer layer) override;
    bool hidesWatermarks() const override { return true; }
    bool wantsCrosshair() const override { return m_model->wantsInstrumentClicks(); }
    std::optional<Panel> panel() const override;
    QWidget* makePanelContent(QWidget* parent) override;
    void syncPanelContent(QWidget* content) override;
    std::optional<QPointF> panelOrigin(const QSizeF& size, const PanelFrame& frame) const override;
    std::optional<int> boundSheet() const override { return m_basePageIndex; }
    bool survivesPageStructureChange() const override { return false; }
    bool returnsFocusOnEnd() const override { return true; }

protected:
    void end() override;

private:
    // The bytes a document is read again from on workers: its content snapshot, taken once
    // for the session. Empty when it cannot be had.
    QByteArray bytesOf(const PdfDocument& document);
    // A key naming the document for the session.
    QString keyOf(const PdfDocument& document);
    void modelChanged();
    void prepareLayerSnapIndex(const OverlaySessionModel::Layer& layer);
    // The drawing the pane shows, as the open drawings name it.
    std::optional<OpenDrawing> thisDrawing() const;
    void showExportFailure(const QString& reason);

    int m_basePageIndex;
    std::unique_ptr<OverlaySessionModel> m_model;
    std::unique_ptr<OverlayAlignTool> m_alignTool;
    std::unique_ptr<OverlayRegionTool> m_regionTool;
    std::unique_ptr<OverlayCompositeCache> m_cache;
    QList<std::pair<PdfDocument, QByteArray>> m_documentBytes;
    QSet<QUuid> m_snapIndexesInFlight;
    std::shared_ptr<bool> m_alive = std::make_shared<bool>(true);
};
