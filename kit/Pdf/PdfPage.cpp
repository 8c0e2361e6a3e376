#include "PdfPage.h"

#include "PdfAnnotationRunner.h"
#include "PdfContentsPage.h"
#include "PdfContext.h"
#include "PdfDisplayList.h"
#include "PdfGuard.h"

#include <mupdf/pdf.h>

#include <cmath>
#include <vector>


namespace {

using pdfguard::ctx;

QRectF toQRect(fz_rect r) { return QRectF(QPointF(r.x0, r.y0), QPointF(r.x1, r.y1)); }

// Loads the page for rendering or text, or only for running its contents (without its
// annotations, which the contents never need); the caller drops it. Null when it cannot
// be loaded.
pdf_page* loadPage(pdf_document* doc, int index, bool contentsOnly = false)
{
    pdf_page* page = nullptr;
    if (index < 0)
        return nullptr;
    pdfguard::attempt(ctx(), [&] {
        page = contentsOnly ? pdfLoadContentsPage(ctx(), doc, index) : pdf_load_page(ctx(), doc, index);
    });
    return page;
}

QTransform toQTransform(fz_matrix m) { return QTransform(m.a, m.b, m.c, m.d, m.e, m.f); }

fz_matrix toFz(const QTransform& t)
{
    return fz_make_matrix(float(t.m11()), float(t.m12()), float(t.m21()), float(t.m22()), float(t.dx()), float(t.dy()));
}

// Renders with run(device, matrix) into a premultiplied ARGB image of the pixel rectangle
// clip, on white or on transparent. MuPDF draws straight into the image's memory (BGRA on
// little-endian matches QImage::Format_ARGB32_Premultiplied), so no copy is made.
// Whether an image of the clip's size can be made: not empty, and within QImage's reach.
bool drawableClip(const QRect& clip)
{
    return !clip.isEmpty() && clip.width() <= 32768 && clip.height() <= 32768;
}

template <typename Run>
QImage renderInto(fz_context* c, const QRect& clip, double scale, Run&& run, bool transparent = false)
{
    if (!drawableClip(clip))
        return {};
    QImage image(clip.size(), QImage::Format_ARGB32_Premultiplied);
    if (image.isNull())
        return {};
    unsigned char* samples = image.bits();
    const fz_irect box = {clip.left(), clip.top(), clip.left() + clip.width(), clip.top() + clip.height()};
    fz_pixmap* pix = nullptr;
    fz_device* dev = nullptr;
    fz_var(pix);
    fz_var(dev);
    volatile bool failed = false;
    fz_try(c)
    {
        pix = fz_new_pixmap_with_bbox_and_data(c, fz_device_bgr(c), box, nullptr, 1, samples);
        if (transparent)
            fz_clear_pixmap(c, pix);
        else
            fz_clear_pixmap_with_value(c, pix, 255);
        dev = fz_new_draw_device(c, fz_identity, pix);
        run(dev, fz_scale(float(scale), float(scale)));
        fz_close_device(c, dev);
    }
    fz_always(c)
    {
        fz_drop_device(c, dev);
        fz_drop_pixmap(c, pix);
    }
    fz_catch(c) { failed = true; }
    if (failed)
        return {};
    return image;
}

QRect fullPageClip(QSizeF size, double scale)
{
    return QRect(0, 0, int(std::ceil(size.width() * scale - 0.001)), int(std::ceil(size.height() * scale - 0.001)));
}

} // namespace

int PdfPage::index() const
{
    if (!m_doc)
        return -1;
    int n = -1;
    pdf_obj* obj = m_object.raw();
    pdf_document* doc = document().raw();
    if (!pdfguard::attempt(ctx(), [&] { n = pdf_lookup_page_number(ctx(), doc, obj); }))
        return -1;
    return n;
}

void PdfPage::setRotation(int degrees)
{
    m_object.putInt("Rotate", ((degrees % 360) + 360) % 360);
}

QRectF PdfPage::mediaBox() const
{
    auto r = m_object.getInheritable("MediaBox").toRect();
    if (!r || r->isEmpty())
        return QRectF(0, 0, 612, 792); // the PDF default (US Letter) for a missing or empty box
    return *r;
}

QRectF PdfPage::cropBox() const
{
    const QRectF media = mediaBox();
    auto r = m_object.getInheritable("CropBox").toRect();
    if (!r)
        return media;
    const QRectF crop = r->intersected(media);
    return crop.isEmpty() ? media : crop;
}

