/*
 * Runs an overlay comparison on one page of the pane's document. A model holds the layers with
 * their colours, opacities and transforms, a pending layer, an alignment and a region, and each
 * change of it refreshes the pane's chrome and cursor. Beneath the markups, draw gathers the base
 * sheet and each readable layer as byte snapshots with keys and hands them to the composite cache,
 * which renders on workers and asks for a redraw as renders arrive. Snap indexes for alignment are
 * built on workers from the same kind of snapshots. A shared flag, reset in end, lets late workers
 * and dialogs find the session gone.
 */
#include "OverlaySession.h"

#include "OverlayBar.h"
#include "OverlayCompositeCache.h"
#include "OverlayTools.h"

#include "Canvas/CanvasController.h"
#include "Canvas/CanvasSheetClient.h"
#include "Canvas/DrawingDialogs.h"
#include "SheetView/DrawingView.h"

#include "Navigation/SheetIndexer.h"
#include "Pdf/PdfContext.h"
#include "Pdf/PdfError.h"
#include "Pdf/PdfPage.h"
#include "Persistence/MarkupCollection.h"
#include "Rendering/MarkupRenderer.h"
#include "Snapping/VectorSnapIndex.h"

#include <QAction>
#include <QCoreApplication>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QMessageBox>
#include <QPainter>
#include <QPointer>
#include <QSaveFile>
#include <QThreadPool>

#include <algorithm>

namespace {

// The page at index, or a null page when the document is null, the index is out of range or
// reading the page throws, so callers test isNull instead of catching.
PdfPage overlayPageOf(const PdfDocument& document, int index)
{
    try {
        if (!document.isNull() && index >= 0 && index < document.pageCount())
            return document.page(index);
    } catch (const PdfError&) {
    }
    return {};
}

// Whether two paths name one file: by canonical path when both files exist (canonicalFilePath is
// empty for a missing file, such as an export not yet written), else by cleaned absolute paths. An
// empty path never matches.
bool sameFileOnDisk(const QString& a, const QString& b)
{
    if (a.isEmpty() || b.isEmpty())
        return false;
    const QFileInfo first(a);
    const QFileInfo second(b);
    const QString canonicalA = first.canonicalFilePath();
    const QString canonicalB = second.canonicalFilePath();
    if (!canonicalA.isEmpty() && !canonicalB.isEmpty())
        return canonicalA == canonicalB;
    return QDir::cleanPath(first.absoluteFilePath()) == QDir::cleanPath(second.absoluteFilePath());
}

} // namespace

// The model is built for the pane's document and the base page, which stays fixed for the
// session's life.
OverlaySession::OverlaySession(CanvasController& canvas, int basePageIndex)
    : PaneSession(canvas), m_basePageIndex(basePageIndex),
      m_model(std::make_unique<OverlaySessionModel>(canvas.collection().document(), basePageIndex)),
      m_alignTool(std::make_unique<OverlayAlignTool>(&canvas)),
      m_regionTool(std::make_unique<OverlayRegionTool>(&canvas)), m_cache(std::make_unique<OverlayCompositeCache>())
{
    // Both connections use an owned object as context, so they are dropped with it and never call
    // into a destroyed session.
    QObject::connect(m_model.get(), &OverlaySessionModel::changed, m_model.get(), [this] { modelChanged(); });
    QObject::connect(m_cache.get(), &OverlayCompositeCache::renderArrived, m_cache.get(), [this] {
        // A render that arrives after the session stopped running asks for no redraw.
        if (isRunning())
            this->canvas().refreshChrome();
    });
}

OverlaySession::~OverlaySession() = default;

std::function<QList<OverlaySession::OpenDrawing>()>& OverlaySession::openDrawings()
{
    // Empty until assigned; every caller here tests it before calling it.
    static std::function<QList<OpenDrawing>()> provider;
    return provider;
}

