/*
 * A QPaintDevice whose PdfPaintEngine turns QPainter calls into PDF operators for one of three
 * targets: a page appended to the document, an overlay on an existing page, or a form XObject.
 * While drawing, the engine asks for resource names (graphics states, images, copied pages,
 * annotation appearances, transparency groups). Each request adds an object to the target's
 * resources, and a cache per kind reuses a name for a repeated request. At the end of a painting
 * session, writeSession() stores the operators. Failures inside the resource and write methods
 * become lastError() and an empty name, so the engine carries on.
 */
#include "PdfPaintDevice.h"

#include "FlateCompressor.h"
#include "PdfContext.h"
#include "PdfGuard.h"
#include "PdfPage.h"
#include "PdfPaintEngine.h"

#include <mupdf/pdf.h>

#include <QHash>
#include <QImage>
#include <QPainter>
#include <QSet>

#include <algorithm>
#include <climits>
#include <cmath>
#include <vector>

struct PdfPaintDevice::Impl
{
    // NewPage and Form own a fresh resources dictionary from the start. PageOverlay draws onto a
    // page whose resources may be shared or inherited, so it copies them before adding anything.
    enum class Kind { NewPage, PageOverlay, Form };

    // A graft map remembers which source objects were already copied into this document, so that
    // later copies reuse them.
    struct Graft
    {
        PdfDocument source; // keeps the source alive while its map is in use
        pdf_graft_map* map = nullptr;
    };

    // The resource name of a copied page and the box its form was given, handed back with a cached
    // name.
    struct PageForm
    {
        QByteArray name;
        QRectF bbox;
    };

    Kind kind = Kind::NewPage;
    PdfDocument document;
    PdfObject object;
    // The dictionary new resources go to; an overlay makes its own copy on first use.
    PdfObject resources;
    // Categories (ExtGState, XObject) that this device has already created or copied, so an
    // overlay copies a shared category dictionary only once.
    QSet<QByteArray> ownCategories;
    QRectF box;
    QByteArray content;
    // Whether the overlay's opening q stream has been placed before the page's existing content.
    bool overlayWrapped = false;
    // One counter shared by all categories, so names run on across them, e.g. GS1 and then Im2.
    int nameCounter = 0;
    // Each cache below maps a request key to its resource name.
    QHash<QByteArray, QByteArray> states;
    QHash<QByteArray, QByteArray> images;
    // Keyed by the source document's address, the page's object number and the framing.
    QHash<QByteArray, PageForm> pages;
    QHash<QByteArray, QByteArray> appearances;
    std::vector<Graft> grafts;
    QString error;

    ~Impl()
    {
        // The maps are dropped with the thread's current context rather than a stored one.
        for (Graft& graft : grafts)
            pdf_drop_graft_map(PdfContext::current().raw(), graft.map);
    }
};

namespace {

using pdfguard::ctx;

using pdfguard::toFz;

// Zlib data for /FlateDecode, from the thread's one compressor: a save draws thousands of
// small appearance streams in a row.
QByteArray deflate(const QByteArray& data)
{
    return FlateCompressor::forThisThread().deflate(data);
}

// Adds a stream object with dictionary dict and the given data, Flate-compressed when
// there is any. Runs inside a MuPDF try block; returns a new reference.
pdf_obj* addStream(pdf_document* doc, pdf_obj* dict, const QByteArray& compressed)
{
    // The data is copied into a MuPDF buffer, so the QByteArray need not outlive the call.
    fz_buffer* buffer = fz_new_buffer_from_copied_data(
        ctx(), reinterpret_cast<const unsigned char*>(compressed.constData()), size_t(compressed.size()));
    pdf_obj* ref = nullptr;
    fz_try(ctx())
    {
        // Empty data gets no /Filter, because there is nothing to decompress.
        if (!compressed.isEmpty())
            pdf_dict_put(ctx(), dict, PDF_NAME(Filter), PDF_NAME(FlateDecode));
        // The last argument tells MuPDF whether the buffer already holds compressed bytes, so it
        // stores them as they are instead of compressing them again.
        ref = pdf_add_stream(ctx(), doc, buffer, dict, compressed.isEmpty() ? 0 : 1);
    }
    // The local buffer reference is released on success and on failure alike.
    fz_always(ctx()) { fz_drop_buffer(ctx(), buffer); }
    fz_catch(ctx()) { fz_rethrow(ctx()); }
    return ref;
}

// Image samples split into 8-bit RGB and, when any pixel is not opaque, 8-bit alpha.
struct ImageSamples
{
    QByteArray rgb;
    QByteArray alpha;
};

ImageSamples imageSamples(const QImage& image)
{
    ImageSamples samples;
    const int w = image.width();
    const int h = image.height();
    // Without an alpha channel, rows are copied one at a time. QImage pads each scanline to a
    // multiple of 4 bytes, so a 3-pixel RGB888 row holds 9 bytes of samples in a 12-byte line.
    if (!image.hasAlphaChannel()) {
        const QImage rgb = image.convertToFormat(QImage::Format_RGB888);
        samples.rgb.reserve(qsizetype(w) * h * 3);
        for (int y = 0; y < h; ++y)
            samples.rgb.append(reinterpret_cast<const char*>(rgb.constScanLine(y)), qsizetype(w) * 3);
        return samples;
    }
    // ARGB32 is not premultiplied, so the colour channels come out as they are, independent of the
    // alpha.
    const QImage argb = image.convertToFormat(QImage::Format_ARGB32);
    samples.rgb.resize(qsizetype(w) * h * 3);
    samples.alpha.resize(qsizetype(w) * h);
    char* rgb = samples.rgb.data();
    char* alpha = samples.alpha.data();
    bool opaque = true;
    for (int y = 0; y < h; ++y) {
        const QRgb* line = reinterpret_cast<const QRgb*>(argb.constScanLine(y));
        for (int x = 0; x < w; ++x) {
            const QRgb p = line[x];
            *rgb++ = char(qRed(p));
            *rgb++ = char(qGreen(p));
            *rgb++ = char(qBlue(p));
            *alpha++ = char(qAlpha(p));
            opaque = opaque && qAlpha(p) == 255;
        }
    }
    // A fully opaque image keeps no alpha samples, which marks it as having no soft mask.
    if (opaque)
        samples.alpha.clear();
    return samples;
}

// The decoded content streams of a page, one after another. Unreadable streams are left
// out, as a viewer would skip them.
QByteArray pageContent(pdf_obj* page)
{
    pdf_obj* contents = nullptr;
    bool isArray = false;
    int count = 0;
    pdfguard::attempt(ctx(), [&] {
        contents = pdf_dict_get(ctx(), page, PDF_NAME(Contents));
        isArray = pdf_is_array(ctx(), contents);
        // An array gives its length, a single stream gives 1, and anything else (missing or
        // broken) gives no streams.
        count = isArray ? pdf_array_len(ctx(), contents) : (pdf_is_stream(ctx(), contents) ? 1 : 0);
    });
    QByteArray result;
    for (int i = 0; i < count; ++i) {
        fz_buffer* buffer = nullptr;
        pdfguard::attempt(ctx(), [&] {
            pdf_obj* stream = isArray ? pdf_array_get(ctx(), contents, i) : contents;
            if (pdf_is_stream(ctx(), stream))
                buffer = pdf_load_stream(ctx(), stream);
        });
        if (!buffer)
            continue;
        unsigned char* data = nullptr;
        const size_t size = fz_buffer_storage(ctx(), buffer, &data);
        result.append(reinterpret_cast<const char*>(data), qsizetype(size));
        // The newline keeps the last operator of one stream from running into the first token of
        // the next.
        result.append('\n');
        fz_drop_buffer(ctx(), buffer);
    }
    return result;
}

} // namespace