int PdfPage::rotation() const
{
    auto r = m_object.getInheritable("Rotate").toNumber();
    if (!r || !std::isfinite(*r))
        return 0;
    long long quarter = std::llround(*r / 90.0);
    return int(((quarter % 4) + 4) % 4) * 90;
}

double PdfPage::userUnit() const
{
    const std::optional<double> unit = m_object.number("UserUnit");
    return unit && std::isfinite(*unit) && *unit > 0 ? *unit : 1.0;
}

QTransform PdfPage::userToDisplay() const
{
    // Our own rule rather than MuPDF's, which falls back to a one-point page when the crop
    // box misses the media box: the crop box as cropBox() reads it, the user unit, the
    // rotation, and the top-left corner of the result at the origin.
    const double unit = userUnit();
    QTransform turn;
    turn.rotate(-rotation()); // applied first: clockwise on the y-down display
    const QTransform oriented = turn * QTransform::fromScale(unit, -unit);
    const QRectF shown = oriented.mapRect(cropBox());
    return oriented * QTransform::fromTranslate(-shown.left(), -shown.top());
}

QTransform PdfPage::mupdfTransform() const
{
    fz_rect box;
    fz_matrix ctm = fz_identity;
    pdf_obj* obj = m_object.raw();
    pdfguard::attempt(ctx(), [&] { pdf_page_obj_transform(ctx(), obj, &box, &ctm); });
    return toQTransform(ctm);
}

QSizeF PdfPage::displaySize() const
{
    const QRectF crop = cropBox();
    const double unit = userUnit();
    const int r = rotation();
    const QSizeF size = (r == 90 || r == 270) ? QSizeF(crop.height(), crop.width()) : crop.size();
    return size * unit;
}

QList<PdfObject> PdfPage::annotations() const
{
    QList<PdfObject> result;
    const PdfObject annots = m_object.get("Annots");
    const int n = annots.size();
    result.reserve(n);
    for (int i = 0; i < n; ++i) {
        PdfObject entry = annots.at(i);
        if (entry.isDict())
            result.append(entry);
    }
    return result;
}

namespace {

// Whether an entry of an annotation list is no annotation a reader can use: anything but a
// dictionary (a number, a name), or a reference to nothing; an explicit null is nothing.
bool isUnreadableEntry(fz_context* c, pdf_obj* entry)
{
    if (pdf_is_dict(c, entry))
        return false;
    return pdf_is_indirect(c, entry) || !pdf_is_null(c, entry);
}

// The page's annotation list, made sound when create is set: a list that is missing, not an
// array, a reference to nothing, or that holds anything but annotation dictionaries becomes
// a new array of its readable entries in their order, so that positions in it are those of
// annotations() and every reader reads it. unreadable counts the entries that went.
PdfObject annotsArray(const PdfObject& page, bool create, int* unreadable = nullptr)
{
    PdfObject annots = page.get("Annots");
    if (!create)
        return annots;
    pdf_obj* raw = page.raw();
    pdf_obj* list = annots.raw();
    pdf_obj* array = nullptr;
    int dropped = 0;
    pdfguard::run(ctx(), PdfError::Kind::Other, QStringLiteral("Could not add an annotation."), [&] {
        bool sound = pdf_is_array(ctx(), list);
        for (int i = 0, n = sound ? pdf_array_len(ctx(), list) : 0; i < n && sound; ++i)
            sound = pdf_is_dict(ctx(), pdf_array_get(ctx(), list, i));
        if (sound) {
            array = pdf_resolve_indirect(ctx(), list);
            return;
        }
        if (list && !pdf_is_array(ctx(), list) && isUnreadableEntry(ctx(), list))
            ++dropped;
        pdf_obj* mended = pdf_new_array(ctx(), pdf_get_bound_document(ctx(), raw), 4);
        for (int i = 0, n = pdf_array_len(ctx(), list); i < n; ++i) {
            pdf_obj* entry = pdf_array_get(ctx(), list, i);
            if (pdf_is_dict(ctx(), entry))
                pdf_array_push(ctx(), mended, entry);
            else if (isUnreadableEntry(ctx(), entry))
                ++dropped;
        }
        pdf_dict_put_drop(ctx(), raw, PDF_NAME(Annots), mended);
        array = mended;
    });
    if (unreadable)
        *unreadable = dropped;
    return PdfObject::keep(array);
}

} // namespace

