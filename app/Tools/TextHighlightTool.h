#pragma once

#include "Canvas/ToolController.h"

#include "MarkupModel/Markup.h"
#include "Pdf/PdfTextLayer.h"

#include <optional>

// Highlights text of the sheet itself: a drag across it, or a double click on a word, gives
// one text highlight covering the selected text line by line. A press farther than 8 view
// points from any character starts nothing. The page's text is read once per drag.
class TextHighlightTool : public ToolController
{
public:
    using ToolController::ToolController;

    const std::optional<Markup>& draft() const { return m_draft; }

    void mouseDown(const PagePoint& point, const PointerEvent& event) override;
    void mouseDragged(const PagePoint& point, const PointerEvent& event) override;
    void mouseUp(const PagePoint& point, const PointerEvent& event) override;
    void doubleClick(const PagePoint& point, const PointerEvent& event) override;
    void drawOverlay(QPainter& painter) override;
    bool hasWorkInProgress() const override { return m_anchor.has_value(); }
    void cancel() override { clear(); }

    // Whether the point lies on a character, or 8 view points from one to the right, left,
    // above or below.
    bool isOnText(const PdfTextLayer& text, const PagePoint& point) const;

private:
    // The current sheet's index and its text; false without one.
    bool readCurrentPage(int& pageIndex);
    void updateDraft(const PdfTextLayer::Selection& selection, int pageIndex);
    void clear();

    std::optional<PagePoint> m_anchor;
    std::optional<int> m_pageIndex;
    std::optional<Markup> m_draft;
    PdfTextLayer::Selection m_draftSelection;
    PdfTextLayer m_text;
    int m_pageRotation = 0;
};