OverlaySession* OverlaySession::begin(CanvasController& canvas)
{
    // No current page means no comparison: null is returned and nothing is ended.
    const std::optional<int> page = canvas.currentPageIndex();
    if (!page)
        return nullptr;
    // Calibrating and cropping or aligning a snip end; the start commits the text being
    // typed, and a comparison already open gives way to the new one.
    canvas.endSessionsOn(PaneEvent::comparisonStarted);
    return canvas.startSession(std::make_unique<OverlaySession>(canvas, *page), {});
}

void OverlaySession::toggle(CanvasController& canvas)
{
    // Ends a running comparison, else starts one on the current page.
    if (OverlaySession* running = canvas.session<OverlaySession>())
        canvas.endSession(running);
    else
        begin(canvas);
}

void OverlaySession::modelChanged()
{
    if (!isRunning())
        return;
    // During an alignment, the layer's snap index and, while points are being collected, the base
    // sheet's are requested ahead of the tool needing them.
    if (const auto& alignment = m_model->alignment()) {
        if (const std::optional<OverlaySessionModel::Layer> layer = m_model->layer(alignment->layerID))
            prepareLayerSnapIndex(*layer);
        if (alignment->collecting)
            canvas().prepareSnapIndex(m_basePageIndex);
    }
    canvas().refreshChrome();
    canvas().invalidateCanvasCursor();
}

// --- Layers ----------------------------------------------------------------------------------

std::optional<OverlaySession::OpenDrawing> OverlaySession::thisDrawing() const
{
    // Finds this pane's document among the open drawings by document equality, to recover its name
    // and path; nullopt when there is no provider or no match.
    const PdfDocument document = canvas().collection().document();
    if (openDrawings()) {
        for (const OpenDrawing& drawing : openDrawings()()) {
            if (drawing.document == document)
                return drawing;
        }
    }
    return std::nullopt;
}

QList<OverlaySession::LayerSource> OverlaySession::layerSources()
{
    // The menu of layer sources in order: another sheet of this set (only with two or more pages),
    // each other open drawing with at least one page, and the file chooser last.
    QList<LayerSource> sources;
    const PdfDocument document = canvas().collection().document();
    const int count = document.isNull() ? 0 : document.pageCount();
    // The items may be chosen after the comparison ended (its object is freed soon after):
    // each holds the session weakly and then does nothing.
    const std::weak_ptr<bool> alive = m_alive;
    if (count >= 2) {
        sources.append(
            {QCoreApplication::translate("OverlaySession", "A sheet of this set…"), [this, alive, document, count] {
                 if (alive.expired())
                     return;
                 // The neighbouring sheet: the next one, or the previous when the base is last;
                 // with five pages, base 4 gives 3 and base 0 gives 1.
                 const int next = m_basePageIndex + 1 < count ? m_basePageIndex + 1 : m_basePageIndex - 1;
                 m_model->setPending(OverlaySessionModel::PendingLayer::of(
                     document, next, QCoreApplication::translate("OverlaySession", "this set")));
             }});
    }
    if (openDrawings()) {
        for (const OpenDrawing& drawing : openDrawings()()) {
            // This pane's own document, null documents and empty ones are not offered.
            if (drawing.document == document || drawing.document.isNull() || drawing.document.pageCount() < 1)
                continue;
            const QString name =
                drawing.name.isEmpty() ? QCoreApplication::translate("OverlaySession", "Open document") : drawing.name;
            const PdfDocument other = drawing.document;
            sources.append({name, [this, alive, other, name] {
                                if (alive.expired())
                                    return;
                                // The other drawing's sheet at the base's index, clamped to its
                                // pages: base 7 on a three-page drawing takes sheet 2.
                                const int index = std::clamp(m_basePageIndex, 0, other.pageCount() - 1);
                                m_model->setPending(OverlaySessionModel::PendingLayer::of(other, index, name));
                            }});
        }
    }
    sources.append({QCoreApplication::translate("OverlaySession", "Choose PDF file…"), [this, alive] {
                        if (!alive.expired())
                            chooseLayerFile();
                    }});
    return sources;
}