PdfPaintDevice::PdfPaintDevice(std::unique_ptr<Impl> impl)
    : m_impl(std::move(impl)), m_engine(std::make_unique<PdfPaintEngine>(this))
{
}

PdfPaintDevice::~PdfPaintDevice() = default;

std::unique_ptr<PdfPaintDevice> PdfPaintDevice::forNewPage(const PdfDocument& document, QSizeF size)
{
    // The negated comparisons also reject NaN sizes, which fail every comparison.
    if (document.isNull() || !(size.width() > 0) || !(size.height() > 0) || !std::isfinite(size.width())
        || !std::isfinite(size.height()))
        throw PdfError(PdfError::Kind::Other, QStringLiteral("A new page needs a positive size."));
    pdf_document* doc = document.raw();
    const fz_rect mediaBox = fz_make_rect(0, 0, float(size.width()), float(size.height()));
    pdf_obj* page = nullptr;
    const QString failure = QStringLiteral("Could not add a page to %1.").arg(document.displayName());
    pdfguard::run(ctx(), PdfError::Kind::Other, failure, [&] {
        pdf_obj* resources = nullptr;
        fz_buffer* contents = nullptr;
        fz_var(resources);
        fz_var(contents);
        fz_try(ctx())
        {
            resources = pdf_new_dict(ctx(), doc, 4);
            contents = fz_new_buffer(ctx(), 1);
            // The page dictionary is built with the media box, no rotation, an empty resources
            // dictionary and an empty content buffer. It is then appended after the last page
            // (-1).
            page = pdf_add_page(ctx(), doc, mediaBox, 0, resources, contents);
            pdf_insert_page(ctx(), doc, -1, page);
        }
        fz_always(ctx())
        {
            // The local resources and contents references are released whether the page was added
            // or not. The page keeps its own.
            pdf_drop_obj(ctx(), resources);
            fz_drop_buffer(ctx(), contents);
        }
        fz_catch(ctx())
        {
            // A failure after the page was created drops it, so no reference leaks and adopt() is
            // never reached.
            pdf_drop_obj(ctx(), page);
            page = nullptr;
            fz_rethrow(ctx());
        }
    });
    auto impl = std::make_unique<Impl>();
    impl->kind = Impl::Kind::NewPage;
    impl->document = document;
    impl->object = PdfObject::adopt(page);
    // A new page already owns its resources dictionary, so ensureResources() never needs to copy
    // for it.
    impl->resources = impl->object.get("Resources");
    impl->box = QRectF(QPointF(0, 0), size);
    return std::unique_ptr<PdfPaintDevice>(new PdfPaintDevice(std::move(impl)));
}

std::unique_ptr<PdfPaintDevice> PdfPaintDevice::forPageOverlay(const PdfPage& page)
{
    if (page.isNull())
        throw PdfError(PdfError::Kind::Other, QStringLiteral("There is no page to draw on."));
    auto impl = std::make_unique<Impl>();
    impl->kind = Impl::Kind::PageOverlay;
    impl->document = page.document();
    // Resources stay null here; ensureResources() fills them in on first use with the overlay's
    // own copy.
    impl->object = page.object();
    // An overlay paints within the page's crop box.
    impl->box = page.cropBox();
    return std::unique_ptr<PdfPaintDevice>(new PdfPaintDevice(std::move(impl)));
}