void PdfPage::appendAnnotation(const PdfObject& annotation)
{
    insertAnnotation(-1, annotation);
}

void PdfPage::insertAnnotation(int position, const PdfObject& annotation)
{
    if (!m_object.isDict())
        throw PdfError(PdfError::Kind::Damaged,
                       QStringLiteral("Could not add an annotation: the page cannot be read."));
    int unreadable = 0;
    PdfObject annots = annotsArray(m_object, true, &unreadable);
    if (unreadable > 0)
        document().noteUnreadableAnnotationEntries(unreadable);
    if (position < 0 || position >= annots.size())
        annots.append(annotation);
    else
        annots.insert(position, annotation);
    document().noteAnnotationListsChanged();
    PdfObject dict = annotation;
    dict.put("P", m_object);
}

bool PdfPage::removeAnnotation(const PdfObject& annotation)
{
    PdfObject annots = annotsArray(m_object, false);
    // The same test as PdfObject::sameAs, on the raw entries: this runs once per markup
    // when a drawing opens.
    pdf_obj* array = annots.raw();
    pdf_obj* target = annotation.raw();
    int found = -1;
    pdfguard::attempt(ctx(), [&] {
        const bool targetIndirect = pdf_is_indirect(ctx(), target);
        const int targetNumber = targetIndirect ? pdf_to_num(ctx(), target) : 0;
        pdf_obj* resolvedTarget = pdf_resolve_indirect(ctx(), target);
        for (int i = pdf_array_len(ctx(), array) - 1; i >= 0 && found < 0; --i) {
            pdf_obj* entry = pdf_array_get(ctx(), array, i);
            const bool same = targetIndirect && pdf_is_indirect(ctx(), entry)
                ? pdf_to_num(ctx(), entry) == targetNumber
                : pdf_resolve_indirect(ctx(), entry) == resolvedTarget;
            if (same)
                found = i;
        }
    });
    if (found < 0)
        return false;
    annots.removeAt(found);
    document().noteAnnotationListsChanged();
    return true;
}

PdfObject PdfPage::createAnnotation(const char* subtype, const QRectF& rect)
{
    PdfObject annot = document().addDictionary();
    annot.putName("Type", "Annot");
    annot.putName("Subtype", subtype);
    annot.putRect("Rect", rect);
    appendAnnotation(annot);
    return annot;
}

QTransform PdfPage::fromMupdfDisplay() const
{
    return mupdfTransform().inverted() * userToDisplay();
}

QImage PdfPage::render(double scale) const
{
    return render(scale, fullPageClip(displaySize(), scale));
}

QImage PdfPage::render(double scale, const QRect& clip) const
{
    if (!(scale > 0) || !std::isfinite(scale))
        return {};
    pdf_page* page = loadPage(document().raw(), index(), true);
    if (!page)
        return {};
    const fz_matrix toShown = toFz(fromMupdfDisplay());
    QImage image = renderInto(ctx(), clip, scale, [&](fz_device* dev, fz_matrix m) {
        pdf_run_page_contents(ctx(), page, dev, fz_concat(toShown, m), nullptr);
    });
    fz_drop_page(ctx(), &page->super);
    return image;
}

namespace {

// Draws the given annotations of onPage into a transparent image of pixels, as MuPDF's page
// draws them with ctm (after the page's own transform). Null on failure.
QImage drawAnnotations(const PdfPage& onPage, const QList<PdfObject>& annotations, fz_matrix ctm, const QRect& pixels)
{
    if (!drawableClip(pixels))
        return {}; // before the page is loaded for nothing
    // The objects to draw, gathered before MuPDF runs: no C++ object lives inside fz_try.
    std::vector<pdf_obj*> wanted;
    wanted.reserve(annotations.size());
    for (const PdfObject& annotation : annotations)
        wanted.push_back(annotation.raw());
    fz_context* c = ctx();
    // Annotations with appearances of their own need only the page's contents set-up, not
    // every other annotation of the page loaded (and given an appearance) with them.
    bool alone = false;
    pdfguard::attempt(c, [&] { alone = pdfAnnotationsRunAlone(c, wanted.data(), wanted.size()); });
    pdf_page* page = loadPage(onPage.document().raw(), onPage.index(), alone);
    if (!page)
        return {};
    QImage image = renderInto(
        c, pixels, 1,
        [&](fz_device* dev, fz_matrix) {
            if (alone) {
                pdfRunAnnotationsAlone(c, page, wanted.data(), wanted.size(), dev, ctm);
                return;
            }
            // In the page's order, so that later annotations lie on top.
            for (pdf_annot* annot = pdf_first_annot(c, page); annot; annot = pdf_next_annot(c, annot)) {
                pdf_obj* obj = pdf_resolve_indirect(c, pdf_annot_obj(c, annot));
                for (pdf_obj* one : wanted) {
                    if (obj == pdf_resolve_indirect(c, one)) {
                        pdf_run_annot(c, annot, dev, ctm, nullptr);
                        break;
                    }
                }
            }
        },
        true);
    fz_drop_page(c, &page->super);
    return image;
}

} // namespace