bool OverlaySession::proposeFile(const QString& path, QString* error)
{
    // On failure the reason goes into error when given and false is returned, leaving the model
    // untouched.
    PdfDocument document;
    try {
        document = PdfDocument::open(path);
    } catch (const PdfError& failure) {
        if (error)
            *error = failure.message();
        return false;
    }
    if (document.pageCount() < 1) {
        if (error)
            *error = QCoreApplication::translate("OverlaySession", "The PDF has no sheets.");
        return false;
    }
    // The file's sheet at the base's index, clamped as for an open drawing, named by the file's
    // name.
    const int index = std::clamp(m_basePageIndex, 0, document.pageCount() - 1);
    m_model->setPending(OverlaySessionModel::PendingLayer::of(document, index, QFileInfo(path).fileName()));
    return true;
}

void OverlaySession::chooseLayerFile()
{
    // Non-modal and deleted on close; the choice arrives through fileSelected, which checks alive
    // because the session may end while the dialog is shown.
    auto* dialog = new QFileDialog(canvas().pdfView() ? canvas().pdfView()->window() : nullptr,
                                   QCoreApplication::translate("OverlaySession", "Choose a PDF to overlay"));
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    dialog->setObjectName(QStringLiteral("overlayLayerFileDialog"));
    DrawingDialogs::tie(dialog, canvas().collection());
    dialog->setAcceptMode(QFileDialog::AcceptOpen);
    dialog->setFileMode(QFileDialog::ExistingFile);
    dialog->setNameFilter(QCoreApplication::translate("OverlaySession", "PDF drawings (*.pdf)"));
    const std::weak_ptr<bool> alive = m_alive;
    QObject::connect(dialog, &QFileDialog::fileSelected, dialog, [this, alive, dialog](const QString& path) {
        if (alive.expired())
            return;
        QString reason;
        if (!proposeFile(path, &reason)) {
            // Parented to the dialog's parent, not the dialog: a child of the dialog would be
            // deleted with it as it closes.
            auto* alert = new QMessageBox(
                QMessageBox::Warning, QCoreApplication::translate("OverlaySession", "The PDF could not be overlaid."),
                reason, QMessageBox::Ok, dialog->parentWidget());
            alert->setAttribute(Qt::WA_DeleteOnClose);
            DrawingDialogs::tie(alert, canvas().collection());
            alert->open();
        }
    });
    dialog->open();
}

// --- Snapping ----------------------------------------------------------------------------------

std::shared_ptr<const VectorSnapIndex> OverlaySession::baseSnapIndex()
{
    // The pane's own index: never read here on the main thread.
    if (canvas().hasSnapIndex(m_basePageIndex))
        return canvas().snapIndex(m_basePageIndex);
    // Not ready: asks the pane to build it and returns null; a later call finds it once built.
    canvas().prepareSnapIndex(m_basePageIndex);
    return nullptr;
}

std::shared_ptr<const VectorSnapIndex> OverlaySession::layerSnapIndex(const QUuid& layerID)
{
    const std::optional<OverlaySessionModel::Layer> layer = m_model->layer(layerID);
    if (!layer)
        return nullptr;
    // Built indexes are kept by the model under the layer's page; until one exists a build is
    // started and null returned.
    if (std::shared_ptr<const VectorSnapIndex> kept = m_model->keptSnapIndex(layer->page))
        return kept;
    prepareLayerSnapIndex(*layer);
    return nullptr;
}

