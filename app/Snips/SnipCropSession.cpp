/*
 * Runs a crop of one snip markup as a pane session. The session owns its SnipCropTool and hands it
 * to the canvas as the active tool. begin() checks canCrop, starts the session, and clears the
 * selection for the length of the crop. When the session closes, end() cancels the tool's drag and
 * cached pictures, and ended() selects the snip again.
 */
#include "SnipCropSession.h"

#include "SnipCapture.h"
#include "SnipCropTool.h"

#include "Canvas/CanvasController.h"
#include "Pdf/PdfDocument.h"
#include "Persistence/MarkupCollection.h"

SnipCropSession::SnipCropSession(CanvasController& canvas, const QUuid& snipID)
    : PaneSession(canvas), m_snipID(snipID), m_tool(std::make_unique<SnipCropTool>(&canvas))
{
}

SnipCropSession::~SnipCropSession() = default;

bool SnipCropSession::canCrop(const CanvasController& canvas, const Markup& markup)
{
    // Any of these rules a snip out: a pinned snip, a snip with a nonzero rotation, one that is
    // missing its payload, source page or source rectangle, or one cut along a polygon.
    if (markup.kind != MarkupKind::snip || markup.isPinned() || (markup.rotation && *markup.rotation != 0) ||
        !markup.snipData || !markup.snipSourcePageIndex || !markup.snipSourceRect || markup.snipSourcePolygon)
        return false;
    const PdfDocument document = SnipCapture::document(canvas);
    // The source page index must still fall inside the document that the pane shows.
    return !document.isNull() && *markup.snipSourcePageIndex >= 0 &&
           *markup.snipSourcePageIndex < document.pageCount();
}

SnipCropSession* SnipCropSession::begin(CanvasController& canvas, const QUuid& snipID)
{
    const std::optional<Markup> snip = canvas.collection().markup(snipID);
    if (!snip || !canCrop(canvas, *snip))
        return nullptr;
    SnipCropSession* session =
        canvas.startSession(std::make_unique<SnipCropSession>(canvas, snipID), {.commitsTextEdit = true});
    // The selection stays empty while cropping; ended() restores it for the snip.
    canvas.select({});
    canvas.refreshChrome();
    return session;
}

ToolController* SnipCropSession::tool()
{
    return m_tool.get();
}

void SnipCropSession::end()
{
    // Cancelling the tool drops any drag in progress, lifts the markup suppression and frees the
    // rendered pictures.
    m_tool->cancel();
}

void SnipCropSession::ended()
{
    canvas().select({m_snipID});
}