QImage PdfPage::renderAnnotations(const QList<PdfObject>& annotations, double scale, const QRect& clip) const
{
    if (!(scale > 0) || !std::isfinite(scale) || annotations.isEmpty())
        return {};
    const fz_matrix ctm = fz_concat(toFz(fromMupdfDisplay()), fz_scale(float(scale), float(scale)));
    return drawAnnotations(*this, annotations, ctm, clip);
}

QImage PdfPage::renderTransparent(const QTransform& userToPixel, const QRect& pixels) const
{
    if (!userToPixel.isInvertible())
        return {};
    pdf_page* page = loadPage(document().raw(), index(), true);
    if (!page)
        return {};
    // MuPDF runs the page through its own transform (user space to its display space);
    // undo that first so that userToPixel is applied to user space.
    const fz_matrix ctm = fz_concat(fz_invert_matrix(toFz(mupdfTransform())), toFz(userToPixel));
    QImage image = renderInto(
        ctx(), pixels, 1, [&](fz_device* dev, fz_matrix) { pdf_run_page_contents(ctx(), page, dev, ctm, nullptr); },
        true);
    fz_drop_page(ctx(), &page->super);
    return image;
}

QImage PdfPage::renderAnnotationsTransparent(const QList<PdfObject>& annotations, const QTransform& userToPixel,
                                             const QRect& pixels) const
{
    if (!userToPixel.isInvertible() || annotations.isEmpty())
        return {};
    const fz_matrix ctm = fz_concat(fz_invert_matrix(toFz(userToDisplay())), toFz(userToPixel));
    return drawAnnotations(*this, annotations, ctm, pixels);
}

PdfDisplayList PdfPage::displayList() const
{
    pdf_page* page = loadPage(document().raw(), index(), true);
    if (!page)
        return {};
    fz_display_list* list = nullptr;
    const fz_matrix toShown = toFz(fromMupdfDisplay());
    const QSizeF size = displaySize();
    const fz_rect bounds = fz_make_rect(0, 0, float(size.width()), float(size.height()));
    pdfguard::attempt(ctx(), [&] {
        fz_device* dev = nullptr;
        fz_var(dev);
        fz_try(ctx())
        {
            list = fz_new_display_list(ctx(), bounds);
            dev = fz_new_list_device(ctx(), list);
            pdf_run_page_contents(ctx(), page, dev, toShown, nullptr);
            fz_close_device(ctx(), dev);
        }
        fz_always(ctx())
        {
            fz_drop_device(ctx(), dev);
        }
        fz_catch(ctx())
        {
            fz_drop_display_list(ctx(), list);
            list = nullptr;
            fz_rethrow(ctx());
        }
    });
    fz_drop_page(ctx(), &page->super);
    if (!list)
        return {};
    auto owner = std::shared_ptr<fz_display_list>(list, [](fz_display_list* l) {
        fz_drop_display_list(PdfContext::current().raw(), l);
    });
    return PdfDisplayList(owner, displaySize());
}

QImage PdfDisplayList::render(const PdfContext& context, double scale, const QRect& clip) const
{
    if (!m_list || !(scale > 0) || !std::isfinite(scale))
        return {};
    fz_context* c = context.raw();
    fz_display_list* list = m_list.get();
    // The clip as the scissor lets MuPDF skip every recorded object outside it, which is
    // what makes rendering a small part of a dense page cheap.
    const fz_rect scissor = fz_make_rect(float(clip.left()), float(clip.top()), float(clip.left() + clip.width()),
                                         float(clip.top() + clip.height()));
    return renderInto(c, clip, scale, [&](fz_device* dev, fz_matrix m) {
        fz_run_display_list(c, list, dev, m, scissor, nullptr);
    });
}

