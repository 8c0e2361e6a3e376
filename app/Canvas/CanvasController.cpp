// The canvas controller's state, construction, hooks and selection.
#include "CanvasController.h"

#include "CollectionChangeFeed.h"
#include "Editing/UndoHistory.h"
#include "MarkupOverlayView.h"
#include "SheetView/DrawingView.h"
#include "PaneTextEdit.h"

std::function<void(const QString&, bool)> CanvasController::presentNewDocument;
std::function<CanvasController*()> CanvasController::activeCanvas;
std::function<void()> CanvasController::showRecentDrawings;
std::function<void(const PdfDocument&, const QString&)> CanvasController::presentExtractedDocument;

// Each hook is a function-local static, so it exists on first access whatever the static
// initialisation order. Installers assign through the returned reference.
std::function<void(CanvasController&, SteelProfiles::Family)>& CanvasController::beginSectionPicker()
{
    static std::function<void(CanvasController&, SteelProfiles::Family)> begin;
    return begin;
}

std::function<void(CanvasController&, const QString&)>& CanvasController::calibrateForSection()
{
    static std::function<void(CanvasController&, const QString&)> calibrate;
    return calibrate;
}

std::function<std::optional<ToolSet>()>& CanvasController::activeToolSet()
{
    static std::function<std::optional<ToolSet>()> active;
    return active;
}

std::function<void(const SavedTool&)>& CanvasController::noteToolUsed()
{
    static std::function<void(const SavedTool&)> note;
    return note;
}

std::function<void(const QList<Markup>&, const QString&, int)>& CanvasController::addToolToLibrary()
{
    static std::function<void(const QList<Markup>&, const QString&, int)> add;
    return add;
}

std::function<void(const DetailRecord&)>& CanvasController::fileDetail()
{
    static std::function<void(const DetailRecord&)> file;
    return file;
}

std::function<void(CanvasController&, const SnipEntry&)>& CanvasController::placeSnip()
{
    static std::function<void(CanvasController&, const SnipEntry&)> place;
    return place;
}

std::function<void(CanvasController&, const QString&)>& CanvasController::imageRefused()
{
    static std::function<void(CanvasController&, const QString&)> refused;
    return refused;
}

// One instrument entry is shared by every canvas. Its functions stay empty until the instrument
// installs them.
CanvasController::InstrumentEntry& CanvasController::instrumentEntry()
{
    static InstrumentEntry entry;
    return entry;
}

CanvasController::CanvasController(std::shared_ptr<MarkupCollection> collection, QObject* parent)
    : QObject(parent), m_collection(std::move(collection))
{
    Q_ASSERT(m_collection);
    // Sessions are later checked only against page-structure changes made after this generation.
    m_sessionsPageStructure = m_collection->pageStructureGeneration();
    // Every canvas of one document shows the same named steps.
    m_undoHistory = UndoHistory::forUndoManager(m_collection->undoManager());
}

CanvasController::~CanvasController()
{
    // An overlay that outlives its canvas must not keep bars that act on it.
    if (m_overlay && m_overlay->canvas() == this)
        m_overlay->releaseCanvas();
    // Ends the change subscription before the text session is dropped, so collection changes stop
    // reaching this controller while it is torn down.
    unsubscribeFromCollection();
    // A text session's commit reaches back into the canvas: drop it without committing.
    m_textSession.reset();
}

DrawingView* CanvasController::pdfView() const
{
    return m_pdfView;
}

MarkupOverlayView* CanvasController::overlay() const
{
    return m_overlay;
}

void CanvasController::select(const QSet<QUuid>& ids)
{
    // An unchanged selection returns before any session ends or observers hear willChange.
    if (ids == m_selection.ids())
        return;
    // A different selection ends any dimension edit first. A table pick survives only when the new
    // selection is exactly its table alone.
    endDimensionEdit();
    if (m_tableSelection && ids != QSet<QUuid>{m_tableSelection->markupID})
        setTableSelection(std::nullopt);
    // Observers hear willChange before the set changes; refreshChrome then brings bars and overlay
    // in line.
    emit willChange();
    m_selection.set(ids);
    refreshChrome();
}

bool CanvasController::selectAllOnCurrentSheet()
{
    const std::optional<int> page = currentPageIndex();
    if (!page)
        return false;
    QSet<QUuid> ids;
    for (const Markup& markup : m_collection->markups(*page)) {
        // Group frames are skipped, as they follow their groups: a sheet holding two grouped lines
        // and their frame selects two ids.
        if (markup.kind != MarkupKind::groupFrame)
            ids.insert(markup.id);
    }
    // Goes through select(), so an unchanged set costs nothing and an open dimension edit ends as
    // it would for a click.
    select(ids);
    return true;
}

void CanvasController::setTableSelection(const std::optional<TableSelection>& selection)
{
    // An equal pick emits nothing. The chrome is not refreshed here; only willChange is sent.
    if (selection == m_tableSelection)
        return;
    emit willChange();
    m_tableSelection = selection;
}

void CanvasController::setTransientStyle(const std::optional<TransientStyle>& style)
{
    // Sets the style without sending willChange, unlike the selection setters.
    m_transientStyle = style;
}