std::unique_ptr<PdfPaintDevice> PdfPaintDevice::forFormXObject(const PdfDocument& document, const QRectF& bbox)
{
    // NaN and infinite coordinates fail these checks as well as non-positive sizes.
    if (document.isNull() || !(bbox.width() > 0) || !(bbox.height() > 0) || !std::isfinite(bbox.left())
        || !std::isfinite(bbox.top()) || !std::isfinite(bbox.width()) || !std::isfinite(bbox.height()))
        throw PdfError(PdfError::Kind::Other, QStringLiteral("A form needs a bounding box with a positive size."));
    pdf_document* doc = document.raw();
    const fz_rect box = toFz(bbox);
    pdf_obj* form = nullptr;
    const QByteArray empty;
    const QString failure = QStringLiteral("Could not add a form to %1.").arg(document.displayName());
    pdfguard::run(ctx(), PdfError::Kind::Other, failure, [&] {
        pdf_obj* dict = nullptr;
        fz_var(dict);
        fz_try(ctx())
        {
            dict = pdf_new_dict(ctx(), doc, 6);
            pdf_dict_put(ctx(), dict, PDF_NAME(Type), PDF_NAME(XObject));
            pdf_dict_put(ctx(), dict, PDF_NAME(Subtype), PDF_NAME(Form));
            pdf_dict_put_rect(ctx(), dict, PDF_NAME(BBox), box);
            // The form starts with no content, an identity matrix and an empty resources
            // dictionary. writeSession() fills in the stream.
            pdf_dict_put_matrix(ctx(), dict, PDF_NAME(Matrix), fz_identity);
            pdf_dict_put_dict(ctx(), dict, PDF_NAME(Resources), 4);
            form = addStream(doc, dict, empty);
        }
        fz_always(ctx()) { pdf_drop_obj(ctx(), dict); }
        fz_catch(ctx()) { fz_rethrow(ctx()); }
    });
    auto impl = std::make_unique<Impl>();
    impl->kind = Impl::Kind::Form;
    impl->document = document;
    impl->object = PdfObject::adopt(form);
    impl->resources = impl->object.get("Resources");
    impl->box = bbox;
    return std::unique_ptr<PdfPaintDevice>(new PdfPaintDevice(std::move(impl)));
}

QRectF PdfPaintDevice::box() const { return m_impl->box; }

QTransform PdfPaintDevice::topDownTransform() const
{
    // Turns top-down coordinates into PDF's bottom-up ones inside the box: x' = x + left, y' =
    // bottom - y. For a box (0, 0, 612, 792), the point (0, 0) maps to (0, 792), the top-left
    // corner.
    return QTransform(1, 0, 0, -1, m_impl->box.left(), m_impl->box.bottom());
}

PdfObject PdfPaintDevice::object() const { return m_impl->object; }
PdfDocument PdfPaintDevice::document() const { return m_impl->document; }
QByteArray PdfPaintDevice::content() const { return m_impl->content; }
QString PdfPaintDevice::lastError() const { return m_impl->error; }

QPaintEngine* PdfPaintDevice::paintEngine() const { return m_engine.get(); }

int PdfPaintDevice::metric(PaintDeviceMetric metric) const
{
    const QRectF box = m_impl->box;
    switch (metric) {
    // From the origin to the box's far corner, so that what QPainter draws for the
    // engine as an image (gradients, patterns) is not cut off for a box away from it.
    case PdmWidth: return std::max(1, int(std::ceil(std::max(box.width(), box.right()) - 0.001)));
    case PdmHeight: return std::max(1, int(std::ceil(std::max(box.height(), box.bottom()) - 0.001)));
    // One unit is one point, 1/72 inch, so 595 points give 595 × 25.4 / 72 ≈ 209.9, rounded to 210
    // mm.
    case PdmWidthMM: return int(std::lround(box.width() * 25.4 / 72.0));
    case PdmHeightMM: return int(std::lround(box.height() * 25.4 / 72.0));
    case PdmNumColors: return INT_MAX;
    case PdmDepth: return 32;
    case PdmDpiX:
    case PdmDpiY:
    case PdmPhysicalDpiX:
    case PdmPhysicalDpiY: return 72;
    case PdmDevicePixelRatio: return 1;
    case PdmDevicePixelRatioScaled: return int(devicePixelRatioFScale());
    }
    return QPaintDevice::metric(metric);
}

bool PdfPaintDevice::drawPage(QPainter& painter, const PdfPage& source, PageFraming framing)
{
    // Each static helper acts only when the painter is active on a PdfPaintDevice with its own
    // engine, and returns false otherwise. drawPage and drawAnnotation still return true when
    // given a null page or annotation; they simply draw nothing.
    auto* device = dynamic_cast<PdfPaintDevice*>(painter.device());
    if (!device || !painter.isActive() || painter.paintEngine() != device->m_engine.get())
        return false;
    if (!source.isNull())
        device->m_engine->drawPage(source, framing);
    return true;
}

bool PdfPaintDevice::drawAnnotation(QPainter& painter, const PdfPage& page, const PdfObject& annotation)
{
    auto* device = dynamic_cast<PdfPaintDevice*>(painter.device());
    if (!device || !painter.isActive() || painter.paintEngine() != device->m_engine.get())
        return false;
    if (!page.isNull() && !annotation.isNull())
        device->m_engine->drawAnnotation(page, annotation);
    return true;
}

bool PdfPaintDevice::beginTransparencyGroup(QPainter& painter)
{
    auto* device = dynamic_cast<PdfPaintDevice*>(painter.device());
    if (!device || !painter.isActive() || painter.paintEngine() != device->m_engine.get())
        return false;
    device->m_engine->beginGroup();
    return true;
}