void OverlaySession::prepareLayerSnapIndex(const OverlaySessionModel::Layer& layer)
{
    // At most one build per layer at a time, and none once the page has an index.
    if (m_snapIndexesInFlight.contains(layer.id) || m_model->keptSnapIndex(layer.page))
        return;
    const QByteArray bytes = bytesOf(layer.document);
    // A document with no readable bytes starts no build, so such a layer gets no index.
    if (bytes.isEmpty())
        return;
    m_snapIndexesInFlight.insert(layer.id);
    // The worker gets its own clone of the main PDF context, dropped on the worker once the index
    // is built, before the result is posted back.
    std::shared_ptr<PdfContext> context(PdfContext::main().clone());
    const std::weak_ptr<bool> alive = m_alive;
    const QUuid id = layer.id;
    const int pageIndex = layer.pageIndex;
    OverlaySessionModel* model = m_model.get();
    // The worker holds bytes and numbers only: no object of the open documents.
    QThreadPool::globalInstance()->start([context, bytes, pageIndex, alive, id, model, this]() mutable {
        std::shared_ptr<const VectorSnapIndex> index;
        try {
            index = std::make_shared<const VectorSnapIndex>(*context, bytes, pageIndex);
        } catch (const PdfError&) {
            // An unreadable page gives an empty index, which is adopted like any other.
            index = std::make_shared<const VectorSnapIndex>();
        }
        context.reset();
        QMetaObject::invokeMethod(QCoreApplication::instance(), [alive, id, index, model, this] {
            if (alive.expired())
                return;
            // Back on the main thread: the in-flight mark is cleared even when the layer was
            // removed meanwhile, and the index is adopted only while the layer still exists.
            m_snapIndexesInFlight.remove(id);
            if (const std::optional<OverlaySessionModel::Layer> layer = model->layer(id))
                model->adoptSnapIndex(layer->page, index);
        });
    });
}

// --- Drawing -------------------------------------------------------------------------------------

QByteArray OverlaySession::bytesOf(const PdfDocument& document)
{
    // Snapshots are kept for the session in first-seen order and found by document equality; a
    // document's place in this list is its key.
    for (const auto& [known, bytes] : std::as_const(m_documentBytes)) {
        if (known == document)
            return bytes;
    }
    QByteArray bytes;
    try {
        bytes = document.contentSnapshot();
    } catch (const PdfError&) {
    }
    // Remembered failed too: a document that cannot be read again is not tried again.
    m_documentBytes.append({document, bytes});
    return bytes;
}

QString OverlaySession::keyOf(const PdfDocument& document)
{
    // Calling bytesOf first makes sure the document is listed, so the loop finds it; the key
    // "document N" stays the same for the session because entries are only appended.
    bytesOf(document);
    for (qsizetype i = 0; i < m_documentBytes.size(); ++i) {
        if (m_documentBytes[i].first == document)
            return QStringLiteral("document %1").arg(i);
    }
    return {};
}

void OverlaySession::draw(QPainter& painter, Layer layer)
{
    // Only the layer beneath the markups is drawn, and only while the base page is on screen.
    if (layer == Layer::beneathMarkups) {
        if (!canvas().pagesOnScreen().contains(m_basePageIndex))
            return;
        const PdfDocument baseDocument = canvas().collection().document();
        const PdfPage base = overlayPageOf(baseDocument, m_basePageIndex);
        if (base.isNull())
            return;
        QList<OverlayCompositeCache::Source> sources;
        // A source whose document has no readable bytes is skipped; its key joins the document key
        // and the page index, as "document 0 sheet 3", which the cache compares to reuse renders.
        const auto add = [&](const PdfDocument& document, int pageIndex, const MarkupColor& color, double opacity,
                             const QTransform& transform) {
            const QByteArray bytes = bytesOf(document);
            if (!bytes.isEmpty())
                sources.append({keyOf(document) + QStringLiteral(" sheet %1").arg(pageIndex), bytes, pageIndex, color,
                                opacity, transform});
        };
        // The base comes first with the identity transform, as the cache takes the first source as
        // the base sheet.
        add(baseDocument, m_basePageIndex, m_model->baseColor(), m_model->baseOpacity(), QTransform());
        for (const OverlaySessionModel::Layer& overlaid : m_model->layers()) {
            // A layer whose page cannot be opened is left out of the composite.
            if (!overlayPageOf(overlaid.document, overlaid.pageIndex).isNull())
                add(overlaid.document, overlaid.pageIndex, overlaid.color, overlaid.opacity, overlaid.transform);
        }
        // The compared area is the region when one is set, else the base page's crop box, both in
        // the base sheet's raw space.
        const QRectF compared = m_model->region() ? m_model->region()->qRectF() : base.cropBox();
        m_cache->draw(painter, canvas().pageToOverlayTransform(m_basePageIndex), compared, sources);
    }
}

