#pragma once

#include "DocumentWindowView.h"
#include "Pdf/PdfDocument.h"

#include <QList>
#include <QMetaObject>
#include <QObject>
#include <QPointer>

#include <memory>
#include <optional>

class CanvasController;
class MarkupCollection;

enum class SplitOrientation { sideBySide, stacked };
enum class SplitPane { primary, secondary };

// The one or two canvas panes of a drawing window. The first pane's canvas is made with
// the controller and never replaced; the second pane shows either the same drawing (its
// own canvas over the same collection, kept for reuse after the split closes) or another
// open drawing (a canvas over that drawing's collection, whose edits and undo steps belong
// to that drawing). The controller owns its canvases; views observe changed(), which is
// sent before each change of what they show, and bring themselves in line afterwards.
// Main thread only.
class SplitController : public QObject
{
    Q_OBJECT

public:
    // Another open drawing shown in the second pane.
    struct ForeignPaneSource
    {
        // The other document; two sources are the same drawing when their ids are equal.
        const QObject* id = nullptr;
        PdfDocument pdfDocument;
        std::shared_ptr<MarkupCollection> collection;
        // The other drawing's window, watched for closing; may be gone.
        QPointer<DocumentWindowView> window;

        bool operator==(const ForeignPaneSource&) const = default;
    };

    explicit SplitController(std::shared_ptr<MarkupCollection> collection, QObject* parent = nullptr);
    ~SplitController() override;

    const std::shared_ptr<MarkupCollection>& collection() const { return m_collection; }
    CanvasController* primary() const { return m_primary.get(); }
    CanvasController* secondary() const { return m_secondary; }
    CanvasController* ownSecondary() const { return m_ownSecondary.get(); }
    const std::optional<ForeignPaneSource>& foreignSource() const { return m_foreignSource; }
    bool isSplit() const { return m_isSplit; }
    SplitOrientation orientation() const { return m_orientation; }
    void setOrientation(SplitOrientation orientation);
    SplitPane focusedPane() const { return m_focusedPane; }

    // The canvas that commands address: the second pane's when it has the focus.
    CanvasController* focused() const;
    // The other drawing's PDF while the second pane shows another drawing, else null.
    PdfDocument secondaryPDFDocument() const;
    // The canvas with an open text edit, the first pane's first; null when none.
    CanvasController* anyTextSessionCanvas() const;
    // Every canvas the controller owns now: the first pane's, the own second canvas and a
    // canvas over another drawing.
    QList<CanvasController*> canvases() const;

    void openSplit(SplitOrientation orientation);
    void openSplit(const ForeignPaneSource& source, std::optional<int> pageIndex);
    void toggleSplit();
    void closeSplit();
    void focus(SplitPane pane);

signals:
    void changed();

private:
    void adopt(CanvasController* canvas, SplitPane pane);
    void discardForeignPane();

    std::shared_ptr<MarkupCollection> m_collection;
    std::unique_ptr<CanvasController> m_primary;
    CanvasController* m_secondary = nullptr;
    std::unique_ptr<CanvasController> m_ownSecondary;
    std::unique_ptr<CanvasController> m_foreignCanvas;
    std::optional<ForeignPaneSource> m_foreignSource;
    bool m_isSplit = false;
    SplitOrientation m_orientation = SplitOrientation::sideBySide;
    SplitPane m_focusedPane = SplitPane::primary;
    QList<QMetaObject::Connection> m_forwarders;
    QMetaObject::Connection m_foreignForwarder;
    QMetaObject::Connection m_foreignWindowObserver;
};