bool PdfPaintDevice::endTransparencyGroup(QPainter& painter)
{
    auto* device = dynamic_cast<PdfPaintDevice*>(painter.device());
    if (!device || !painter.isActive() || painter.paintEngine() != device->m_engine.get())
        return false;
    // The result is the engine's own, unlike the other helpers, which report only whether the
    // painter qualified.
    return device->m_engine->endGroup();
}

void PdfPaintDevice::setError(const QString& message) { m_impl->error = message; }


void PdfPaintDevice::ensureResources()
{
    if (!m_impl->resources.isNull())
        return;
    // An overlay gives the page its own resources, copied from what it has or inherits:
    // the dictionary may be shared with other pages, which must not see new entries.
    pdf_document* doc = m_impl->document.raw();
    pdf_obj* page = m_impl->object.raw();
    pdf_obj* copy = nullptr;
    pdfguard::run(ctx(), PdfError::Kind::Other, QStringLiteral("Could not prepare the page's resources."), [&] {
        // The resources are looked up through the parent page-tree nodes too, in case the page
        // inherits them.
        pdf_obj* inherited = pdf_resolve_indirect(ctx(), pdf_dict_get_inheritable(ctx(), page, PDF_NAME(Resources)));
        // pdf_copy_dict copies only the top level, so category dictionaries inside stay shared.
        // addResource() copies those separately before adding to them.
        copy = pdf_is_dict(ctx(), inherited) ? pdf_copy_dict(ctx(), inherited) : pdf_new_dict(ctx(), doc, 4);
        fz_try(ctx()) { pdf_dict_put(ctx(), page, PDF_NAME(Resources), copy); }
        fz_catch(ctx())
        {
            pdf_drop_obj(ctx(), copy);
            copy = nullptr;
            fz_rethrow(ctx());
        }
    });
    // The page dictionary holds its own reference through pdf_dict_put; the copy's creation
    // reference becomes this PdfObject's.
    m_impl->resources = PdfObject::adopt(copy);
}

QByteArray PdfPaintDevice::addResource(const char* category, const char* prefix, const PdfObject& value)
{
    ensureResources();
    pdf_obj* resources = m_impl->resources.raw();
    pdf_obj* item = value.raw();
    // Only an overlay copies a category, and only the first time it touches it. After that, the
    // dictionary is its own.
    const bool copyShared = m_impl->kind == Impl::Kind::PageOverlay && !m_impl->ownCategories.contains(category);
    int& counter = m_impl->nameCounter;
    char name[64] = {0};
    pdfguard::run(ctx(), PdfError::Kind::Other, QStringLiteral("Could not add a resource."), [&] {
        pdf_obj* dict = pdf_dict_gets(ctx(), resources, category);
        if (!pdf_is_dict(ctx(), dict)) {
            // A missing category, or one that is not a dictionary, gets a new direct dictionary,
            // which needs no copy.
            dict = pdf_dict_puts_dict(ctx(), resources, category, 4);
        } else if (copyShared) {
            // The category dictionary may be shared with other pages as well.
            pdf_obj* copy = pdf_copy_dict(ctx(), pdf_resolve_indirect(ctx(), dict));
            pdf_dict_puts_drop(ctx(), resources, category, copy);
            dict = copy;
        }
        // The counter skips names already in the category. For example, if a page already has GS1,
        // the first new graphics state becomes GS2.
        do {
            std::snprintf(name, sizeof name, "%s%d", prefix, ++counter);
        } while (pdf_dict_gets(ctx(), dict, name));
        pdf_dict_puts(ctx(), dict, name, item);
    });
    // The category is recorded only after success, so a failed add copies again next time.
    m_impl->ownCategories.insert(category);
    // The name is returned without a leading slash.
    return QByteArray(name);
}

QByteArray PdfPaintDevice::stateResource(double alpha, const QByteArray& blendMode)
{
    // The alpha is rounded to three decimals for the key, e.g. 0.5 with Multiply gives "0.500
    // Multiply". Alphas that differ only beyond the third decimal share one state.
    const QByteArray key = QByteArray::number(alpha, 'f', 3) + ' ' + blendMode;
    if (auto it = m_impl->states.constFind(key); it != m_impl->states.constEnd())
        return it.value();
    try {
        pdf_document* doc = m_impl->document.raw();
        const char* blend = blendMode.constData();
        pdf_obj* dict = nullptr;
        pdfguard::run(ctx(), PdfError::Kind::Other, QStringLiteral("Could not add a graphics state."), [&] {
            dict = pdf_new_dict(ctx(), doc, 4);
            fz_try(ctx())
            {
                pdf_dict_put(ctx(), dict, PDF_NAME(Type), PDF_NAME(ExtGState));
                // The same alpha is used for filling (ca) and for stroking (CA).
                pdf_dict_put_real(ctx(), dict, PDF_NAME(ca), alpha);
                pdf_dict_put_real(ctx(), dict, PDF_NAME(CA), alpha);
                pdf_dict_put_name(ctx(), dict, PDF_NAME(BM), blend);
            }
            fz_catch(ctx())
            {
                pdf_drop_obj(ctx(), dict);
                dict = nullptr;
                fz_rethrow(ctx());
            }
        });
        const QByteArray name = addResource("ExtGState", "GS", PdfObject::adopt(dict));
        m_impl->states.insert(key, name);
        return name;
    } catch (const PdfError& error) {
        setError(error.message());
        return {};
    }
}

