/*
 * Holds what the watermark bar's session has typed and picked, and turns it into a draft watermark
 * and a list of sheets. begin opens a session seeded from the current sheet's stored watermark, or
 * updates an open one. After each edit, changed() clears the range hint and redraws the chrome and
 * the current sheet, and watermarkDraft hands the draft to that sheet alone, so the preview
 * follows. apply and remove first resolve the sheets through openBarTargets, write to the
 * collection as one named step, then end the session, whose ended() redraws the sheet without the
 * draft. Images come from the panel opened by pickImage and pass through prepareImage.
 */
#include "WatermarkSession.h"

#include "WatermarkBar.h"

#include "Canvas/CanvasController.h"
#include "Canvas/CanvasSheetClient.h"
#include "Canvas/DrawingDialogs.h"
#include "SheetView/DrawingView.h"
#include "Widgets/BarNumber.h"

#include "Export/PageRangeParser.h"
#include "Persistence/MarkupCollection.h"

#include <QBuffer>
#include <QFile>
#include <QFileDialog>
#include <QImage>
#include <QImageReader>
#include <QMessageBox>
#include <QPointer>

#include <algorithm>

namespace {

// "%g" keeps at most six significant digits and drops trailing zeros, so an angle of 45.0 shows as
// "45" and a scale of 0.5 times 100 shows as "50".
QString shortNumber(double value)
{
    return QString::asprintf("%g", value);
}

} // namespace

const std::array<WatermarkSession::PaletteEntry, 3>& WatermarkSession::colors()
{
    // A function-local static is built once on the first call, so every call returns the same
    // array and a swatch index always names the same colour.
    static const std::array<PaletteEntry, 3> palette{{
        {"Grey", MarkupColor{0.62, 0.62, 0.62, 1}},
        {"Red", MarkupColor{0.85, 0.12, 0.12, 1}},
        {"Blue", MarkupColor{0.16, 0.32, 0.85, 1}},
    }};
    return palette;
}

WatermarkSession::WatermarkSession(CanvasController& canvas, const std::optional<WatermarkSpec>& existing, Scope scope,
                                   const QString& rangeText)
    : PaneSession(canvas), scope(scope), rangeText(rangeText)
{
    // With no stored watermark only the text fields get defaults; colour, opacity and anchor keep
    // their member initializers (Grey, 0.28, center).
    if (!existing) {
        text = QStringLiteral("PRELIMINARY");
        angleText = QStringLiteral("45");
        sizePercentText = QStringLiteral("100");
        return;
    }
    // An image watermark may carry no text, so the text falls back to empty; the image bytes then
    // take precedence in draftSpec.
    text = existing->text.value_or(QString());
    imageData = existing->imageData;
    opacity = existing->opacity;
    anchor = existing->anchor;
    angleText = shortNumber(existing->angleDegrees);
    // The spec stores scale as a fraction and the bar shows a percentage: 0.75 becomes "75".
    sizePercentText = shortNumber(existing->scale * 100);
    // Only an exact palette colour keeps its swatch; any other colour reads as Grey.
    for (size_t i = 0; i < colors().size(); ++i) {
        if (existing->color == colors()[i].color)
            colorIndex = int(i);
    }
}

WatermarkSession* WatermarkSession::begin(CanvasController& canvas, Scope scope, const QString& rangeText)
{
    // An open session is kept rather than replaced, so values already typed survive;
    // notifyWillChange is called before its fields change, and changed() afterwards hides the
    // range hint and redraws.
    if (WatermarkSession* open = canvas.session<WatermarkSession>()) {
        canvas.notifyWillChange();
        open->scope = scope;
        if (!rangeText.isEmpty())
            open->rangeText = rangeText;
        open->changed();
        return open;
    }
    std::optional<WatermarkSpec> existing;
    // With no current sheet the session starts from the defaults, as if no watermark were stored.
    if (const std::optional<int> current = canvas.currentPageIndex())
        existing = canvas.collection().watermark(*current);
    WatermarkSession* session = canvas.startSession(
        std::make_unique<WatermarkSession>(canvas, existing, scope, rangeText), {.commitsTextEdit = true});
    // Redrawn at once so the current sheet shows the draft in place of its stored watermark.
    canvas.redisplayCurrentSheet();
    return session;
}

