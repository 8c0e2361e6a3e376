#pragma once

#include "MarkupModel/MarkupColor.h"
#include "MarkupModel/PagePoint.h"
#include "MarkupModel/PageRect.h"
#include "OverlayEngine/OverlayAlignment.h"
#include "OverlayEngine/OverlayCompositor.h"
#include "Pdf/PdfDocument.h"
#include "Pdf/PdfPage.h"

#include <QList>
#include <QObject>
#include <QString>
#include <QStringList>
#include <QTransform>
#include <QUuid>

#include <memory>
#include <optional>
#include <utility>
#include <vector>

class VectorSnapIndex;

// The model of one overlay comparison on one pane: the base sheet and how it is shown,
// the sheets laid over it, the sheet chosen as the next layer, the matched-point alignment
// in progress and the compare region. Nothing here changes the drawing; it all ends with
// the session. Every change of what it publishes emits changed(). Pages are always drawn
// and indexed from the open documents themselves, so a file rewritten on disk since it was
// opened, or pages moved and not saved, never show the wrong sheet. Main thread only.
class OverlaySessionModel : public QObject
{
    Q_OBJECT

public:
    struct Layer
    {
        QUuid id;
        PdfPage page;
        PdfDocument document;
        int pageIndex = 0;
        // The sheet's title, " · " and the document's name.
        QString name;
        MarkupColor color;
        double opacity = 1;
        // From the layer's raw page space into the base sheet's.
        QTransform transform;

        bool operator==(const Layer&) const = default;
    };

    // A sheet chosen to become the next layer, waiting for its colour.
    struct PendingLayer
    {
        PdfDocument document;
        int pageIndex = 0;
        QString documentName;
        // The document has more than one sheet, so the sheet can be chosen.
        bool offersSheetChoice = false;
        // The cheap title of every sheet in page order; empty when no choice is offered.
        QStringList sheetTitles;

        bool operator==(const PendingLayer&) const = default;

        // The pending sheet pageIndex of document under documentName, with the sheet choice
        // and titles whenever the document has more than one sheet.
        static PendingLayer of(const PdfDocument& document, int pageIndex, const QString& documentName);
    };

    struct AlignmentState
    {
        QUuid layerID;
        // The layer's transform when the alignment began, restored on cancel.
        QTransform originalTransform;
        // 2 (shift, turn, one scale) or 3 (adds stretch and shear).
        int pairTarget = 2;
        QList<OverlayAlignment::Pair> pairs;
        // The first click of the pair in progress: a spot on the layer.
        std::optional<PagePoint> pendingMoving;
        // Clicks on the sheet are taken as alignment points.
        bool collecting = true;

        bool operator==(const AlignmentState&) const = default;
    };

    struct ColorChoice
    {
        QString name;
        MarkupColor color;
    };

    // Opacities of the base and of each layer stay within this range.
    static constexpr double minimumOpacity = 0.1;
    static constexpr double maximumOpacity = 1;

    // A session over the sheet basePageIndex of baseDocument (the pane's drawing).
    OverlaySessionModel(const PdfDocument& baseDocument, int basePageIndex, QObject* parent = nullptr);
    ~OverlaySessionModel() override;

    // Grey, then the six layer colours, by name.
    static const QList<ColorChoice>& colorChoices();
    // The lower-case name of the choice whose colour equals color exactly (alpha included),
    // else "coloured".
    static QString colorName(const MarkupColor& color);

    PdfDocument baseDocument() const { return m_baseDocument; }
    int basePageIndex() const { return m_basePageIndex; }

    MarkupColor baseColor() const { return m_baseColor; }
    void setBaseColor(const MarkupColor& color);
    double baseOpacity() const { return m_baseOpacity; }
    // Kept within the opacity range; a value that is not a number changes nothing.
    void setBaseOpacity(double opacity);

    const QList<Layer>& layers() const { return m_layers; }
    std::optional<Layer> layer(const QUuid& id) const;
    void setLayerColor(const QUuid& id, const MarkupColor& color);
    // Kept within the opacity range; a value that is not a number changes nothing.
    void setLayerOpacity(const QUuid& id, double opacity);
    // The colour proposed for the next layer: the layer colours in turn.
    MarkupColor suggestedColor() const;