QByteArray PdfPaintDevice::imageResource(const QImage& image, const QByteArray& key, bool interpolate)
{
    // The same image with and without interpolation becomes two separate objects.
    const QByteArray fullKey = key + (interpolate ? " smooth" : "");
    if (auto it = m_impl->images.constFind(fullKey); it != m_impl->images.constEnd())
        return it.value();
    // Samples are split and compressed before any MuPDF call, outside the try block.
    const ImageSamples samples = imageSamples(image);
    const QByteArray rgb = deflate(samples.rgb);
    const QByteArray alpha = deflate(samples.alpha);
    const int width = image.width();
    const int height = image.height();
    try {
        pdf_document* doc = m_impl->document.raw();
        pdf_obj* ref = nullptr;
        pdfguard::run(ctx(), PdfError::Kind::Other, QStringLiteral("Could not add an image."), [&] {
            pdf_obj* maskDict = nullptr;
            pdf_obj* mask = nullptr;
            pdf_obj* dict = nullptr;
            fz_var(maskDict);
            fz_var(mask);
            fz_var(dict);
            fz_try(ctx())
            {
                // Transparency becomes an 8-bit DeviceGray soft mask of the same size, attached to
                // the colour image through /SMask.
                if (!alpha.isEmpty()) {
                    maskDict = pdf_new_dict(ctx(), doc, 8);
                    pdf_dict_put(ctx(), maskDict, PDF_NAME(Type), PDF_NAME(XObject));
                    pdf_dict_put(ctx(), maskDict, PDF_NAME(Subtype), PDF_NAME(Image));
                    pdf_dict_put_int(ctx(), maskDict, PDF_NAME(Width), width);
                    pdf_dict_put_int(ctx(), maskDict, PDF_NAME(Height), height);
                    pdf_dict_put(ctx(), maskDict, PDF_NAME(ColorSpace), PDF_NAME(DeviceGray));
                    pdf_dict_put_int(ctx(), maskDict, PDF_NAME(BitsPerComponent), 8);
                    if (interpolate)
                        pdf_dict_put_bool(ctx(), maskDict, PDF_NAME(Interpolate), 1);
                    mask = addStream(doc, maskDict, alpha);
                }
                dict = pdf_new_dict(ctx(), doc, 8);
                pdf_dict_put(ctx(), dict, PDF_NAME(Type), PDF_NAME(XObject));
                pdf_dict_put(ctx(), dict, PDF_NAME(Subtype), PDF_NAME(Image));
                pdf_dict_put_int(ctx(), dict, PDF_NAME(Width), width);
                pdf_dict_put_int(ctx(), dict, PDF_NAME(Height), height);
                pdf_dict_put(ctx(), dict, PDF_NAME(ColorSpace), PDF_NAME(DeviceRGB));
                pdf_dict_put_int(ctx(), dict, PDF_NAME(BitsPerComponent), 8);
                if (interpolate)
                    pdf_dict_put_bool(ctx(), dict, PDF_NAME(Interpolate), 1);
                if (mask)
                    pdf_dict_put(ctx(), dict, PDF_NAME(SMask), mask);
                ref = addStream(doc, dict, rgb);
            }
            fz_always(ctx())
            {
                // Only local references are dropped here. The image dictionary holds the mask, and
                // ref keeps the image.
                pdf_drop_obj(ctx(), maskDict);
                pdf_drop_obj(ctx(), mask);
                pdf_drop_obj(ctx(), dict);
            }
            fz_catch(ctx()) { fz_rethrow(ctx()); }
        });
        const QByteArray name = addResource("XObject", "Im", PdfObject::adopt(ref));
        m_impl->images.insert(fullKey, name);
        return name;
    } catch (const PdfError& error) {
        setError(error.message());
        return {};
    }
}

