/*
 * Loads a page's structured text through MuPDF once and flattens every character into three
 * parallel arrays: its quad, its code point and its line number. Hit tests, word picks and
 * two-point selections are all answered from those arrays. Points arrive in PDF user space and are
 * mapped into MuPDF's display space with toText, and boxes are mapped back out through toUser.
 * Copies of a layer share one Impl, which holds the document and the stext page and drops the page
 * when the last copy goes. Calls that can raise MuPDF errors run inside pdfguard::attempt and give
 * an empty or partial result when they fail.
 */
#include "PdfTextLayer.h"

#include "PdfContext.h"
#include "PdfGuard.h"

#include <mupdf/pdf.h>

#include <algorithm>
#include <vector>

namespace {

using pdfguard::ctx;

// Copies the affine part of the QTransform in MuPDF's (a, b, c, d, e, f) order; perspective terms
// are not carried over.
fz_matrix toFz(const QTransform& t)
{
    return fz_make_matrix(float(t.m11()), float(t.m12()), float(t.m21()), float(t.m22()), float(t.dx()), float(t.dy()));
}

// normalized() keeps width and height positive after a transform that flips an axis, so the
// positive-size checks below still pass for a y-flipping page transform.
QRectF toQRect(fz_rect r)
{
    return QRectF(QPointF(r.x0, r.y0), QPointF(r.x1, r.y1)).normalized();
}

} // namespace

struct PdfTextLayer::Impl
{
    PdfDocument document; // keeps the document alive while its text is read
    fz_stext_page* text = nullptr;
    // From user space to the text's own space, and back.
    fz_matrix toText = fz_identity;
    fz_matrix toUser = fz_identity;
    // Every character's quad in the text's space, its character and its line, in reading
    // order.
    std::vector<fz_quad> quads;
    // characters[i] and lines[i] describe the same character as quads[i].
    std::vector<char32_t> characters;
    // A running index over all text lines of the page, counted across blocks, so equal values
    // always mean the same line.
    std::vector<int> lines;

    ~Impl()
    {
        if (text)
            fz_drop_stext_page(ctx(), text);
    }
};

PdfTextLayer::PdfTextLayer(const PdfPage& page)
{
    if (page.isNull())
        return;
    const int index = page.index();
    if (index < 0)
        return;
    fz_context* c = ctx();
    pdf_page* loaded = nullptr;
    // The page is loaded only for extraction and dropped right after; only the structured text is
    // used from then on.
    if (!pdfguard::attempt(c, [&] { loaded = pdf_load_page(c, page.document().raw(), index); }) || !loaded)
        return;
    fz_stext_page* text = nullptr;
    fz_stext_options options = {};
    // Ligatures stay single characters instead of being expanded into their letters, so each quad
    // matches one glyph.
    options.flags = FZ_STEXT_PRESERVE_LIGATURES;
    pdfguard::attempt(c, [&] { text = fz_new_stext_page_from_page(c, &loaded->super, &options); });
    fz_drop_page(c, &loaded->super);
    if (!text)
        return;
    auto impl = std::make_shared<Impl>();
    impl->document = page.document();
    impl->text = text;
    // The structured text lies in MuPDF's display space of the page.
    impl->toText = toFz(page.mupdfTransform());
    // Kept so that results can be turned back into user space without inverting the matrix on
    // every call.
    impl->toUser = fz_invert_matrix(impl->toText);
    int lineIndex = 0;
    // Image blocks are skipped. lineIndex also advances for lines without characters, so line
    // numbers are unique but may have gaps.
    for (fz_stext_block* block = text->first_block; block; block = block->next) {
        if (block->type != FZ_STEXT_BLOCK_TEXT)
            continue;
        for (fz_stext_line* line = block->u.t.first_line; line; line = line->next, ++lineIndex) {
            for (fz_stext_char* ch = line->first_char; ch; ch = ch->next) {
                impl->quads.push_back(ch->quad);
                impl->characters.push_back(char32_t(ch->c));
                impl->lines.push_back(lineIndex);
            }
        }
    }
    m_impl = std::move(impl);
}

int PdfTextLayer::characterCount() const
{
    return m_impl ? int(m_impl->quads.size()) : 0;
}

int PdfTextLayer::characterIndexAt(const QPointF& point) const
{
    if (!m_impl)
        return -1;
    const fz_point p = fz_transform_point(fz_make_point(float(point.x()), float(point.y())), m_impl->toText);
    // A linear scan in reading order; where quads overlap, the earliest character in reading order
    // wins.
    for (size_t i = 0; i < m_impl->quads.size(); ++i) {
        if (fz_is_point_inside_quad(p, m_impl->quads[i]))
            return int(i);
    }
    return -1;
}