void WatermarkSession::toggle(CanvasController& canvas)
{
    if (WatermarkSession* open = canvas.session<WatermarkSession>())
        canvas.endSession(open);
    else
        begin(canvas, Scope::all, QString());
}

std::optional<double> WatermarkSession::readNumber(const QString& text)
{
    // A comma is swapped for a dot so "12,5" reads as 12.5; BarNumber::read then decides whether
    // the whole text is a number.
    QString typed = text;
    typed.replace(u',', u'.');
    return BarNumber::read(typed);
}

WatermarkSpec WatermarkSession::draftSpec() const
{
    WatermarkSpec spec;
    // Text goes into the spec only when there is no image, so an image watermark never carries the
    // typed text.
    if (!imageData)
        spec.text = text;
    spec.imageData = imageData;
    // The index is clamped into the palette's range, so a stray value picks an end swatch instead
    // of reading past the array: 5 gives Blue, -1 gives Grey.
    spec.color = colors()[size_t(std::clamp(colorIndex, 0, int(colors().size()) - 1))].color;
    spec.opacity = opacity;
    // Unreadable fields fall back rather than fail: an angle of "abc" gives 45, a size of "abc"
    // gives scale 1, and "50" gives 0.5.
    spec.angleDegrees = readNumber(angleText).value_or(45);
    spec.anchor = anchor;
    const std::optional<double> percent = readNumber(sizePercentText);
    spec.scale = percent ? *percent / 100 : 1;
    return spec;
}

std::optional<QList<int>> WatermarkSession::targetIndices(int pageCount) const
{
    switch (scope) {
    case Scope::all: {
        // Every sheet from 0 to pageCount - 1; a page count of 0 gives an empty list, not nullopt,
        // so Apply acts on no sheets and shows no hint.
        QList<int> all;
        for (int index = 0; index < pageCount; ++index)
            all.append(index);
        return all;
    }
    case Scope::current:
        // No current sheet means the sheets cannot be worked out, which turns on the range hint.
        if (const std::optional<int> current = canvas().currentPageIndex())
            return QList<int>{*current};
        return std::nullopt;
    case Scope::custom: {
        // Spaces and tabs around the text are no part of it; line breaks are.
        qsizetype first = 0;
        qsizetype last = rangeText.size();
        const auto blank = [](QChar c) { return c == u' ' || c == u'\t'; };
        // Only spaces and tabs are trimmed from both ends: " 1-3\t" becomes "1-3", while a line
        // break is passed on to the parser.
        while (first < last && blank(rangeText[first]))
            ++first;
        while (last > first && blank(rangeText[last - 1]))
            --last;
        // The parser gets the page count, and a range it cannot resolve comes back as nullopt, the
        // case that shows the hint.
        return PageRangeParser::parse(rangeText.mid(first, last - first), pageCount);
    }
    }
    // Reached only if scope holds a value outside the three enumerators.
    return std::nullopt;
}

namespace {

// The open bar and the sheets it acts on. Sheets that cannot be worked out keep the bar open
// with its range hint and give nothing; no sheets at all (a drawing without any) are sheets
// worked out, and the bar acts on none of them.
std::optional<std::pair<WatermarkSession*, QList<int>>> openBarTargets(CanvasController& canvas)
{
    WatermarkSession* session = canvas.session<WatermarkSession>();
    // Without a session or a loaded document there is nothing to act on, and no hint is shown.
    if (!session || canvas.collection().document().isNull())
        return std::nullopt;
    const std::optional<QList<int>> targets = session->targetIndices(canvas.collection().document().pageCount());
    if (!targets) {
        // The session stays open with the hint on; refreshChrome lets the bar show it, and the
        // next changed() clears the flag again.
        canvas.notifyWillChange();
        session->rangeInvalid = true;
        canvas.refreshChrome();
        return std::nullopt;
    }
    return std::make_pair(session, *targets);
}

} // namespace