QByteArray PdfPaintDevice::pageResource(const PdfPage& source, PageFraming framing, QRectF* bbox)
{
    const PdfDocument sourceDocument = source.document();
    const bool isolated = framing == PageFraming::cropBoxGroup;
    // The key tells documents apart by address and pages by object number. Crop-box groups and
    // plain media-box forms of one page are cached separately.
    const QByteArray key = QByteArray::number(quintptr(sourceDocument.raw())) + ' '
                           + QByteArray::number(source.object().objectNumber()) + (isolated ? " group" : " media");
    if (auto it = m_impl->pages.constFind(key); it != m_impl->pages.constEnd()) {
        *bbox = it->bbox;
        return it->name;
    }
    // An isolated group shows the crop box; otherwise the form covers the whole media box.
    const QRectF crop = isolated ? source.cropBox() : source.mediaBox();
    // The page's content streams are joined and compressed again as the single stream of the form.
    const QByteArray content = deflate(pageContent(source.object().raw()));
    const bool sameDocument = sourceDocument == m_impl->document;
    try {
        pdf_document* doc = m_impl->document.raw();
        // Objects are grafted only from another document. Within one document, the form refers to
        // the page's own objects.
        pdf_graft_map* map = sameDocument ? nullptr : graftMap(sourceDocument);
        pdf_obj* page = source.object().raw();
        const fz_rect box = toFz(crop);
        pdf_obj* form = nullptr;
        pdfguard::run(ctx(), PdfError::Kind::Other,
                      QStringLiteral("Could not copy a page of %1.").arg(sourceDocument.displayName()), [&] {
            pdf_obj* resources = nullptr;
            pdf_obj* dict = nullptr;
            fz_var(resources);
            fz_var(dict);
            fz_try(ctx())
            {
                pdf_obj* found = pdf_dict_get_inheritable(ctx(), page, PDF_NAME(Resources));
                // Resources from another document are grafted copies. The same document's indirect
                // dictionary is shared by reference, and a direct one is deep-copied, so the form
                // gets its own instead of the page's embedded dictionary.
                if (!found)
                    resources = nullptr;
                else if (!sameDocument)
                    resources = pdf_graft_mapped_object(ctx(), map, found);
                else if (pdf_is_indirect(ctx(), found))
                    resources = pdf_keep_obj(ctx(), found);
                else
                    resources = pdf_deep_copy_obj(ctx(), found);
                dict = pdf_new_dict(ctx(), doc, 8);
                pdf_dict_put(ctx(), dict, PDF_NAME(Type), PDF_NAME(XObject));
                pdf_dict_put(ctx(), dict, PDF_NAME(Subtype), PDF_NAME(Form));
                pdf_dict_put_rect(ctx(), dict, PDF_NAME(BBox), box);
                pdf_dict_put_matrix(ctx(), dict, PDF_NAME(Matrix), fz_identity);
                if (resources)
                    pdf_dict_put(ctx(), dict, PDF_NAME(Resources), resources);
                // As an isolated transparency group the page is composed by itself, as
                // if rendered to an image, and then drawn with the painter's blend
                // mode and opacity. Objects of the page that set their own blend mode
                // (white patches drawn Normal) thus multiply away like the rest. A
                // sheet drawn as itself blends with its paper instead.
                if (isolated) {
                    pdf_obj* group = pdf_dict_put_dict(ctx(), dict, PDF_NAME(Group), 3);
                    pdf_dict_put(ctx(), group, PDF_NAME(S), PDF_NAME(Transparency));
                    pdf_dict_put_bool(ctx(), group, PDF_NAME(I), 1);
                }
                form = addStream(doc, dict, content);
            }
            fz_always(ctx())
            {
                // The form dictionary holds its own reference to the resources, so the local ones
                // are released in every case.
                pdf_drop_obj(ctx(), resources);
                pdf_drop_obj(ctx(), dict);
            }
            fz_catch(ctx()) { fz_rethrow(ctx()); }
        });
        const QByteArray name = addResource("XObject", "Fm", PdfObject::adopt(form));
        // Later requests for the same page and framing reuse this name and box.
        m_impl->pages.insert(key, {name, crop});
        *bbox = crop;
        return name;
    } catch (const PdfError& error) {
        setError(error.message());
        return {};
    }
}

pdf_graft_map* PdfPaintDevice::graftMap(const PdfDocument& source)
{
    // One map per source document, so that what several of its pages share (fonts,
    // images) is copied once.
    for (const Impl::Graft& graft : m_impl->grafts) {
        if (graft.source == source)
            return graft.map;
    }
    pdf_document* doc = m_impl->document.raw();
    pdf_document* from = source.raw();
    pdf_graft_map* map = nullptr;
    // MuPDF errors here become a PdfError, which the calling resource method turns into
    // lastError().
    pdfguard::run(ctx(), PdfError::Kind::Other, QStringLiteral("Could not copy a page."),
                  [&] { map = pdf_new_graft_map(ctx(), doc); });
    // The map is stored before the layers are copied, so the destructor drops it even if copying
    // them fails.
    m_impl->grafts.push_back({source, map});
    // The source's optional content groups come along first, each shown or hidden as the
    // source shows it now. Without them in this document's /OCProperties a reader would
    // show every layer, also those the source hides. The copies lose their usage and
    // intent entries, so that printing or another intent cannot change what they show.
    pdfguard::run(ctx(), PdfError::Kind::Other,
                  QStringLiteral("Could not copy the layers of %1.").arg(source.displayName()), [&] {
                      pdf_obj* groups = pdf_dict_getp(ctx(), pdf_trailer(ctx(), from), "Root/OCProperties/OCGs");
                      // A source without layers has no OCGs array, which counts as empty.
                      const int count = pdf_array_len(ctx(), groups);
                      if (count == 0)
                          return;
                      pdf_obj* root = pdf_dict_get(ctx(), pdf_trailer(ctx(), doc), PDF_NAME(Root));
                      pdf_obj* properties = pdf_dict_get(ctx(), root, PDF_NAME(OCProperties));
                      // Missing parts of this document's /OCProperties (the dictionary, its OCGs
                      // list, and the default configuration with its ON and OFF arrays) are
                      // created as needed.
                      if (!pdf_is_dict(ctx(), properties))
                          properties = pdf_dict_put_dict(ctx(), root, PDF_NAME(OCProperties), 2);
                      pdf_obj* list = pdf_dict_get(ctx(), properties, PDF_NAME(OCGs));
                      if (!pdf_is_array(ctx(), list))
                          list = pdf_dict_put_array(ctx(), properties, PDF_NAME(OCGs), count);
                      pdf_obj* config = pdf_dict_get(ctx(), properties, PDF_NAME(D));
                      if (!pdf_is_dict(ctx(), config))
                          config = pdf_dict_put_dict(ctx(), properties, PDF_NAME(D), 2);
                      pdf_obj* on = pdf_dict_get(ctx(), config, PDF_NAME(ON));
                      if (!pdf_is_array(ctx(), on))
                          on = pdf_dict_put_array(ctx(), config, PDF_NAME(ON), count);
                      pdf_obj* off = pdf_dict_get(ctx(), config, PDF_NAME(OFF));
                      if (!pdf_is_array(ctx(), off))
                          off = pdf_dict_put_array(ctx(), config, PDF_NAME(OFF), count);
                      for (int i = 0; i < count; ++i) {
                          pdf_obj* group = pdf_array_get(ctx(), groups, i);
                          // Only indirect group dictionaries are copied, since the graft map and
                          // the ON and OFF lists refer to them by object.
                          if (!pdf_is_indirect(ctx(), group) || !pdf_is_dict(ctx(), group))
                              continue;
                          const int hidden = pdf_is_ocg_hidden(ctx(), from, nullptr, "View", group);
                          // The graft returns a new reference. The arrays keep their own, so it is
                          // dropped once they are pushed.
                          pdf_obj* copy = pdf_graft_mapped_object(ctx(), map, group);
                          fz_try(ctx())
                          {
                              pdf_dict_del(ctx(), copy, PDF_NAME(Usage));
                              pdf_dict_del(ctx(), copy, PDF_NAME(Intent));
                              pdf_array_push(ctx(), list, copy);
                              pdf_array_push(ctx(), hidden ? off : on, copy);
                          }
                          fz_always(ctx())
                          {
                              pdf_drop_obj(ctx(), copy);
                          }
                          fz_catch(ctx())
                          {
                              fz_rethrow(ctx());
                          }
                      }
                  });
    return map;
}