// --- Export --------------------------------------------------------------------------------------

QString OverlaySession::proposedExportName() const
{
    // Named after the open drawing's path when this document is known as one, else after the
    // document's own path.
    const std::optional<OpenDrawing> drawing = thisDrawing();
    const QString path = drawing ? drawing->path : canvas().collection().document().path();
    return OverlayCompositor::exportFileName(path, m_basePageIndex);
}

bool OverlaySession::exportPDF(const QString& path, QString* error)
{
    const auto fail = [&](const QString& reason) {
        if (error)
            *error = reason;
        return false;
    };
    const PdfDocument document = canvas().collection().document();
    // The export may not overwrite this document or any open drawing, each compared both by its
    // listed path and by its document's path.
    QStringList openFiles{document.path()};
    if (openDrawings()) {
        for (const OpenDrawing& drawing : openDrawings()())
            openFiles.append({drawing.path, drawing.document.path()});
    }
    for (const QString& open : std::as_const(openFiles)) {
        if (sameFileOnDisk(open, path))
            return fail(QCoreApplication::translate(
                "OverlaySession", "The export would replace the drawing itself. Choose another name."));
    }
    const PdfPage base = overlayPageOf(document, m_basePageIndex);
    if (base.isNull())
        return fail(QCoreApplication::translate("OverlaySession", "The exported PDF could not be created."));
    // The sheet's markups as the panes show them, with the text being typed.
    canvas().collection().commitPendingEdits();
    const QList<Markup> markups = canvas().collection().markupsInDrawOrder(m_basePageIndex);
    const int rotation = base.rotation();
    // The markups are painted through a callback with the base page's rotation and page, so they
    // land where they lie on the sheet.
    const std::optional<QByteArray> bytes = OverlayCompositor::makePDF(
        m_model->compositorLayers(), base.mediaBox(), rotation, m_model->region(), [&](QPainter& painter) {
            for (const Markup& markup : markups)
                MarkupRenderer::draw(painter, markup, rotation, base, true);
        });
    if (!bytes)
        return fail(QCoreApplication::translate("OverlaySession", "The exported PDF could not be created."));
    // QSaveFile writes to a temporary file and replaces the target only on commit, so a failed or
    // short write leaves an existing file as it was.
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(*bytes) != bytes->size() || !file.commit())
        return fail(QCoreApplication::translate("OverlaySession", "The exported PDF could not be created."));
    return true;
}

void OverlaySession::showExportFailure(const QString& reason)
{
    // Non-modal, parented to the pane's window when there is one, and deleted on close.
    auto* alert = new QMessageBox(QMessageBox::Warning,
                                  QCoreApplication::translate("OverlaySession", "The PDF was not exported."), reason,
                                  QMessageBox::Ok, canvas().pdfView() ? canvas().pdfView()->window() : nullptr);
    alert->setObjectName(QStringLiteral("overlayExportAlert"));
    DrawingDialogs::tie(alert, canvas().collection());
    alert->setText(QCoreApplication::translate("OverlaySession", "The PDF was not exported."));
    alert->setInformativeText(reason);
    alert->setAttribute(Qt::WA_DeleteOnClose);
    alert->open();
}

