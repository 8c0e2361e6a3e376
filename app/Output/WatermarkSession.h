#pragma once

#include "Canvas/PaneSession.h"

#include "MarkupModel/MarkupColor.h"
#include "MarkupModel/Watermark.h"

#include <QByteArray>
#include <QList>
#include <QString>

#include <array>
#include <optional>

class CanvasController;

// The watermark bar's session on a pane: what the user typed and picked (text or image,
// colour, opacity, angle, size, position, the sheets to act on). It builds the draft
// watermark previewed on the current sheet in place of its stored one, and resolves the
// sheets Apply and Remove act on; it changes nothing in the drawing itself. Ending it drops
// what was not applied. Main thread only.
class WatermarkSession : public PaneSession
{
public:
    enum class Scope { all, current, custom };

    struct PaletteEntry
    {
        const char* name;
        MarkupColor color;
    };
    // The bar's three colours, in the order of its swatches.
    static const std::array<PaletteEntry, 3>& colors();

    // From the existing watermark (the current sheet's), else from the defaults.
    WatermarkSession(CanvasController& canvas, const std::optional<WatermarkSpec>& existing, Scope scope,
                     const QString& rangeText);

    // Opens the bar with the current sheet's watermark; an open bar only takes the scope and,
    // when it is not empty, the range text.
    static WatermarkSession* begin(CanvasController& canvas, Scope scope, const QString& rangeText);
    // Ends the open bar, else opens it for all sheets: the menu's toggle.
    static void toggle(CanvasController& canvas);
    // Stores the draft on the chosen sheets (none in a drawing without sheets) as one step
    // and ends the bar. Sheets that cannot be worked out keep the bar open with its range
    // hint; a draft without content changes nothing.
    static void apply(CanvasController& canvas);
    // Clears the chosen sheets' watermarks as one step "Remove watermark" and ends the bar.
    static void remove(CanvasController& canvas);

    QString text;
    std::optional<QByteArray> imageData;
    int colorIndex = 0;
    double opacity = 0.28;
    QString angleText;
    WatermarkAnchor anchor = WatermarkAnchor::center;
    QString sizePercentText;
    Scope scope;
    QString rangeText;
    // Apply or Remove could not work out the sheets to act on: the bar shows its range hint.
    bool rangeInvalid = false;

    // The watermark the fields describe, built anew on every read.
    WatermarkSpec draftSpec() const;
    // The sheets acted on; none when they cannot be worked out.
    std::optional<QList<int>> targetIndices(int pageCount) const;
    // A typed number: "," or "." as decimal sign, the whole text one finite number.
    static std::optional<double> readNumber(const QString& text);

    // Takes an image file's bytes as the watermark: refused (with the reason) when they are
    // no image Qt can read; a large image is shrunk so that each sheet's copy stays small.
    // The error's text, or the bytes to store.
    struct ImageResult
    {
        std::optional<QByteArray> bytes;
        QString error;
    };
    static ImageResult prepareImage(const QByteArray& fileBytes);
    // The largest side of a stored image, in pixels, and the size above which it is
    // re-encoded.
    static constexpr int maxImageSide = 2048;
    static constexpr qsizetype maxImageBytes = 1024 * 1024;

    // Opens the image panel on the pane's window; a chosen image becomes the watermark.
    void pickImage();
    void useImage(const QByteArray& bytes);
    void clearImage();
    // After every change made through the bar: the hint goes and the preview follows.
    void changed();

    int escapeRank() const override { return watermark; }
    std::optional<Panel> panel() const override { return Panel{QStringLiteral("Watermark"), false}; }
    QWidget* makePanelContent(QWidget* parent) override;
    void syncPanelContent(QWidget* content) override;
    std::optional<QPointF> panelOrigin(const QSizeF& size, const PanelFrame& frame) const override
    {
        return QPointF(frame.pane.center().x() - size.width() / 2, frame.pane.top() + 12);
    }
    bool returnsFocusOnEnd() const override { return true; }
    std::optional<WatermarkSpec> watermarkDraft(int pageIndex) const override;

protected:
    void ended() override;
};
