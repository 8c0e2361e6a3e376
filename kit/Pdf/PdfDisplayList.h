#pragma once

#include <QImage>
#include <QRect>
#include <QSizeF>

#include <memory>

class PdfContext;
struct fz_display_list;

// A recorded page content that any thread can render with its own cloned context.
// Made on the main thread (PdfPage::displayList), rendered anywhere.
class PdfDisplayList
{
public:
    PdfDisplayList() = default;

    bool isNull() const { return !m_list; }
    // Page size at scale 1, rotation applied.
    QSizeF size() const { return m_size; }

    // Renders the pixel rectangle clip of the page image at scale, on white. Thread-safe
    // when each thread passes its own context.
    QImage render(const PdfContext& context, double scale, const QRect& clip) const;

private:
    friend class PdfPage;
    PdfDisplayList(std::shared_ptr<fz_display_list> list, QSizeF size) : m_list(std::move(list)), m_size(size) {}
    std::shared_ptr<fz_display_list> m_list;
    QSizeF m_size;
};