    const std::optional<PendingLayer>& pending() const { return m_pending; }
    void setPending(const std::optional<PendingLayer>& pending);
    // Chooses another sheet of the pending document; an index outside it changes nothing.
    void setPendingPageIndex(int pageIndex);
    // Turns the pending sheet into a layer in color (opacity 1, laid on the base sheet's
    // origin) and clears it; a sheet no longer in its document is dropped.
    void commitPending(const MarkupColor& color);
    // Removes the layer, cancelling its alignment first.
    void removeLayer(const QUuid& id);

    // --- Alignment ---
    const std::optional<AlignmentState>& alignment() const { return m_alignment; }
    // Starts collecting two pairs of points for the layer (ends a region sweep; replaces
    // an alignment in progress without restoring its layer). Nothing for an unknown id.
    void beginAlignment(const QUuid& layerID);
    // 2 or 3 pairs (other numbers are refused): starts collecting again.
    void setPairTarget(int pairs);
    // A click on the base sheet: first of a pair (where the layer shows the feature now),
    // then second (where the base sheet has it). With the last pair the layer is fitted
    // (its transform followed by the fit) and collecting stops, fit or not: a degenerate
    // set of points leaves the layer where it was.
    void recordAlignmentClick(const PagePoint& point);
    // Drops the clicks recorded so far; the alignment stays open.
    void clearAlignmentClicks();
    // Collects again from the layer's present transform, so a second fit refines the first.
    void redoAlignment();
    // Ends the alignment, keeping the layer where it is.
    void finishAlignment();
    // Ends the alignment, putting the layer back where it was when the alignment began.
    void cancelAlignment();
    bool hasAlignmentClicks() const;

    // --- Region ---
    const std::optional<PageRect>& region() const { return m_region; }
    // None compares the whole sheet.
    void setRegion(const std::optional<PageRect>& region);
    bool sweepingRegion() const { return m_sweepingRegion; }
    void setSweepingRegion(bool sweeping);
    // Starts sweeping a region, cancelling an alignment in progress.
    void beginRegionSweep();
    // The swept region becomes the compare region; sweeping ends.
    void tookRegion(const PageRect& region);

    // Clicks on the sheet belong to the overlay's instruments (alignment or sweep).
    bool wantsInstrumentClicks() const;

    // --- Drawing and snapping ---
    // The base sheet in the base colour and opacity, then every layer, as the compositor
    // takes them. A sheet that is no longer in its document is left out.
    QList<OverlayCompositor::Layer> compositorLayers() const;
    // The linework snap index of the base sheet, or of a layer's sheet: read once per page
    // for the session, then reused. Null when the sheet is not in its document any more.
    std::shared_ptr<const VectorSnapIndex> baseSnapIndex();
    std::shared_ptr<const VectorSnapIndex> snapIndex(const Layer& layer);
    // An index read elsewhere (on a worker, from a copy of the document) for a page, kept
    // for the session in place of one read here.
    void adoptSnapIndex(const PdfPage& page, std::shared_ptr<const VectorSnapIndex> index);
    // The index kept for the page, never read here: null until one was read or adopted.
    std::shared_ptr<const VectorSnapIndex> keptSnapIndex(const PdfPage& page) const;

signals:
    void changed();

private:
    // The page at index of document, or a null page.
    static PdfPage pageAt(const PdfDocument& document, int index);
    std::shared_ptr<const VectorSnapIndex> snapIndex(const PdfPage& page);
    Layer* findLayer(const QUuid& id);
    // Sets alignment and emits changed() when it differs.
    void publishAlignment(std::optional<AlignmentState> alignment);

    PdfDocument m_baseDocument;
    int m_basePageIndex = 0;
    MarkupColor m_baseColor = OverlayCompositor::baseColor;
    double m_baseOpacity = 1;
    QList<Layer> m_layers;
    std::optional<PageRect> m_region;
    bool m_sweepingRegion = false;
    std::optional<PendingLayer> m_pending;
    std::optional<AlignmentState> m_alignment;
    // Pages stay referenced, so that the page objects they are found by cannot be reused.
    std::vector<std::pair<PdfPage, std::shared_ptr<const VectorSnapIndex>>> m_snapIndexes;
};