PdfTextLayer::Selection PdfTextLayer::wordAt(const QPointF& point) const
{
    Selection selection;
    if (!m_impl || m_impl->quads.empty())
        return selection;
    // The character under the point, else the nearest one.
    const fz_point p = fz_transform_point(fz_make_point(float(point.x()), float(point.y())), m_impl->toText);
    int index = characterIndexAt(point);
    // Nearest by squared distance to the character's bounding rectangle, which is zero inside it.
    // For example, a point 3 to the left of and 4 above a box gives 9 + 16 = 25. The strict
    // comparison keeps the earlier character on ties.
    if (index < 0) {
        double best = 0;
        for (size_t i = 0; i < m_impl->quads.size(); ++i) {
            const fz_rect r = fz_rect_from_quad(m_impl->quads[i]);
            const double dx = std::max({r.x0 - p.x, 0.0f, p.x - r.x1}), dy = std::max({r.y0 - p.y, 0.0f, p.y - r.y1});
            const double d = dx * dx + dy * dy;
            if (index < 0 || d < best) {
                index = int(i);
                best = d;
            }
        }
    }
    // Blanks end a word, and so do characters without a known meaning (glyphs the font
    // maps to no character): they are not letters of the word beside them.
    const auto isSpace = [&](int i) {
        const char32_t c = m_impl->characters[size_t(i)];
        return QChar::isSpace(c) || c == 0xFFFD;
    };
    // A point on a blank or unknown glyph gives an empty selection rather than the neighbouring
    // word.
    if (isSpace(index))
        return selection;
    // The run of non-blank characters on that line.
    const int line = m_impl->lines[size_t(index)];
    int first = index, last = index;
    // The word grows in each direction only while the neighbour is on the same line and is not
    // blank, so it never spans two lines even when no space ends the line.
    while (first > 0 && m_impl->lines[size_t(first - 1)] == line && !isSpace(first - 1))
        --first;
    while (last + 1 < int(m_impl->quads.size()) && m_impl->lines[size_t(last + 1)] == line && !isSpace(last + 1))
        ++last;
    QList<QRectF> boxes;
    for (int i = first; i <= last; ++i) {
        const QRectF box = toQRect(fz_transform_rect(fz_rect_from_quad(m_impl->quads[size_t(i)]), m_impl->toUser));
        // Zero-size boxes are left out of the geometry, but their characters still go into the
        // text.
        if (box.width() > 0 && box.height() > 0)
            boxes.append(box);
        const char32_t c = m_impl->characters[size_t(i)];
        selection.text += QString::fromUcs4(&c, 1);
    }
    // When no character had a visible box, the whole result is empty, text included, so any
    // selection with text always has boxes.
    if (boxes.isEmpty())
        return {};
    // All the boxes of the word go into one line entry.
    selection.lines.append(boxes);
    return selection;
}

PdfTextLayer::Selection PdfTextLayer::select(const QPointF& from, const QPointF& to) const
{
    Selection selection;
    if (!m_impl)
        return selection;
    fz_context* c = ctx();
    fz_point a = fz_transform_point(fz_make_point(float(from.x()), float(from.y())), m_impl->toText);
    fz_point b = fz_transform_point(fz_make_point(float(to.x()), float(to.y())), m_impl->toText);
    // Snapping moves a and b to character boundaries in place. The same snapped points then drive
    // both highlighting and copying, so the boxes and the text agree.
    if (!pdfguard::attempt(c, [&] { fz_snap_selection(c, m_impl->text, &a, &b, FZ_SELECT_CHARS); }))
        return selection;
    // One quad per stretch of a line: MuPDF starts a new one at every line.
    std::vector<fz_quad> quads(1024);
    int count = 0;
    // A full buffer may mean the output was cut short, so the capacity grows fourfold and the call
    // is repeated (1024, then 4096, and so on) until fewer quads than the capacity come back.
    for (;;) {
        if (!pdfguard::attempt(
                c, [&] { count = fz_highlight_selection(c, m_impl->text, a, b, quads.data(), int(quads.size())); }))
            return selection;
        if (count < int(quads.size()))
            break;
        quads.resize(quads.size() * 4);
    }
    for (int i = 0; i < count; ++i) {
        const QRectF box = toQRect(fz_transform_rect(fz_rect_from_quad(quads[size_t(i)]), m_impl->toUser));
        if (box.width() > 0 && box.height() > 0)
            selection.lines.append(QList<QRectF>{box});
    }
    char* copied = nullptr;
    // The copy is freed with fz_free once converted. If copying fails, the boxes are kept and the
    // text stays empty.
    if (pdfguard::attempt(c, [&] { copied = fz_copy_selection(c, m_impl->text, a, b, 0); }) && copied) {
        selection.text = QString::fromUtf8(copied);
        fz_free(c, copied);
    }
    return selection;
}