void OverlaySession::exportOverlayPDF()
{
    // Without a layer the composite is the base sheet alone, in its colour, under its markups.
    QWidget* parent = canvas().pdfView() ? canvas().pdfView()->window() : nullptr;
    auto* dialog = new QFileDialog(parent, QCoreApplication::translate("OverlaySession", "Export overlay as PDF"));
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    dialog->setObjectName(QStringLiteral("overlayExportDialog"));
    DrawingDialogs::tie(dialog, canvas().collection());
    dialog->setAcceptMode(QFileDialog::AcceptSave);
    dialog->setFileMode(QFileDialog::AnyFile);
    dialog->setNameFilter(QCoreApplication::translate("OverlaySession", "PDF (*.pdf)"));
    dialog->setDefaultSuffix(QStringLiteral("pdf"));
    const std::optional<OpenDrawing> drawing = thisDrawing();
    // Starts in this drawing's folder when its path is known, with the proposed name selected.
    const QString folder = drawing && !drawing->path.isEmpty() ? QFileInfo(drawing->path).absolutePath() : QString();
    if (!folder.isEmpty())
        dialog->setDirectory(folder);
    dialog->selectFile(proposedExportName());
    const std::weak_ptr<bool> alive = m_alive;
    // The export runs only if the session still lives when a name is chosen; a failure shows its
    // reason in an alert.
    QObject::connect(dialog, &QFileDialog::fileSelected, dialog, [this, alive](const QString& path) {
        if (alive.expired())
            return;
        QString reason;
        if (!exportPDF(path, &reason))
            showExportFailure(reason);
    });
    dialog->open();
}

// --- The pane ------------------------------------------------------------------------------------

ToolController* OverlaySession::tool()
{
    // The alignment tool while points are being collected, then the region tool while a region is
    // swept, else none.
    if (m_model->alignment() && m_model->alignment()->collecting)
        return m_alignTool.get();
    if (m_model->sweepingRegion())
        return m_regionTool.get();
    return nullptr;
}

bool OverlaySession::escape()
{
    // Escape cancels an alignment first, then a region sweep; false when neither is under way.
    if (m_model->alignment()) {
        m_model->cancelAlignment();
        return true;
    }
    if (m_model->sweepingRegion()) {
        m_regionTool->cancel();
        return true;
    }
    return false;
}

std::optional<PaneSession::Panel> OverlaySession::panel() const
{
    // A panel titled "Overlay", holding the bar made by makePanelContent and kept current through
    // syncPanelContent.
    return Panel{QStringLiteral("Overlay"), false};
}

QWidget* OverlaySession::makePanelContent(QWidget* parent)
{
    return new OverlayBar(&canvas(), parent);
}

void OverlaySession::syncPanelContent(QWidget* content)
{
    // Content that is not a bar is left alone.
    if (auto* bar = qobject_cast<OverlayBar*>(content))
        bar->sync();
}

std::optional<QPointF> OverlaySession::panelOrigin(const QSizeF& size, const PanelFrame& frame) const
{
    (void)size;
    // The panel sits 12 pixels in from the pane's top-left corner, whatever its size.
    return QPointF(frame.pane.left() + 12, frame.pane.top() + 12);
}

void OverlaySession::end()
{
    // Workers and dialogs still under way find the session gone.
    m_alive.reset();
    // The tools are cancelled and the cache cleared, so a render still under way is dropped when
    // it arrives.
    m_alignTool->cancel();
    m_regionTool->cancel();
    m_cache->clear();
}

namespace {

// The View menu's comparison commands: installed as the library loads.
const bool overlayCommandsInstalled = [] {
    // The toggle is always enabled, its check mark showing whether a comparison is running in this
    // pane.
    CanvasSheetClient::featureCommands().insert("toggleOverlay",
                                                {[](CanvasController& canvas, QAction* item) {
                                                     if (item) {
                                                         item->setCheckable(true);
                                                         item->setChecked(canvas.session<OverlaySession>() != nullptr);
                                                     }
                                                     return true;
                                                 },
                                                 [](CanvasController& canvas) { OverlaySession::toggle(canvas); }});
    CanvasSheetClient::featureCommands().insert("exportOverlayPDF",
                                                {[](CanvasController& canvas, QAction*) {
                                                     const OverlaySession* session = canvas.session<OverlaySession>();
                                                     // The export is enabled only while a comparison runs
                                                     // with at least one layer.
                                                     return session && !session->model().layers().isEmpty();
                                                 },
                                                 [](CanvasController& canvas) {
                                                     if (OverlaySession* session = canvas.session<OverlaySession>())
                                                         session->exportOverlayPDF();
                                                 }});
    return true;
}();

} // namespace