QList<PdfTextChar> PdfPage::textChars() const
{
    QList<PdfTextChar> result;
    pdf_page* page = loadPage(document().raw(), index());
    if (!page)
        return result;
    fz_stext_page* text = nullptr;
    fz_stext_options options = {};
    options.flags = FZ_STEXT_PRESERVE_WHITESPACE | FZ_STEXT_PRESERVE_LIGATURES;
    pdfguard::attempt(ctx(), [&] { text = fz_new_stext_page_from_page(ctx(), &page->super, &options); });
    fz_drop_page(ctx(), &page->super);
    if (!text)
        return result;
    // Characters come in MuPDF's display space; take them back to PDF user space.
    const fz_matrix back = fz_invert_matrix(toFz(mupdfTransform()));
    int line = 0;
    for (fz_stext_block* block = text->first_block; block; block = block->next) {
        if (block->type != FZ_STEXT_BLOCK_TEXT)
            continue;
        for (fz_stext_line* l = block->u.t.first_line; l; l = l->next, ++line) {
            for (fz_stext_char* ch = l->first_char; ch; ch = ch->next) {
                PdfTextChar c;
                c.character = char32_t(ch->c);
                c.box = toQRect(fz_transform_rect(fz_rect_from_quad(ch->quad), back));
                const fz_point o = fz_transform_point(ch->origin, back);
                c.origin = QPointF(o.x, o.y);
                c.size = ch->size;
                c.line = line;
                result.append(c);
            }
        }
    }
    fz_drop_stext_page(ctx(), text);
    return result;
}

QByteArray PdfPage::annotationAsPdf(const PdfObject& annotation, const QRectF& area) const
{
    if (isNull() || !(area.width() > 0) || !(area.height() > 0))
        return {};
    pdf_page* page = loadPage(document().raw(), index());
    if (!page)
        return {};
    // User space of this page to the new page's MuPDF space (y down from its top edge).
    const QTransform toSnip(1, 0, 0, -1, -area.x(), area.y() + area.height());
    const fz_matrix ctm = fz_concat(fz_invert_matrix(toFz(mupdfTransform())), toFz(toSnip));
    const fz_rect mediabox = fz_make_rect(0, 0, float(area.width()), float(area.height()));
    fz_context* c = ctx();
    pdf_obj* wanted = annotation.raw();
    pdf_document* out = nullptr;
    fz_device* dev = nullptr;
    fz_buffer* contents = nullptr;
    pdf_obj* resources = nullptr;
    pdf_obj* newPage = nullptr;
    fz_buffer* bytes = nullptr;
    fz_output* output = nullptr;
    fz_var(out);
    fz_var(dev);
    fz_var(contents);
    fz_var(resources);
    fz_var(newPage);
    fz_var(bytes);
    fz_var(output);
    volatile bool found = false;
    volatile bool failed = false;
    unsigned char* data = nullptr;
    size_t size = 0;
    fz_try(c)
    {
        out = pdf_create_document(c);
        dev = pdf_page_write(c, out, mediabox, &resources, &contents);
        for (pdf_annot* annot = pdf_first_annot(c, page); annot; annot = pdf_next_annot(c, annot)) {
            if (pdf_resolve_indirect(c, pdf_annot_obj(c, annot)) == pdf_resolve_indirect(c, wanted)) {
                pdf_run_annot(c, annot, dev, ctm, nullptr);
                found = true;
                break;
            }
        }
        fz_close_device(c, dev);
        newPage = pdf_add_page(c, out, mediabox, 0, resources, contents);
        pdf_insert_page(c, out, -1, newPage);
        bytes = fz_new_buffer(c, 4096);
        output = fz_new_output_with_buffer(c, bytes);
        pdf_write_options options = pdf_default_write_options;
        options.do_compress = 1;
        options.do_garbage = 1;
        pdf_write_document(c, out, output, &options);
        fz_close_output(c, output);
        size = fz_buffer_storage(c, bytes, &data);
    }
    fz_always(c)
    {
        fz_drop_output(c, output);
        fz_drop_device(c, dev);
        fz_drop_buffer(c, contents);
        pdf_drop_obj(c, resources);
        pdf_drop_obj(c, newPage);
    }
    fz_catch(c)
    {
        failed = true;
    }
    QByteArray result;
    if (!failed && found)
        result = QByteArray(reinterpret_cast<const char*>(data), qsizetype(size));
    fz_drop_buffer(c, bytes);
    pdf_drop_document(c, out);
    fz_drop_page(c, &page->super);
    return result;
}