void WatermarkSession::apply(CanvasController& canvas)
{
    const auto found = openBarTargets(canvas);
    if (!found)
        return;
    const auto& [session, targets] = *found;
    const WatermarkSpec draft = session->draftSpec();
    // A draft whose hasContent() is false writes nothing and leaves the bar open.
    if (!draft.hasContent())
        return;
    // The undo step's name is plural only for two or more sheets; one sheet, or none, gets the
    // singular.
    canvas.collection().setWatermark(
        draft, targets, targets.size() > 1 ? QStringLiteral("Watermark sheets") : QStringLiteral("Watermark sheet"));
    // The session ends only after the write, so ended() redraws the sheet from the watermark just
    // stored.
    canvas.endSession(session);
}

void WatermarkSession::remove(CanvasController& canvas)
{
    const auto found = openBarTargets(canvas);
    if (!found)
        return;
    const auto& [session, targets] = *found;
    // Removal does not look at the draft: the chosen sheets lose their watermark whatever the
    // fields hold.
    canvas.collection().setWatermark(std::nullopt, targets, QStringLiteral("Remove watermark"));
    canvas.endSession(session);
}

WatermarkSession::ImageResult WatermarkSession::prepareImage(const QByteArray& fileBytes)
{
    QBuffer buffer;
    buffer.setData(fileBytes);
    // The reader works out the format from the bytes themselves, not from a file name.
    QImageReader reader(&buffer);
    // The reader refuses pictures whose decoding would take more memory than it allows.
    const QImage image = reader.read();
    if (image.isNull())
        return {std::nullopt,
                QObject::tr("The file is not an image Ambrelith can read (%1).").arg(reader.errorString())};
    // Within both limits the file's own bytes are kept unchanged; a 4096×2048 picture instead goes
    // on to be scaled to 2048×1024.
    if (fileBytes.size() <= maxImageBytes && std::max(image.width(), image.height()) <= maxImageSide)
        return {fileBytes, QString()};
    // Every watermarked sheet stores its own copy: a large picture is shrunk and written
    // again, PNG where it has transparency, else JPEG.
    QImage shrunk = image;
    // Only an oversized side triggers scaling; a picture over the byte limit but at most 2048 px
    // on its long side is re-encoded at its own size.
    if (std::max(image.width(), image.height()) > maxImageSide)
        shrunk = image.scaled(maxImageSide, maxImageSide, Qt::KeepAspectRatio, Qt::SmoothTransformation);
    QByteArray encoded;
    QBuffer out(&encoded);
    out.open(QIODevice::WriteOnly);
    const bool alpha = shrunk.hasAlphaChannel();
    // Qt's quality argument: -1 keeps PNG's default, 88 sets the JPEG quality.
    if (!shrunk.save(&out, alpha ? "PNG" : "JPEG", alpha ? -1 : 88))
        return {std::nullopt, QObject::tr("The image could not be made smaller.")};
    return {encoded, QString()};
}