QByteArray PdfPaintDevice::annotationResource(const PdfPage& page, const PdfObject& annotation, QTransform* placement,
                                              double* opacity)
{
    const PdfDocument source = page.document();
    const int index = page.index();
    // A page that is not in its document has no index to load and yields no appearance.
    if (index < 0)
        return {};
    try {
        pdf_graft_map* map = source == m_impl->document ? nullptr : graftMap(source);
        pdf_document* from = source.raw();
        pdf_obj* wanted = annotation.raw();
        pdf_obj* form = nullptr;
        fz_matrix matrix = fz_identity;
        float alpha = 1;
        // MuPDF's own choice of appearance (the /AS state, or one it made for an
        // annotation without any), so that the sheet shows what the canvas showed.
        pdfguard::run(
            ctx(), PdfError::Kind::Other,
            QStringLiteral("Could not copy an annotation of %1.").arg(source.displayName()), [&] {
                // Loading the page lets MuPDF pick or synthesize each annotation's appearance
                // before it is looked up.
                pdf_page* loaded = pdf_load_page(ctx(), from, index);
                fz_var(form);
                fz_try(ctx())
                {
                    for (pdf_annot* annot = pdf_first_annot(ctx(), loaded); annot;
                         annot = pdf_next_annot(ctx(), annot)) {
                        pdf_obj* object = pdf_annot_obj(ctx(), annot);
                        // Annotations are compared as resolved objects, so an indirect reference
                        // matches its target.
                        if (pdf_resolve_indirect(ctx(), object) != pdf_resolve_indirect(ctx(), wanted))
                            continue;
                        // An annotation hidden by its layer, or one without an appearance stream,
                        // leaves form null, and nothing is drawn.
                        if (pdf_is_ocg_hidden(ctx(), from, nullptr, "View", pdf_dict_get(ctx(), object, PDF_NAME(OC))))
                            break;
                        pdf_obj* ap = pdf_annot_ap(ctx(), annot);
                        if (!pdf_is_stream(ctx(), ap))
                            break;
                        // The transform maps the appearance's box onto the annotation's rectangle
                        // on the page.
                        matrix = pdf_annot_transform(ctx(), annot);
                        alpha = pdf_annot_opacity(ctx(), annot);
                        if (map) {
                            form = pdf_graft_mapped_object(ctx(), map, ap);
                            // An appearance is a form XObject even when its dictionary does not
                            // say so; the copy says it.
                            pdf_dict_put(ctx(), form, PDF_NAME(Type), PDF_NAME(XObject));
                            pdf_dict_put(ctx(), form, PDF_NAME(Subtype), PDF_NAME(Form));
                        } else {
                            // Within one document, the existing appearance stream is referenced,
                            // not copied.
                            form = pdf_keep_obj(ctx(), ap);
                        }
                        break;
                    }
                }
                fz_always(ctx())
                {
                    // The loaded page is released whether or not an appearance was found.
                    fz_drop_page(ctx(), &loaded->super);
                }
                fz_catch(ctx())
                {
                    pdf_drop_obj(ctx(), form);
                    form = nullptr;
                    fz_rethrow(ctx());
                }
            });
        if (!form)
            return {};
        const PdfObject kept = PdfObject::adopt(form);
        // The key uses the object number in the target document (the copy's number after a graft),
        // so a repeated appearance gets one resource name.
        const QByteArray key = "annot " + QByteArray::number(kept.objectNumber());
        QByteArray name = m_impl->appearances.value(key);
        if (name.isEmpty()) {
            name = addResource("XObject", "Ap", kept);
            m_impl->appearances.insert(key, name);
        }
        *placement = QTransform(matrix.a, matrix.b, matrix.c, matrix.d, matrix.e, matrix.f);
        *opacity = std::clamp(double(alpha), 0.0, 1.0);
        return name;
    } catch (const PdfError& error) {
        setError(error.message());
        return {};
    }
}

QByteArray PdfPaintDevice::groupResource(const QByteArray& content)
{
    try {
        ensureResources();
        // The group names the same resources as the rest of the target, so the dictionary
        // becomes an object of its own that both refer to.
        if (!m_impl->resources.isIndirect()) {
            // The dictionary is turned into an indirect object, and the target's /Resources is
            // pointed at it.
            const PdfObject shared = m_impl->document.addObject(m_impl->resources);
            m_impl->object.put("Resources", shared);
            m_impl->resources = shared;
        }
        pdf_document* doc = m_impl->document.raw();
        pdf_obj* resources = m_impl->resources.raw();
        // The group spans the device's whole box and takes its content as one compressed stream.
        const fz_rect box = toFz(m_impl->box);
        const QByteArray data = deflate(content);
        pdf_obj* form = nullptr;
        pdfguard::run(ctx(), PdfError::Kind::Other, QStringLiteral("Could not add a transparency group."), [&] {
            pdf_obj* dict = nullptr;
            fz_var(dict);
            fz_try(ctx())
            {
                dict = pdf_new_dict(ctx(), doc, 8);
                pdf_dict_put(ctx(), dict, PDF_NAME(Type), PDF_NAME(XObject));
                pdf_dict_put(ctx(), dict, PDF_NAME(Subtype), PDF_NAME(Form));
                pdf_dict_put_rect(ctx(), dict, PDF_NAME(BBox), box);
                pdf_dict_put_matrix(ctx(), dict, PDF_NAME(Matrix), fz_identity);
                pdf_dict_put(ctx(), dict, PDF_NAME(Resources), resources);
                pdf_obj* group = pdf_dict_put_dict(ctx(), dict, PDF_NAME(Group), 3);
                pdf_dict_put(ctx(), group, PDF_NAME(S), PDF_NAME(Transparency));
                pdf_dict_put_bool(ctx(), group, PDF_NAME(I), 1);
                form = addStream(doc, dict, data);
            }
            fz_always(ctx()) { pdf_drop_obj(ctx(), dict); }
            fz_catch(ctx()) { fz_rethrow(ctx()); }
        });
        return addResource("XObject", "Tg", PdfObject::adopt(form));
    } catch (const PdfError& error) {
        setError(error.message());
        return {};
    }
}

bool PdfPaintDevice::writeSession(const QByteArray& content)
{
    // An empty session writes nothing and reports whether an earlier error was recorded.
    if (content.isEmpty())
        return m_impl->error.isEmpty();
    // All sessions accumulate, so content() holds everything drawn so far.
    m_impl->content += content;
    pdf_document* doc = m_impl->document.raw();
    pdf_obj* target = m_impl->object.raw();
    try {
        if (m_impl->kind == Impl::Kind::Form) {
            // A form's whole stream is replaced each time with everything drawn so far.
            const QByteArray data = deflate(m_impl->content);
            pdfguard::run(ctx(), PdfError::Kind::Other, QStringLiteral("Could not write a form."), [&] {
                fz_buffer* buffer = fz_new_buffer_from_copied_data(
                    ctx(), reinterpret_cast<const unsigned char*>(data.constData()), size_t(data.size()));
                fz_try(ctx())
                {
                    pdf_dict_put(ctx(), target, PDF_NAME(Filter), PDF_NAME(FlateDecode));
                    pdf_update_stream(ctx(), doc, target, buffer, 1);
                }
                fz_always(ctx()) { fz_drop_buffer(ctx(), buffer); }
                fz_catch(ctx()) { fz_rethrow(ctx()); }
            });
            return m_impl->error.isEmpty();
        }
        // A page gets each session as one more content stream. An overlay first puts the
        // existing content between q and Q, so that its graphics state ends with it.
        const bool wrap = m_impl->kind == Impl::Kind::PageOverlay && !m_impl->overlayWrapped;
        // For example, an overlay on a page with Contents [A] becomes [q, A, Q + S1] after its
        // first session and [q, A, Q + S1, S2] after its second. A new page just gains [S1, S2].
        const QByteArray data = deflate(wrap ? QByteArray("Q\n") + content : content);
        const QByteArray opening = deflate(QByteArray("q\n"));
        pdfguard::run(ctx(), PdfError::Kind::Other, QStringLiteral("Could not write the page's content."), [&] {
            pdf_obj* dict = nullptr;
            pdf_obj* openingDict = nullptr;
            pdf_obj* stream = nullptr;
            pdf_obj* openingStream = nullptr;
            pdf_obj* array = nullptr;
            fz_var(dict);
            fz_var(openingDict);
            fz_var(stream);
            fz_var(openingStream);
            fz_var(array);
            fz_try(ctx())
            {
                dict = pdf_new_dict(ctx(), doc, 2);
                stream = addStream(doc, dict, data);
                if (wrap) {
                    openingDict = pdf_new_dict(ctx(), doc, 2);
                    openingStream = addStream(doc, openingDict, opening);
                }
                // A new array, since the old one may be shared with other pages.
                pdf_obj* old = pdf_dict_get(ctx(), target, PDF_NAME(Contents));
                const int oldCount = pdf_is_array(ctx(), old) ? pdf_array_len(ctx(), old) : 0;
                // There is room for the old streams plus the opening and the new stream.
                array = pdf_new_array(ctx(), doc, oldCount + 2);
                if (openingStream)
                    pdf_array_push(ctx(), array, openingStream);
                if (pdf_is_array(ctx(), old)) {
                    for (int i = 0; i < oldCount; ++i)
                        pdf_array_push(ctx(), array, pdf_array_get(ctx(), old, i));
                } else if (pdf_is_stream(ctx(), old)) {
                    pdf_array_push(ctx(), array, old);
                }
                pdf_array_push(ctx(), array, stream);
                pdf_dict_put(ctx(), target, PDF_NAME(Contents), array);
            }
            fz_always(ctx())
            {
                pdf_drop_obj(ctx(), dict);
                pdf_drop_obj(ctx(), openingDict);
                pdf_drop_obj(ctx(), stream);
                pdf_drop_obj(ctx(), openingStream);
                pdf_drop_obj(ctx(), array);
            }
            fz_catch(ctx()) { fz_rethrow(ctx()); }
        });
        // The flag is set only after a successful write, so a failed first session wraps again on
        // the next try.
        if (wrap)
            m_impl->overlayWrapped = true;
        return m_impl->error.isEmpty();
    } catch (const PdfError& error) {
        setError(error.message());
        return false;
    }
}