void WatermarkSession::pickImage()
{
    DrawingView* view = canvas().pdfView();
    QWidget* window = view ? view->window() : nullptr;
    // Without a view or a window, no panel opens and nothing is reported.
    if (!window)
        return;
    auto* panel = new QFileDialog(window, QFileDialog::tr("Choose an image to stamp \u2014 a logo, a scanned stamp."));
    panel->setObjectName(QStringLiteral("watermarkImagePanel"));
    panel->setOption(QFileDialog::DontUseNativeDialog);
    panel->setAcceptMode(QFileDialog::AcceptOpen);
    panel->setFileMode(QFileDialog::ExistingFile);
    panel->setNameFilter(QFileDialog::tr("Images (*.png *.jpg *.jpeg *.tif *.tiff)"));
    // Window-modal and shown with open(), so this call returns at once and the choice arrives
    // through finished.
    panel->setWindowModality(Qt::WindowModal);
    panel->setAttribute(Qt::WA_DeleteOnClose);
    DrawingDialogs::tie(panel, canvas().collection());
    // Weak pointers let the handler skip a canvas or window destroyed while the panel was open; a
    // null window gives the alert no parent.
    QPointer<CanvasController> weak(&canvas());
    QPointer<QWidget> weakWindow(window);
    QObject::connect(panel, &QFileDialog::finished, panel, [panel, weak, weakWindow](int result) {
        const QStringList files = panel->selectedFiles();
        // The session may have ended while the panel was open.
        WatermarkSession* session = weak ? weak->session<WatermarkSession>() : nullptr;
        if (result != QDialog::Accepted || files.isEmpty() || !session)
            return;
        QFile file(files.first());
        // A file that cannot be opened is ignored without a message.
        if (!file.open(QIODevice::ReadOnly))
            return;
        const ImageResult prepared = prepareImage(file.readAll());
        // The alert is non-blocking and deletes itself; the reason from prepareImage goes in its
        // informative text.
        if (!prepared.bytes) {
            auto* alert = new QMessageBox(QMessageBox::Warning, QString(), QObject::tr("The image was not used."),
                                          QMessageBox::Ok, weakWindow);
            alert->setObjectName(QStringLiteral("watermarkImageAlert"));
            alert->setInformativeText(prepared.error);
            alert->setWindowModality(Qt::WindowModal);
            alert->setAttribute(Qt::WA_DeleteOnClose);
            alert->open();
            return;
        }
        // Goes through useImage, so changed() runs and the preview shows the picture.
        session->useImage(*prepared.bytes);
    });
    panel->open();
}

void WatermarkSession::useImage(const QByteArray& bytes)
{
    // Setting imageData makes draftSpec drop the text in favour of the image.
    imageData = bytes;
    changed();
}

void WatermarkSession::clearImage()
{
    // With the image gone, draftSpec falls back to the typed text.
    imageData.reset();
    changed();
}

void WatermarkSession::changed()
{
    // Any edit hides the range hint; refreshChrome brings the bar up to date and the redisplay
    // redraws the preview.
    rangeInvalid = false;
    canvas().refreshChrome();
    canvas().redisplayCurrentSheet();
}

QWidget* WatermarkSession::makePanelContent(QWidget* parent)
{
    // The bar keeps only the canvas and reads this session through it on each sync.
    return new WatermarkBar(&canvas(), parent);
}

void WatermarkSession::syncPanelContent(QWidget* content)
{
    if (auto* bar = qobject_cast<WatermarkBar*>(content)) {
        // The bar is pointed at this session's canvas before sync, so sync reads this session's
        // fields.
        bar->setCanvas(&canvas());
        bar->sync();
    }
}

std::optional<WatermarkSpec> WatermarkSession::watermarkDraft(int pageIndex) const
{
    // Only the current sheet previews the draft; others keep their stored watermark. With no
    // current sheet the comparison fails and no draft is given.
    if (canvas().currentPageIndex() != pageIndex)
        return std::nullopt;
    return draftSpec();
}

void WatermarkSession::ended()
{
    // With the session gone the current sheet is redrawn from its stored watermark, dropping the
    // unapplied draft.
    canvas().redisplayCurrentSheet();
}

namespace {

// The watermark command opens the bar for all sheets, or closes it: installed as the
// library loads.
const bool watermarkCommandInstalled = [] {
    // Runs during static initialization; the first callback reports the command as available in
    // every case, the second toggles the bar.
    CanvasSheetClient::featureCommands().insert("watermarkSheets",
                                                {[](CanvasController&, QAction*) { return true; },
                                                 [](CanvasController& canvas) { WatermarkSession::toggle(canvas); }});
    return true;
}();

} // namespace
